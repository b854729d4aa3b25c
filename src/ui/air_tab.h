#pragma once
// The "AIR" tab: a note that animations are not edited here.

#include <QLabel>
#include <QWidget>

class AirTab : public QWidget {
public:
    explicit AirTab(QWidget* parent = nullptr) : QWidget(parent) {
        Label = new QLabel(QStringLiteral("AIR is not available now."), this);
        Label->move(112, 184);
        Label->adjustSize();
    }

    QLabel* Label;
};
