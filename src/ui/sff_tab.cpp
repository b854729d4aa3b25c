/*
 * Builds the tab around one colour mode box, which the stretches keep at the right edge and
 * halfway down the page.
 */
#include "ui/sff_tab.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "ui/layout_constants.h"

SffTab::SffTab(QWidget* parent) : QWidget(parent) {
    colorModeCombo = new QComboBox(this);
    colorModeCombo->addItems({QStringLiteral("5bit (use 0-31)"),
                              QStringLiteral("5bit (use 224-255)"),
                              QStringLiteral("8bit (use 0-255)")});
    colorModeCombo->setEditable(false);
    colorModeCombo->setSizeAdjustPolicy(QComboBox::AdjustToContents);

    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(layout::kTabMargin, layout::kTabMargin, layout::kTabMargin,
                             layout::kTabMargin);
    page->addStretch(1);
    auto* modeRow = new QHBoxLayout;
    modeRow->addStretch(1);
    modeRow->addWidget(colorModeCombo);
    page->addLayout(modeRow);
    page->addStretch(1);
}

// Counts from 0 in the order the constructor adds the entries, so reordering them there means
// changing this number too.
void SffTab::setStartChoices() { colorModeCombo->setCurrentIndex(1); }
