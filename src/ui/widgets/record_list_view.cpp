/*
 * Tells the user's choices from the program's by two flags: the mouse and key handlers raise
 * userInput_ while the base class handles one event, selectRow raises selectingByCode_, and
 * currentRowChanged emits userSelected only with the first set and the second not. Painting is
 * narrowed to the lines that changed, and a scroll asked for while the list is hidden waits in
 * scrollWhenShown_ for showEvent.
 */
#include "ui/widgets/record_list_view.h"

#include <QPaintEvent>
#include <QScopedValueRollback>

RecordListView::RecordListView(QWidget* parent) : QListView(parent) {
    setSelectionMode(QAbstractItemView::SingleSelection);
    setUniformItemSizes(true);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
}

void RecordListView::setModel(QAbstractItemModel* model) {
    QListView::setModel(model);
    if (!selectionModel()) return;
    // The base call gives the view a new selection model along with the new model, so the
    // connection is made after it; one made to the earlier selection model would not report rows
    // of this one.
    connect(selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current) { currentRowChanged(current); });
}

void RecordListView::selectRow(int row) {
    if (!selectionModel()) return;
    // A slot of userSelected may call selectRow while userInput_ is still true; this flag then
    // keeps the change from being reported back. The rollback restores it on both ways out.
    QScopedValueRollback<bool> byCode(selectingByCode_, true);
    if (row < 0 || !model() || row >= model()->rowCount()) {
        selectionModel()->clear();
        return;
    }
    const QModelIndex index = model()->index(row, 0);
    selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
    if (isVisible()) {
        scrollWhenShown_ = QPersistentModelIndex();
        scrollTo(index);
    } else {
        // A persistent index follows its line when rows are inserted or removed above it before
        // the list shows, and turns invalid if the line itself goes, which showEvent checks.
        scrollWhenShown_ = index;
    }
}

void RecordListView::showEvent(QShowEvent* event) {
    QListView::showEvent(event);
    if (scrollWhenShown_.isValid()) scrollTo(scrollWhenShown_);
    scrollWhenShown_ = QPersistentModelIndex();
}

int RecordListView::selectedRow() const {
    if (!selectionModel()) return -1;
    const QModelIndexList rows = selectionModel()->selectedIndexes();
    return rows.isEmpty() ? -1 : rows.first().row();
}

QItemSelectionModel::SelectionFlags RecordListView::selectionCommand(const QModelIndex& index,
                                                                     const QEvent* event) const {
    // Nothing under the pointer: keep the selection. Otherwise always select, never toggle
    // or deselect (Ctrl+click on the selected line would leave none).
    if (!index.isValid()) return QItemSelectionModel::NoUpdate;
    // Events the base answers with NoUpdate keep that answer; every other command becomes
    // ClearAndSelect.
    const QItemSelectionModel::SelectionFlags command = QListView::selectionCommand(index, event);
    if (command == QItemSelectionModel::NoUpdate) return command;
    return QItemSelectionModel::ClearAndSelect;
}

void RecordListView::currentRowChanged(const QModelIndex& current) {
    if (!userInput_ || selectingByCode_ || !current.isValid()) return;
    emit userSelected(current.row());
}

void RecordListView::mousePressEvent(QMouseEvent* event) {
    QScopedValueRollback<bool> user(userInput_, true);
    QListView::mousePressEvent(event);
}

void RecordListView::mouseMoveEvent(QMouseEvent* event) {
    QScopedValueRollback<bool> user(userInput_, true);
    QListView::mouseMoveEvent(event);
}

void RecordListView::keyPressEvent(QKeyEvent* event) {
    QScopedValueRollback<bool> user(userInput_, true);
    QListView::keyPressEvent(event);
}

void RecordListView::dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                                 const QList<int>& roles) {
    if (topLeft.isValid() && topLeft == bottomRight) {
        viewport()->update(visualRect(topLeft));
        return;
    }
    QListView::dataChanged(topLeft, bottomRight, roles);
}

void RecordListView::paintEvent(QPaintEvent* event) {
    const QRegion& region = event->region();
    if (region.rectCount() <= 1) {
        QListView::paintEvent(event);
        return;
    }
    for (const QRect& part : region) {
        QPaintEvent partEvent(part);
        QListView::paintEvent(&partEvent);
    }
}
