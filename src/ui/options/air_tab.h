#pragma once
// The "AIR" tab: a note that animations are not edited here.

#include <QLabel>
#include <QVBoxLayout>
#include <QWidget>

class AirTab : public QWidget {
public:
    explicit AirTab(QWidget* parent = nullptr) : QWidget(parent) {
        noticeLabel = new QLabel(QStringLiteral("AIR is not available now."), this);
        auto* page = new QVBoxLayout(this);
        page->addWidget(noticeLabel, 0, Qt::AlignCenter);
    }

    QLabel* noticeLabel;
};
