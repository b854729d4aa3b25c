/*
 * Adapts one AirDocument to three Qt tables, each answering the view's questions straight from the
 * file instead of keeping a copy. The second and third tables hold only indices, which are checked
 * again whenever the file changes, because an edit may have removed what they point at. A typed
 * value is parsed first, then compared with the present one, and only a real difference goes to
 * the document as a named edit. The document's change signal then resets the tables. A value that
 * does not parse or fit leaves the file alone and is reported through refused().
 */
#include "ui/air/air_models.h"

#include <QBrush>
#include <QFont>
#include <QGuiApplication>
#include <QPalette>

#include "air/air_file.h"
#include "platform/strict_int.h"
#include "ui/document/air_document.h"
#include "ui/widgets/text_codec.h"

namespace {

// The same plain digits are shown, offered to the editor and compared in AirElementModel::write(),
// so a change of format here would touch all three.
QString NumberText(int64_t value) { return QString::number(value); }

// The colour of a value that names what is not there: the palette's own for links, which
// reads on light and dark themes alike.
QBrush MissingBrush() { return QGuiApplication::palette().brush(QPalette::LinkVisited); }

// An element is one line of comma-separated fields and a semicolon starts a comment, so any of
// these characters would change how the line is read back. Empty text passes.
bool FitsTheLine(const QString& text) {
    for (QChar c : text)
        if (c == QLatin1Char(',') || c == QLatin1Char(';') || c == QLatin1Char('\n') ||
            c == QLatin1Char('\r'))
            return false;
    return true;
}

}  // namespace

// --- Actions.

AirActionModel::AirActionModel(AirDocument& document, QObject* parent)
    : QAbstractTableModel(parent), document_(document) {
    // The document has already changed when its signal arrives, so nothing stands between the two
    // calls. They make the views drop their old indexes and ask for every visible cell again.
    auto reset = [this] {
        beginResetModel();
        endResetModel();
    };
    connect(&document_, &AirDocument::fileReplaced, this, reset);
    connect(&document_, &AirDocument::fileChanged, this, reset);
}

int AirActionModel::rowCount(const QModelIndex& parent) const {
    // A table's cells have no children, so any valid parent gets zero rows.
    return parent.isValid() ? 0 : static_cast<int>(document_.file().ActionCount());
}

int AirActionModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant AirActionModel::data(const QModelIndex& index, int role) const {
    // Both roles give the same text, so an editor opens with exactly what the cell showed.
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole)) return {};
    const auto row = static_cast<std::size_t>(index.row());
    // The number has its own lookup, so this column returns before the action itself is fetched.
    if (index.column() == Number) return NumberText(document_.file().ActionNumber(row));
    const AirAction& a = document_.file().Action(row);
    switch (index.column()) {
        case Title:
            return FromBytes(a.title).trimmed();
        case Elements:
            return NumberText(static_cast<int64_t>(a.elements.size()));
        case Looptime: {
            const int64_t looptime = AirLooptime(a);
            // A negative looptime stands for an action that never starts over, so it is shown in
            // words and not as a number.
            return looptime < 0 ? QStringLiteral("no loop") : NumberText(looptime);
        }
        default:
            return {};
    }
}

QVariant AirActionModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
    switch (section) {
        case Number:
            return QStringLiteral("Action");
        case Title:
            return QStringLiteral("Title");
        case Elements:
            return QStringLiteral("Elements");
        case Looptime:
            return QStringLiteral("Looptime");
        default:
            return {};
    }
}

Qt::ItemFlags AirActionModel::flags(const QModelIndex& index) const {
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    if (index.column() == Number) f |= Qt::ItemIsEditable;
    return f;
}

// A refused number leaves the file as it was and tells the user why. The view reads the old number
// again from the file.
bool AirActionModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!index.isValid() || role != Qt::EditRole || index.column() != Number) return false;
    const QString text = value.toString();
    int32_t number = 0;
    if (!ParseStrictInt(ToStdBytes(text), &number)) {
        emit refused(FromBytes(NotAnIntegerMessage(ToStdBytes(text))));
        return false;
    }
    const int action = index.row();
    // This must come before the search for duplicates, which would find this very action. Typing
    // 200 over 200 succeeds without adding an edit, while typing 210 when another action has it is
    // refused below.
    if (document_.file().ActionNumber(static_cast<std::size_t>(action)) == number) return true;
    if (document_.file().FindAction(number) >= 0) {
        emit refused(QStringLiteral("Action %1 already exists.").arg(number));
        return false;
    }
    // The place has element -1 because the edit concerns the action as a whole. The function
    // captures the row and number by value, not the model index, which a reset makes invalid.
    document_.edit(QStringLiteral("Renumber Action"), {action, -1},
                   [action, number](AirFile& f) { return f.RenumberAction(action, number); });
    return true;
}

