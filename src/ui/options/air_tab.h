#pragma once
// The "AIR" tab: a note that animations are not edited here.

#include <QLabel>
#include <QVBoxLayout>
#include <QWidget>

class AirTab : public QWidget {
public:
    explicit AirTab(QWidget* parent = nullptr) : QWidget(parent) {
        noticeLabel_ = new QLabel(QStringLiteral("AIR is not available now."), this);
        noticeLabel_->setObjectName(QStringLiteral("noticeLabel"));
        auto* page = new QVBoxLayout(this);
        page->addWidget(noticeLabel_, 0, Qt::AlignCenter);
    }

private:
    QLabel* noticeLabel_ = nullptr;
};
