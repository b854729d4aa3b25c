/*
 * Each button's position in the list is its id in the button group, so reading the checked id
 * gives back the index that was set. Placing the buttons is a call of its own, because the column
 * width comes from the frame's width at that moment.
 */
#pragma once
// A framed group of radio buttons in columns, addressed by item index; -1 selects none.

#include <QButtonGroup>
#include <QGroupBox>
#include <QRadioButton>
#include <QStringList>

class RadioGroup : public QGroupBox {
public:
    RadioGroup(const QString& caption, const QStringList& items, int columns, QWidget* parent)
        : QGroupBox(caption, parent), group_(this) {
        const int count = static_cast<int>(items.size());
        for (int i = 0; i < count; ++i) {
            auto* button = new QRadioButton(items[i], this);
            group_.addButton(button, i);
            buttons_ << button;
        }
        columns_ = columns;
    }

    // Places the buttons once the frame has its size.
    void LayOut() {
        // Whole pixels only: a width of 216 with 3 columns gives 66 each, so item 4 falls in
        // column 1 of row 1, at x 74 and y 31. The column count must not be 0.
        const int columnWidth = (width() - 16) / columns_;
        for (int i = 0; i < buttons_.size(); ++i) {
            buttons_[i]->setGeometry(8 + (i % columns_) * columnWidth, 14 + (i / columns_) * 17,
                                     columnWidth - 4, 17);
        }
    }

    int ItemIndex() const { return group_.checkedId(); }
    void SetItemIndex(int index) {
        if (index >= 0 && index < buttons_.size()) {
            buttons_[index]->setChecked(true);
            return;
        }
        // An exclusive group does not let its checked button be unchecked, so the rule is lifted
        // while the buttons are cleared.
        group_.setExclusive(false);
        for (QRadioButton* b : buttons_) b->setChecked(false);
        group_.setExclusive(true);
    }
    QRadioButton* Button(int i) const { return buttons_[i]; }

private:
    QButtonGroup group_;
    QList<QRadioButton*> buttons_;
    int columns_ = 1;
};
