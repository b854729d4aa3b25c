// The AIR tab's edits behind its buttons and keys: each one step of the AIR document that
// leaves the place it changed chosen.

#include <algorithm>

#include "platform/strict_int.h"
#include "ui/air/air_tab.h"

// The place is set before the document changes because the next reset of the models reads it from
// want_. Clearing wantRows_ drops the rows remembered from an earlier selection. wantBox_ is left
// alone here, so an edit that concerns a box must set it before calling.
void AirTab::edit(const QString& text, AirPlace leaves,
                  const std::function<AirFile::Edit(AirFile&)>& change) {
    want_ = leaves;
    wantRows_.clear();
    document_.edit(text, leaves, change);
}

void AirTab::addAction() {
    const int32_t number = document_.file().NextActionNumber();
    // The count before the edit is the index the new action gets at the end: with 3 actions it is
    // 3. Both edits below depend on it, so it is taken before the first.
    const int at = static_cast<int>(document_.file().ActionCount());
    document_.beginMacro(QStringLiteral("Add Action"));
    edit(QStringLiteral("Add Action"), {at, 0},
         [number](AirFile& f) { return f.AddAction(number); });
    // The second edit needs the action the first one made, so the order matters. The element is
    // sprite 0, 0 at 0, 0 with time 1, and the macro makes both edits a single undo.
    edit(QStringLiteral("Add Element"), {at, 0},
         [at](AirFile& f) { return f.InsertElement(at, 0, 0, 0, 0, 0, 1); });
    document_.endMacro();
}

void AirTab::duplicateAction() {
    const int action = currentAction();
    if (action < 0) return;
    const int32_t number = document_.file().NextActionNumber();
    edit(QStringLiteral("Duplicate Action"), {action + 1, 0},
         [action, number](AirFile& f) { return f.DuplicateAction(action, number); });
}

void AirTab::deleteAction() {
    const int action = currentAction();
    if (action < 0) return;
    // The index stays as it was, so the action that followed moves up into the chosen place.
    edit(QStringLiteral("Delete Action"), {action, 0},
         [action](AirFile& f) { return f.RemoveAction(action); });
}

void AirTab::insertElement(bool atEnd) {
    const int action = currentAction();
    if (action < 0) return;
    const AirAction& a = document_.file().Action(static_cast<std::size_t>(action));
    const int count = static_cast<int>(a.elements.size());
    // With 3 elements and row 1 chosen, inserting gives 1 and adding gives 3. With no element
    // chosen, inserting also goes to the end.
    const int at = atEnd || currentElement() < 0 ? count : currentElement();
    // The new element looks like the one it is put beside: the same sprite, place and time.
    AirElement like;
    like.time = 1;
    // At the end there is no element at index `at`, so min falls back to the last: at 3 of 3
    // copies element 2. It is a copy, not a reference, because the lambda uses it while the file
    // is being changed. An action with no elements keeps the defaults with time 1.
    if (count > 0) like = a.elements[static_cast<std::size_t>(std::min(at, count - 1))];
    edit(atEnd ? QStringLiteral("Add Element") : QStringLiteral("Insert Element"), {action, at},
         [action, at, like](AirFile& f) {
             return f.InsertElement(action, at, like.group, like.image, like.x, like.y, like.time);
         });
}

void AirTab::duplicateElement() {
    const int action = currentAction(), element = currentElement();
    if (element < 0) return;
    edit(QStringLiteral("Duplicate Element"), {action, element + 1},
         [action, element](AirFile& f) { return f.DuplicateElement(action, element); });
}

void AirTab::deleteElements() {
    const int action = currentAction();
    QList<int> rows = selectedElements();
    if (action < 0 || rows.isEmpty()) return;
    // From the last, so that the indices of those before stay.
    const QString text =
        rows.size() == 1 ? QStringLiteral("Delete Element") : QStringLiteral("Delete Elements");
    document_.beginMacro(text);
    for (auto it = rows.crbegin(); it != rows.crend(); ++it) {
        const int element = *it;
        // Rows must be in ascending order. With 1 and 3 chosen, 3 goes first and then 1, and place
        // 1 is left chosen, which now holds the former element 2.
        edit(text, {action, rows.front()},
             [action, element](AirFile& f) { return f.RemoveElement(action, element); });
    }
    document_.endMacro();
}

void AirTab::moveElement(int by) {
    const int action = currentAction(), element = currentElement();
    const int count = elementModel_->rowCount();
    if (element < 0 || element + by < 0 || element + by >= count) return;
    // MoveElement puts the block before `to`: one further down when moving down.
    const int to = by < 0 ? element - 1 : element + 2;
    // `by` is a single step, -1 or 1, since `to` looks at its sign alone. Moving element 2 down
    // gives to = 4, before the old element 4, so it ends at 3; to = 3 would leave it where it is.
    edit(by < 0 ? QStringLiteral("Move Element Up") : QStringLiteral("Move Element Down"),
         {action, element + by},
         [action, element, to](AirFile& f) { return f.MoveElement(action, element, to); });
}

void AirTab::moveElementBy(int dx, int dy) {
    const int action = currentAction(), element = currentElement();
    if (element < 0 || (dx == 0 && dy == 0)) return;
    const AirElement& e = document_.file()
                              .Action(static_cast<std::size_t>(action))
                              .elements[static_cast<std::size_t>(element)];
    // Both sums are worked out before the first edit, as e refers into the file that the edit
    // changes. They are done in 64 bits because a 32-bit signed overflow is undefined.
    const int32_t x = Wrap32(int64_t{e.x} + dx), y = Wrap32(int64_t{e.y} + dy);
    const QString text = QStringLiteral("Move Element");
    document_.beginMacro(text);
    // Only an axis that moved is written: from 10, -5 by 3, 0 just x is set, to 13.
    if (dx != 0)
        edit(text, {action, element},
             [=](AirFile& f) { return f.SetElementValue(action, element, kElementX, x); });
    if (dy != 0)
        edit(text, {action, element},
             [=](AirFile& f) { return f.SetElementValue(action, element, kElementY, y); });
    document_.endMacro();
}

