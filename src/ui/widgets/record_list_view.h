#pragma once
// A list of records (sprites, palettes) over a model that reads the store. The user's
// selection (mouse or keyboard) is reported by userSelected; a selection made by code with
// selectRow is not. One line is always selected once there is one: Ctrl+click and a click
// below the last line cannot leave the list without a selection.

#include <QListView>
#include <QPersistentModelIndex>

class RecordListView : public QListView {
    Q_OBJECT
public:
    explicit RecordListView(QWidget* parent = nullptr);

    void setModel(QAbstractItemModel* model) override;
    // Selects row (or nothing for -1) without reporting it as the user's choice, and
    // scrolls it into view; a hidden list scrolls when it is shown (scrolling lays out every
    // line, milliseconds at 65,000, for nobody to see).
    void selectRow(int row);
    // The selected row, -1 when none.
    int selectedRow() const;

signals:
    void userSelected(int row);

protected:
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex& index,
                                                         const QEvent* event) const override;
    // Only while the user's own input is handled does a new current line count as theirs:
    // rows inserted, removed or moved by code move the current line too.
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;
    // Lines have one height: a line whose text changed needs a repaint, nothing more. (Qt's
    // own handling of a change to the current line walks every row: milliseconds at 65,000.)
    void dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                     const QList<int>& roles = QList<int>()) override;
    // Each part of what needs painting is painted on its own: Qt paints every line that
    // meets the rectangle around all of it, so a selection moving from one line to a distant
    // one would paint every line between.
    void paintEvent(QPaintEvent* event) override;

private:
    void currentRowChanged(const QModelIndex& current);

    bool userInput_ = false;
    bool selectingByCode_ = false;
    // The line to scroll to once the list is shown.
    QPersistentModelIndex scrollWhenShown_;
};
