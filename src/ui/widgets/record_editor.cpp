/*
 * Keeps a record list, its scroll bar and the edited index in step. The scroll bar is the hub: a
 * clicked line, a search hit or a jump sets its value, and its valueChanged signal runs select,
 * which commits the old record and shows the new one through the tab's steps. Setting the value it
 * already has emits nothing, so methods that may meet that case set the edited index themselves.
 * Methods called after the list has changed must update selection, index and range in an order
 * that keeps a commit from reaching the wrong record.
 */
#include "ui/widgets/record_editor.h"

#include <QAbstractItemModel>
#include <QScrollBar>
#include <algorithm>

#include "ui/document/project_document.h"
#include "ui/prompts/file_dialog.h"
#include "ui/widgets/find_bar.h"
#include "ui/widgets/line_match.h"
#include "ui/widgets/record_editor_parts.h"
#include "ui/widgets/record_list_model.h"
#include "ui/widgets/record_list_view.h"

RecordEditor::RecordEditor(ProjectDocument& document, RecordKind kind, RecordListView* list,
                           QScrollBar* bar, Prompts& prompts, Steps steps, MissingRow missingRow,
                           QObject* parent)
    : QObject(parent), list_(list), bar_(bar), steps_(std::move(steps)), missingRow_(missingRow) {
    // A line chosen by the user moves the scroll bar; only a real move of its position
    // selects (setValue to the same position does nothing).
    connect(list_, &RecordListView::userSelected, this, [this, &prompts](int row) {
        RunGuarded(prompts, [this, row] { bar_->setValue(row); });
    });
    connect(bar_, &QScrollBar::valueChanged, this, [this, &prompts](int position) {
        RunGuarded(prompts, [this, position] { select(position); });
    });
    connect(&document, &ProjectDocument::projectReplaced, this,
            [this](ProjectDocument::Replacement how) {
                if (how == ProjectDocument::Replacement::Opened) {
                    reload();
                    // opened may be left empty and is tested first; emptied is called untested
                    // below, so a tab has to supply it, as calling an empty std::function throws.
                    if (steps_.opened) steps_.opened();
                } else {
                    clear();
                    steps_.emptied();
                }
            });
    connect(&document, &ProjectDocument::stepApplied, this, [this, kind](RecordKind k, int row) {
        if (k == kind) showAfterStep(row);
    });
}

int RecordEditor::selectedRow() const { return list_->selectedRow(); }

int RecordEditor::rowCount() const { return list_->model() ? list_->model()->rowCount() : 0; }

void RecordEditor::select(int p) {
    if (p >= 0 && p < rowCount()) {
        list_->selectRow(p);
        // The commit has to come before show, while the fields still hold the old record's values.
        // The range check covers an edited index that the list no longer reaches.
        if (edited_ >= 0 && edited_ < rowCount()) steps_.commit(edited_);
        steps_.show(p);
    }
    // Runs for a valid p as well as a missing one. Under Ignore the edited index is not touched
    // here and is left to the show step.
    if (missingRow_ == MissingRow::TakeSelection) edited_ = list_->selectedRow();
}

void RecordEditor::commitEdited() {
    if (edited_ >= 0 && edited_ < rowCount()) steps_.commit(edited_);
}

void RecordEditor::reload() {
    edited_ = -1;
    const int count = rowCount();
    resetScrollBar(count, 0);
    if (count > 0) {
        steps_.show(0);
        list_->selectRow(0);
    }
}

void RecordEditor::clear() {
    edited_ = -1;
    // With the edited index already -1 and no rows, a position change that this causes neither
    // commits nor shows anything.
    bar_->setRange(0, 0);  // its change handling meets an empty list
    bar_->setEnabled(false);
}

void RecordEditor::showAfterStep(int row) {
    const int count = rowCount();
    if (count == 0) {
        edited_ = -1;
        resetScrollBar(0, 0);
        return;
    }
    row = std::clamp(row, 0, count - 1);
    resetScrollBar(count, row);
    list_->selectRow(row);
    steps_.show(row);
}

