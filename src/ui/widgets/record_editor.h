#pragma once
// The list side that the sprite and palette tabs share: a record list with its scroll bar
// and the index of the record whose values the fields hold (the edited record). Selecting
// a line (by mouse, keyboard or the scroll bar) commits the edited record and shows the new
// one; the tab supplies those two steps. Between user actions one line is selected when
// there is one, and the edited index, the selected line and the scroll bar's position agree.

#include <QObject>
#include <functional>

class FindBar;
class ProjectDocument;
class Prompts;
enum class RecordKind;
class QScrollBar;
class RecordListView;

class RecordEditor : public QObject {
public:
    struct Steps {
        std::function<void(int)> show;    // record into the fields; it becomes the edited one
        std::function<void(int)> commit;  // the fields into the record
        std::function<void()> opened;     // after a project was opened and shown (may be empty)
        std::function<void()> emptied;    // New: the tab's fields back to their defaults
    };
    // What a change of the scroll bar's position to a row the list does not have leaves:
    // everything as it was (sprites), or the selected line as the edited one (palettes).
    enum class MissingRow { Ignore, TakeSelection };

    // Follows the document: a project opened or emptied, a step undone or redone (for the
    // records of kind).
    RecordEditor(ProjectDocument& document, RecordKind kind, RecordListView* list, QScrollBar* bar,
                 Prompts& prompts, Steps steps, MissingRow missingRow, QObject* parent);

    int editedIndex() const { return edited_; }
    void setEditedIndex(int i) { edited_ = i; }
    int selectedRow() const;
    int rowCount() const;

    // The scroll bar's position became p: line p selected, the edited record committed,
    // record p shown.
    void select(int p);
    // Commits the edited record's fields when there is one (before a save or an export).
    void commitEdited();
    // A project opened: no record edited, the first one shown and selected; the scroll bar
    // set up without running its change handling.
    void reload();
    // New: no record edited; the scroll bar at 0..0 and disabled (its change handling meets
    // an empty list).
    void clear();
    // After Undo or Redo: row (within the list) selected and shown; none when the list is
    // empty (the fields then keep what they showed).
    void showAfterStep(int row);
    // Row i was deleted: the line now at i (or the one before, when i was the last) is
    // selected and shown and the scroll bar follows; with no line left nothing is edited.
    void reselectAfterDelete(int i);
    // count records were added at the end of the list: its last line selected, the scroll bar
    // grown and moved to it, which shows that record. When the position was there already,
    // the record becomes the edited one with the fields as they are.
    void addedAtEnd(int count);
    // One record was added at the end and the selection moves one line on: to the new
    // record when toTheNewOne, else to the next line; the scroll bar's change handling
    // commits the fields on the way. The first record of a list is edited with the fields
    // as they are.
    void addedMovingOn(bool toTheNewOne);
    // The selected record moved from row from to row to: its line, the edited index and
    // the scroll bar go with it.
    void moved(int from, int to);
    // Row i was copied to row i + 1: the copy is selected and shown.
    void duplicated(int i);
    // The range 0..count-1 and the position, without running the change handling.
    void resetScrollBar(int count, int position);

    // Row selected as a click on its line would select it (the fields committed first),
    // scrolled into view, and the list given the focus. false for a row the list lacks.
    bool goTo(int row);

    // The find bar above the list: Enter and Shift+Enter in it select the next or previous
    // line that matches, as a click on it would (the fields committed first), going round
    // the end; Escape closes it and gives the list the focus.
    void attachFindBar(FindBar* bar);
    // "&Find...": the bar opens with its text selected.
    void openFind();
    // "Find &Next" and "Find &Previous": the bar opens when it is shut; with a text in it,
    // the next (or previous) match after the selected line is selected. false when none.
    bool findAgain(bool forward);

private:
    RecordListView* list_;
    QScrollBar* bar_;
    Steps steps_;
    MissingRow missingRow_;
    int edited_ = -1;
    FindBar* findBar_ = nullptr;

    bool findAndSelect(bool forward);
};
