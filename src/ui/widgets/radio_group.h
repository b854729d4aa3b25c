#pragma once
// A framed group of radio buttons in columns, addressed by item index; -1 selects none.

#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QRadioButton>
#include <QStringList>

class RadioGroup : public QGroupBox {
public:
    RadioGroup(const QString& caption, const QStringList& items, int columns, QWidget* parent)
        : QGroupBox(caption, parent), group_(this) {
        auto* grid = new QGridLayout(this);
        const int count = static_cast<int>(items.size());
        for (int i = 0; i < count; ++i) {
            auto* button = new QRadioButton(items[i], this);
            group_.addButton(button, i);
            buttons_ << button;
            grid->addWidget(button, i / columns, i % columns);
        }
        // Columns share the width evenly, as the items sit in a fixed grid.
        for (int c = 0; c < columns; ++c) grid->setColumnStretch(c, 1);
    }

    int itemIndex() const { return group_.checkedId(); }
    void setItemIndex(int index) {
        if (index >= 0 && index < buttons_.size()) {
            buttons_[index]->setChecked(true);
            return;
        }
        group_.setExclusive(false);
        for (QRadioButton* b : buttons_) b->setChecked(false);
        group_.setExclusive(true);
    }
    QRadioButton* button(int i) const { return buttons_[i]; }
    QButtonGroup* buttons() { return &group_; }

private:
    QButtonGroup group_;
    QList<QRadioButton*> buttons_;
};