// --- Elements.

AirElementModel::AirElementModel(AirDocument& document, QObject* parent)
    : QAbstractTableModel(parent), document_(document) {
    // An index into the old file means nothing in the new one, so the table stays empty until
    // setAction() is called again.
    connect(&document_, &AirDocument::fileReplaced, this, [this] { setAction(-1); });
    connect(&document_, &AirDocument::fileChanged, this, [this] {
        beginResetModel();
        // The shown action survives an edit as long as its index still exists. With 5 actions
        // left, index 4 stays and index 5 becomes -1, which rowCount() and data() read as an empty
        // table.
        if (action_ >= static_cast<int>(document_.file().ActionCount())) action_ = -1;
        endResetModel();
    });
}

// The index is not checked here: it must be below the file's action count, or negative for none,
// since rowCount() uses it at once.
void AirElementModel::setAction(int action) {
    beginResetModel();
    action_ = action;
    endResetModel();
}

void AirElementModel::setSpriteLookup(SpriteLookup lookup) {
    hasSprite_ = std::move(lookup);
    // Only the look of the cells depends on the lookup, so a repaint is enough and the selection
    // survives, which a reset would clear. With no rows there is no last cell to name.
    if (rowCount() > 0) emit dataChanged(index(0, 0), index(rowCount() - 1, ColumnCount - 1));
}

bool AirElementModel::lacksSprite(int row) const {
    // Without a lookup nothing counts as missing, so no cell is marked before a sprite source is
    // set. The row itself must be a valid one.
    if (!hasSprite_ || action_ < 0) return false;
    const AirElement& e = document_.file()
                              .Action(static_cast<std::size_t>(action_))
                              .elements[static_cast<std::size_t>(row)];
    // Group -1 is the way to show nothing for a while: no sprite is wanted.
    return e.group != -1 && !hasSprite_(e.group, e.image);
}

int AirElementModel::rowCount(const QModelIndex& parent) const {
    if (parent.isValid() || action_ < 0) return 0;
    return static_cast<int>(
        document_.file().Action(static_cast<std::size_t>(action_)).elements.size());
}

int AirElementModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant AirElementModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || action_ < 0) return {};
    const AirAction& a = document_.file().Action(static_cast<std::size_t>(action_));
    const AirElement& e = a.elements[static_cast<std::size_t>(index.row())];
    // Loopstart is an element index counted from 0, like the row, while the user sees it counted
    // from 1.
    const bool loopstart = a.loopstart == index.row();
    const bool spriteCell = index.column() == Group || index.column() == Image;
    // The role and column are tested first, so the sprite lookup runs only for the colour and tip
    // of the two sprite cells and not for each question the view asks.
    if (role == Qt::ForegroundRole && spriteCell && lacksSprite(index.row())) return MissingBrush();
    if (role == Qt::ToolTipRole && spriteCell && lacksSprite(index.row()))
        return QStringLiteral("No sprite %1,%2 to show").arg(e.group).arg(e.image);
    if (role == Qt::ToolTipRole && index.column() == Index && loopstart)
        return QStringLiteral("Loopstart: the loop starts again at this element");
    if (role == Qt::ToolTipRole && index.column() == Boxes)
        return QStringLiteral("The box lists of this element's own");
    if (role == Qt::FontRole && index.column() == Index && loopstart) {
        QFont bold;
        bold.setBold(true);
        return bold;
    }
    if (role != Qt::DisplayRole && role != Qt::EditRole) return {};
    switch (index.column()) {
        // Row 2 shows as the mark and 3 when it is the Loopstart, but its edit role gives plain 3.
        case Index:
            // The Loopstart element by a mark that keeps the column narrow: its tip says it.
            return loopstart && role == Qt::DisplayRole
                       ? QStringLiteral("\u21BB %1").arg(index.row() + 1)
                       : NumberText(index.row() + 1);
        case Group:
            return NumberText(e.group);
        case Image:
            return NumberText(e.image);
        case X:
            return NumberText(e.x);
        case Y:
            return NumberText(e.y);
        case Time:
            return NumberText(e.time);
        case Flip:
            return FromBytes(e.flip);
        case Blend:
            return FromBytes(e.blend);
        case Boxes: {
            QStringList kinds;
            // Only lists belonging to the element itself are named, so an own list at k = 1 alone
            // gives "Clsn2". An element that has just default boxes shows an empty cell here,
            // though AirBoxModel lists those boxes.
            for (int k = 0; k < 2; ++k)
                if (e.ownList[k] >= 0) kinds << QStringLiteral("Clsn%1").arg(k + 1);
            return kinds.join(QStringLiteral(", "));
        }
        default:
            return {};
    }
}