void AirTab::setLoopstartHere() {
    const int action = currentAction(), element = currentElement();
    if (element < 0) return;
    const AirAction& a = document_.file().Action(static_cast<std::size_t>(action));
    // On the element that has it already, the Loopstart goes.
    const int target = a.loopstart == element ? -1 : element;
    edit(target < 0 ? QStringLiteral("Remove Loopstart") : QStringLiteral("Set Loopstart"),
         {action, element},
         [action, target](AirFile& f) { return f.SetLoopstart(action, target); });
}

namespace {

// The corners for a box whose rectangle becomes rect: each corner stays on the side it was
// written on (x1 right of x2 stays so).
void CornersFor(const AirBox& box, const AirRect& rect, int32_t out[4]) {
    // The result is in the order x1, y1, x2, y2. A box written with x1 = 10 and x2 = -10, given
    // left -5 and right 15, becomes x1 = 15 and x2 = -5. Equal corners count as written left to
    // right, or top to bottom.
    const bool xs = box.x1 <= box.x2, ys = box.y1 <= box.y2;
    out[0] = xs ? rect.left : rect.right;
    out[2] = xs ? rect.right : rect.left;
    out[1] = ys ? rect.top : rect.bottom;
    out[3] = ys ? rect.bottom : rect.top;
}

}  // namespace

void AirTab::addBox(uint8_t kind) {
    const int element = currentElement();
    if (element < 0) return;
    // A box around the axis, into the element's own list of that kind.
    const AirAction& a = document_.file().Action(static_cast<std::size_t>(currentAction()));
    // Kinds are 1 and 2, the arrays start at 0. A negative index means the element has no list of
    // its own, and addBoxTo then makes one rather than changing a default list that other elements
    // may use.
    const int own = a.elements[static_cast<std::size_t>(element)].ownList[kind - 1];
    addBoxTo(kind, own, {-10, -10, 10, 10}, QStringLiteral("Add Clsn%1 Box").arg(kind));
}

void AirTab::drawBox(uint8_t kind, AirRect rect) {
    const int element = currentElement();
    if (element < 0 || (kind != 1 && kind != 2)) return;
    // Into the list the element takes, a default one where it is defined.
    const AirAction& a = document_.file().Action(static_cast<std::size_t>(currentAction()));
    // Where this is a default list, the new box shows on the other elements that take it too.
    const int list = a.elements[static_cast<std::size_t>(element)].boxList[kind - 1];
    addBoxTo(kind, list, rect, QStringLiteral("Draw Clsn%1 Box").arg(kind));
}

void AirTab::addBoxTo(uint8_t kind, int list, AirRect r, const QString& text) {
    const int action = currentAction(), element = currentElement();
    const AirAction& a = document_.file().Action(static_cast<std::size_t>(action));
    if (list >= 0) {
        // The size before the edit is the index of the box about to be appended.
        wantBox_ = {list, static_cast<int>(a.lists[static_cast<std::size_t>(list)].boxes.size())};
        edit(text, {action, element}, [action, list, r](AirFile& f) {
            return f.AddBox(action, list, r.left, r.top, r.right, r.bottom);
        });
        return;
    }
    // A new list right before the element: after every list above it.
    const std::size_t line = a.elements[static_cast<std::size_t>(element)].line;
    const auto before = std::count_if(a.lists.begin(), a.lists.end(),
                                      [line](const AirBoxList& l) { return l.line < line; });
    wantBox_ = {static_cast<int>(before), 0};
    edit(text, {action, element}, [action, element, kind, r](AirFile& f) {
        return f.AddBoxList(action, element, kind, false, r.left, r.top, r.right, r.bottom);
    });
}

void AirTab::setBoxRect(int list, int box, AirRect rect, bool moved) {
    const int action = currentAction(), element = currentElement();
    if (element < 0 || list < 0) return;
    const AirAction& a = document_.file().Action(static_cast<std::size_t>(action));
    if (list >= static_cast<int>(a.lists.size())) return;
    const AirBoxList& l = a.lists[static_cast<std::size_t>(list)];
    // The indices come from the caller, not from the table's selection, so both are checked
    // against the file as it is now.
    if (box < 0 || box >= static_cast<int>(l.boxes.size())) return;
    int32_t c[4];
    CornersFor(l.boxes[static_cast<std::size_t>(box)], rect, c);
    wantBox_ = {list, box};
    edit(moved ? QStringLiteral("Move Box") : QStringLiteral("Resize Box"), {action, element},
         [=](AirFile& f) { return f.SetBox(action, list, box, c[0], c[1], c[2], c[3]); });
}

void AirTab::deleteBox() {
    const int action = currentAction(), element = currentElement();
    const AirBoxModel::BoxAt at = chosenBox();
    if (element < 0 || at.list < 0) return;
    const AirBoxList& list = document_.file()
                                 .Action(static_cast<std::size_t>(action))
                                 .lists[static_cast<std::size_t>(at.list)];
    // The last box of a list takes the list with it: no list of no boxes is left behind.
    const bool last = list.boxes.size() == 1;
    // The removed box's indices must not be carried into the next selection, where they could name
    // a different box or list.
    wantBox_ = {};
    edit(QStringLiteral("Delete Box"), {action, element}, [action, at, last](AirFile& f) {
        return last ? f.RemoveBoxList(action, at.list) : f.RemoveBox(action, at.list, at.box);
    });
}