void RecordEditor::reselectAfterDelete(int i) {
    const int left = rowCount();
    if (left > 0) {
        // With 3 lines left, deleting row 1 selects the new row 1, while deleting row 3 selects
        // row 2.
        const int next = i < left ? i : i - 1;
        list_->selectRow(next);
        // Shown before the bar shrinks: a select run by setMaximum then commits the fields into
        // the record they came from, not the deleted record's values into its neighbour.
        steps_.show(next);
        // When that shrinks the position, the change handling runs for the same record.
        bar_->setMaximum(bar_->maximum() - 1);
    } else {
        edited_ = -1;
        resetScrollBar(0, 0);
    }
}

void RecordEditor::addedAtEnd(int count) {
    const int last = rowCount() - 1;
    list_->selectRow(last);
    if (bar_->isEnabled()) {
        bar_->setMaximum(bar_->maximum() + count);
    } else {
        bar_->setEnabled(true);
        bar_->setRange(0, count - 1);
    }
    // Taken after the range has grown, to tell whether setValue emits. Adding 3 records to 5 moves
    // the bar to 7 and select runs; adding one to an empty list leaves it at 0, so the edited
    // index is set by hand.
    const int before = bar_->value();
    bar_->setValue(bar_->maximum());
    if (bar_->value() == before) edited_ = last;
}

void RecordEditor::addedMovingOn(bool toTheNewOne) {
    if (bar_->isEnabled()) {
        bar_->setMaximum(bar_->maximum() + 1);
        // The maximum has to grow first, as setValue is clamped to the range. From position 2 in
        // 0..4 the bar goes to 5 for the new record, or else to 3.
        bar_->setValue(toTheNewOne ? bar_->maximum() : bar_->value() + 1);
    } else {
        resetScrollBar(1, 0);
        edited_ = 0;
    }
    // Needed for the first record, where the quiet reset above runs no select.
    list_->selectRow(bar_->value());
}

void RecordEditor::moved(int from, int to) {
    list_->selectRow(to);
    // Shifted before the bar moves, since the select that follows commits the fields to this
    // index. For a move from 2 to 5 the edited index 2 becomes 5, where the record now lies.
    edited_ += to - from;
    bar_->setValue(to);
}

void RecordEditor::duplicated(int i) {
    list_->selectRow(i);
    // Grown first, or a copy of the last row would lie beyond the maximum and the bar would stay
    // put.
    bar_->setMaximum(bar_->maximum() + 1);
    bar_->setValue(bar_->value() + 1);
}

void RecordEditor::resetScrollBar(int count, int position) {
    SetRecordScrollBarQuietly(bar_, count, position);
}

void RecordEditor::attachFindBar(FindBar* bar) {
    findBar_ = bar;
    connect(bar, &FindBar::findNext, this, [this] { findAndSelect(true); });
    connect(bar, &FindBar::findPrevious, this, [this] { findAndSelect(false); });
    connect(bar, &FindBar::closed, this, [this] { list_->setFocus(Qt::OtherFocusReason); });
}

void RecordEditor::openFind() {
    if (findBar_) findBar_->open();
}

bool RecordEditor::findAgain(bool forward) {
    if (!findBar_) return false;
    if (!findBar_->isVisible()) {
        findBar_->open();
        // A bar just opened without a text gives the user the chance to type one; with a text left
        // in it the search goes on at once.
        if (findBar_->text().isEmpty()) return false;
    }
    return findAndSelect(forward);
}

bool RecordEditor::findAndSelect(bool forward) {
    const auto* model = dynamic_cast<const RecordListModel*>(list_->model());
    if (!model || !findBar_) return false;
    const int row = model->findLine(LineMatch(findBar_->text()), list_->selectedRow(), forward);
    // An empty text finds nothing either, but is not reported as a failed search.
    findBar_->showNotFound(row < 0 && !findBar_->text().isEmpty());
    if (row < 0) return false;
    // As a click on the line: the scroll bar follows and its change selects.
    bar_->setValue(row);
    list_->scrollTo(list_->model()->index(row, 0));
    return true;
}

bool RecordEditor::goTo(int row) {
    if (row < 0 || row >= rowCount()) return false;
    // Does nothing when the bar is already at row; the scrolling and the focus below still take
    // effect.
    bar_->setValue(row);
    list_->scrollTo(list_->model()->index(row, 0));
    list_->setFocus(Qt::OtherFocusReason);
    return true;
}