QVariant AirElementModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
    // The names stand in the order of the Column enum, so a column added there needs its name at
    // the same position here.
    static const char* const kNames[ColumnCount] = {"#",    "Group", "Image", "X",    "Y",
                                                    "Time", "Flip",  "Blend", "Boxes"};
    return section >= 0 && section < ColumnCount ? QString::fromLatin1(kNames[section])
                                                 : QVariant();
}

Qt::ItemFlags AirElementModel::flags(const QModelIndex& index) const {
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    // This relies on the editable columns standing together in the enum, from Group to Blend.
    // setColumn() enforces the same range.
    if (index.column() >= Group && index.column() <= Blend) f |= Qt::ItemIsEditable;
    return f;
}

QString AirElementModel::stepName(int column) {
    switch (column) {
        case Group:
            return QStringLiteral("Change Group");
        case Image:
            return QStringLiteral("Change Image");
        case X:
            return QStringLiteral("Change X");
        case Y:
            return QStringLiteral("Change Y");
        case Time:
            return QStringLiteral("Change Time");
        case Flip:
            return QStringLiteral("Change Flip");
        case Blend:
            return QStringLiteral("Change Blend");
        default:
            return QStringLiteral("Change Element");
    }
}

bool AirElementModel::accepted(int column, const QString& text, int32_t* number, std::string* bytes,
                               QString* why) const {
    // Flip and blend are text and fill only *bytes, the other columns fill only *number. The
    // caller must pick the one that matches the column, as write() does.
    if (column == Flip || column == Blend) {
        // The check sees the text before it is trimmed, so a line break at the end is refused too,
        // not quietly cut off. " H " passes and becomes "H"; "H,V" is refused.
        if (!FitsTheLine(text)) {
            *why = QStringLiteral(
                       "'%1' cannot stand in an element: no comma, semicolon or line "
                       "break")
                       .arg(text);
            return false;
        }
        *bytes = ToStdBytes(text.trimmed());
        return true;
    }
    if (!ParseStrictInt(ToStdBytes(text), number)) {
        *why = FromBytes(NotAnIntegerMessage(ToStdBytes(text)));
        return false;
    }
    return true;
}

void AirElementModel::write(int row, int column, int32_t number, const std::string& bytes) {
    // A local copy, because the function below copies what it captures. Naming action_ inside it
    // would capture the model instead and read whichever action is shown when the edit runs.
    const int action = action_;
    const QVariant now = data(index(row, column), Qt::EditRole);
    const bool text = column == Flip || column == Blend;
    // An unchanged value makes no edit, so pressing Enter in an untouched cell leaves nothing to
    // undo.
    if (text ? ToStdBytes(now.toString()) == bytes : now.toString() == NumberText(number)) return;
    // Group is column 1 and becomes slot 0, Image slot 1, and so on to Flip at 5 and Blend at 6.
    // Moving a column in the enum would write to the wrong field.
    const int slot = column - Group;  // the columns follow the element's fields
    document_.edit(stepName(column), {action, row}, [=](AirFile& f) {
        return text ? f.SetElementText(action, row, slot, bytes)
                    : f.SetElementValue(action, row, slot, number);
    });
}

bool AirElementModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!index.isValid() || role != Qt::EditRole) return false;
    return setColumn({index.row()}, index.column(), value.toString());
}

bool AirElementModel::setColumn(const QList<int>& rows, int column, const QString& text) {
    if (action_ < 0 || column < Group || column > Blend) return false;
    int32_t number = 0;
    std::string bytes;
    QString why;
    // The text is judged once before the first write, so a refused value cannot leave some rows
    // changed and others not.
    if (!accepted(column, text, &number, &bytes, &why)) {
        emit refused(why);
        return false;
    }
    // One edit is a step by itself and needs no macro around it.
    if (rows.size() == 1) {
        write(rows.front(), column, number, bytes);
        return true;
    }
    document_.beginMacro(stepName(column));
    // The rows are plain numbers, so they stay right even though an edit may reset the model
    // between two writes: changing a value neither adds nor removes elements.
    for (int row : rows) write(row, column, number, bytes);
    document_.endMacro();
    return true;
}

// --- Boxes.

AirBoxModel::AirBoxModel(AirDocument& document, QObject* parent)
    : QAbstractTableModel(parent), document_(document) {
    connect(&document_, &AirDocument::fileReplaced, this, [this] { setElement(-1, -1); });
    connect(&document_, &AirDocument::fileChanged, this, [this] {
        beginResetModel();
        const AirFile& f = document_.file();
        // The action is tested first because the element's test reads that action. When either
        // index has run past the end both are dropped, so the pair stays usable or empty as a
        // whole.
        if (action_ >= static_cast<int>(f.ActionCount()) ||
            (action_ >= 0 &&
             element_ >=
                 static_cast<int>(f.Action(static_cast<std::size_t>(action_)).elements.size())))
            action_ = element_ = -1;
        endResetModel();
    });
}

