#include "ui/sff_tab.h"

#include <QComboBox>

SffTab::SffTab(QWidget* parent) : QWidget(parent) {
    ComboBox4 = new QComboBox(this);
    ComboBox4->addItems({QStringLiteral("5bit (use 0-31)"), QStringLiteral("5bit (use 224-255)"),
                         QStringLiteral("8bit (use 0-255)")});
    ComboBox4->setEditable(false);
    ComboBox4->setGeometry(244, 216, 121, 20);
}

void SffTab::SetStartChoices() { ComboBox4->setCurrentIndex(1); }