void AirBoxModel::setElement(int action, int element) {
    beginResetModel();
    // Either index being negative clears both: setElement(2, -1) stores -1, -1. The other methods
    // can then rely on the two being set together.
    action_ = element < 0 ? -1 : action;
    element_ = action < 0 ? -1 : element;
    endResetModel();
}

// Rows run through the element's first box list and then its second, and an absent list is passed
// over. With 2 boxes in the first and 3 in the second, row 3 is not below 2, becomes 3 - 2 = 1 and
// names box 1 of the second list. A row that is negative or past the end gives -1, -1.
AirBoxModel::BoxAt AirBoxModel::boxAt(int row) const {
    if (action_ < 0 || element_ < 0 || row < 0) return {};
    const AirAction& a = document_.file().Action(static_cast<std::size_t>(action_));
    const AirElement& e = a.elements[static_cast<std::size_t>(element_)];
    for (int k = 0; k < 2; ++k) {
        if (e.boxList[k] < 0) continue;
        const int count =
            static_cast<int>(a.lists[static_cast<std::size_t>(e.boxList[k])].boxes.size());
        if (row < count) return {e.boxList[k], row};
        row -= count;
    }
    return {};
}

// This must count the same lists that boxAt() walks, or a row would have no box behind it. Default
// lists count as well as the element's own.
int AirBoxModel::rowCount(const QModelIndex& parent) const {
    if (parent.isValid() || action_ < 0 || element_ < 0) return 0;
    const AirAction& a = document_.file().Action(static_cast<std::size_t>(action_));
    const AirElement& e = a.elements[static_cast<std::size_t>(element_)];
    int rows = 0;
    for (int k = 0; k < 2; ++k)
        if (e.boxList[k] >= 0)
            rows += static_cast<int>(a.lists[static_cast<std::size_t>(e.boxList[k])].boxes.size());
    return rows;
}

int AirBoxModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant AirBoxModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole)) return {};
    const BoxAt at = boxAt(index.row());
    if (at.list < 0) return {};
    const AirBoxList& list = document_.file()
                                 .Action(static_cast<std::size_t>(action_))
                                 .lists[static_cast<std::size_t>(at.list)];
    const AirBox& box = list.boxes[static_cast<std::size_t>(at.box)];
    switch (index.column()) {
        case Kind:
            return QStringLiteral("Clsn%1").arg(list.kind);
        case Scope:
            return list.isDefault ? QStringLiteral("default") : QStringLiteral("own");
        case X1:
            return NumberText(box.x1);
        case Y1:
            return NumberText(box.y1);
        case X2:
            return NumberText(box.x2);
        case Y2:
            return NumberText(box.y2);
        default:
            return {};
    }
}

QVariant AirBoxModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
    static const char* const kNames[ColumnCount] = {"Kind", "Scope", "X1", "Y1", "X2", "Y2"};
    return section >= 0 && section < ColumnCount ? QString::fromLatin1(kNames[section])
                                                 : QVariant();
}

Qt::ItemFlags AirBoxModel::flags(const QModelIndex& index) const {
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    // Kind and Scope come from the list a box stands in, so only the corners can be typed.
    if (index.column() >= X1) f |= Qt::ItemIsEditable;
    return f;
}

bool AirBoxModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!index.isValid() || role != Qt::EditRole || index.column() < X1) return false;
    const BoxAt at = boxAt(index.row());
    if (at.list < 0) return false;
    const QString text = value.toString();
    int32_t number = 0;
    if (!ParseStrictInt(ToStdBytes(text), &number)) {
        emit refused(FromBytes(NotAnIntegerMessage(ToStdBytes(text))));
        return false;
    }
    const AirBox& box = document_.file()
                            .Action(static_cast<std::size_t>(action_))
                            .lists[static_cast<std::size_t>(at.list)]
                            .boxes[static_cast<std::size_t>(at.box)];
    // The edit takes all four corners, so the three others are copied as they stand. Column X2 is
    // 4 and X1 is 2, so typing there replaces corners[4 - 2], the third value.
    int32_t corners[4] = {box.x1, box.y1, box.x2, box.y2};
    if (corners[index.column() - X1] == number) return true;
    corners[index.column() - X1] = number;
    // Copied for the same reason as in AirElementModel::write(): the edit must keep the action it
    // was made for.
    const int action = action_;
    document_.edit(QStringLiteral("Change Box"), {action_, element_}, [=](AirFile& f) {
        return f.SetBox(action, at.list, at.box, corners[0], corners[1], corners[2], corners[3]);
    });
    return true;
}
