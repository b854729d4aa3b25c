/*
 * Builds the tab's three tables and buttons and keeps one consistent choice of action, element and
 * box across them. A user's choice flows downwards: an action fills the element table, an element
 * fills the box table, and the choice is remembered in want_, wantRows_ and wantBox_. A change of
 * the document resets the models and so clears the views' selections, after which
 * restoreSelection() puts the remembered choice back, moved to the nearest place that still
 * exists. While it does so restoring_ is set, and the selection handlers then ignore what they
 * hear.
 */
#include "ui/air/air_tab.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QShortcut>
#include <QSplitter>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

#include "ui/widgets/find_bar.h"
#include "ui/widgets/text_codec.h"

namespace {

// A value typed into one cell of several selected rows goes to all of them, as one step.
class ElementDelegate : public QStyledItemDelegate {
public:
    ElementDelegate(QTableView* view, AirElementModel* model)
        : QStyledItemDelegate(view), view_(view), model_(model) {}

    void setModelData(QWidget* editor, QAbstractItemModel* model,
                      const QModelIndex& index) const override {
        auto* line = qobject_cast<QLineEdit*>(editor);
        QList<int> rows;
        for (const QModelIndex& r : view_->selectionModel()->selectedRows()) rows << r.row();
        // Any other editor, a single row or a cell outside the selected rows takes Qt's usual way,
        // which writes the one cell through the model's setData().
        if (!line || rows.size() < 2 || !rows.contains(index.row())) {
            QStyledItemDelegate::setModelData(editor, model, index);
            return;
        }
        // The selection comes in no set order; sorted, the rows are written from top to bottom.
        std::sort(rows.begin(), rows.end());
        model_->setColumn(rows, index.column(), line->text());
    }

private:
    QTableView* view_;
    AirElementModel* model_;
};

QTableView* NewTable(QWidget* parent, const char* name, QAbstractItemModel* model) {
    auto* view = new QTableView(parent);
    view->setObjectName(QString::fromLatin1(name));
    view->setModel(model);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    // AnyKeyPressed lets typing over a cell start the edit without a double click.
    view->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                          QAbstractItemView::AnyKeyPressed);
    view->setWordWrap(false);
    view->verticalHeader()->hide();
    // Rows of one height, taken from the font: no row is measured, however many there are.
    view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // LetShrink() reads this height back, so it must be set before that is called.
    view->verticalHeader()->setDefaultSectionSize(view->fontMetrics().height() + 6);
    view->horizontalHeader()->setStretchLastSection(true);
    view->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    return view;
}

// Small buttons: the tab shares the window's height among three lists.
QAbstractButton* NewButton(QWidget* parent, const char* name, const QString& text,
                           const QString& tip = QString()) {
    auto* button = new QToolButton(parent);
    button->setText(text);
    button->setObjectName(QString::fromLatin1(name));
    if (!tip.isEmpty()) button->setToolTip(tip);
    return button;
}

// A row of buttons after a caption (none when empty), the rest of the row empty.
QHBoxLayout* ButtonRow(const QString& caption, const QList<QAbstractButton*>& buttons,
                       QWidget* parent) {
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(2);
    if (!caption.isEmpty()) row->addWidget(new QLabel(caption, parent));
    for (QAbstractButton* b : buttons) row->addWidget(b);
    // The stretch is the last item of the row. The constructor counts on that when it takes it
    // away from the rows that begin with a label.
    row->addStretch(1);
    return row;
}

// A list that gives up its height to the others down to its header and this many rows.
void LetShrink(QTableView* view, int rows) {
    // The sum is the header, the given number of rows and the frame above and below. It is a
    // minimum only, and the splitter gives the table more when there is room.
    view->setMinimumHeight(view->horizontalHeader()->sizeHint().height() +
                           rows * view->verticalHeader()->defaultSectionSize() +
                           2 * view->frameWidth());
}

// Column widths from the header's words and a sample of the values, never from every row.
void FitColumns(QTableView* view, const QList<int>& widthInDigits) {
    const QFontMetrics metrics = view->fontMetrics();
    // The list goes by column order. A column is as wide as its title or as that many zeros,
    // whichever needs more, so 3 digits under "Elements" still leave the title readable. Columns
    // beyond the list keep their width.
    for (int c = 0; c < widthInDigits.size(); ++c) {
        const QString title = view->model()->headerData(c, Qt::Horizontal).toString();
        const int wanted =
            std::max(metrics.horizontalAdvance(title) + 16,
                     metrics.horizontalAdvance(QString(widthInDigits[c], QLatin1Char('0'))) + 12);
        view->setColumnWidth(c, wanted);
    }
}

}  // namespace

// The models are made here, before bindEvents() runs, so they connect to the document first. Qt
// calls slots in the order they were connected, and restoreSelection() therefore finds models that
// are already reset.
AirTab::AirTab(AirDocument& document, QWidget* parent)
    : QWidget(parent),
      document_(document),
      actionModel_(new AirActionModel(document, this)),
      elementModel_(new AirElementModel(document, this)),
      boxModel_(new AirBoxModel(document, this)) {
    auto* page = new QVBoxLayout(this);
    fileLabel_ = new QLabel(this);
    fileLabel_->setObjectName(QStringLiteral("airFileLabel"));
    fileLabel_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // A long name is cut at the label's end, never widening the tab.
    fileLabel_->setMinimumWidth(1);
    // Ignored makes the layout disregard the text's width, which together with the minimum of 1
    // lets the tab be narrower than the name.
    fileLabel_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    // The order matters: bindEvents() and updateButtons() reach these buttons by index, with Save
    // and Save As at 2 and 3.
    fileButtons_ = {
        NewButton(this, "newAirButton", QStringLiteral("New"), QStringLiteral("New AIR")),
        NewButton(this, "openAirButton", QStringLiteral("Open..."), QStringLiteral("Open AIR...")),
        NewButton(this, "saveAirButton", QStringLiteral("Save"), QStringLiteral("Save AIR")),
        NewButton(this, "saveAirAsButton", QStringLiteral("Save As..."),
                  QStringLiteral("Save AIR As..."))};
    QHBoxLayout* fileRow = ButtonRow(QString(), fileButtons_, this);
    fileRow->insertWidget(0, fileLabel_, 1);
    // takeAt() hands the layout item over to the caller, so it has to be deleted here.
    delete fileRow->takeAt(fileRow->count() - 1);  // the label takes the room, not a stretch
    page->addLayout(fileRow);

    auto* splitter = new QSplitter(Qt::Vertical, this);
    splitter->setObjectName(QStringLiteral("airSplitter"));
    splitter->setChildrenCollapsible(false);
    auto* actions = new QWidget(splitter);
    auto* elements = new QWidget(splitter);
    auto* boxes = new QWidget(splitter);
    createActionPane(actions);
    createElementPane(elements);
    createBoxPane(boxes);
    splitter->addWidget(actions);
    splitter->addWidget(elements);
    splitter->addWidget(boxes);
    // The stretch factors share out the height when the tab is resized later, while setSizes()
    // below sets the first division.
    splitter->setStretchFactor(0, 2);
    splitter->setStretchFactor(1, 3);
    splitter->setStretchFactor(2, 1);
    // The room shared in these proportions from the start, whatever the lists' own wishes.
    splitter->setSizes({2000, 3000, 1000});
    page->addWidget(splitter, 1);

    sourceLabel_ = new QLabel(this);
    sourceLabel_->setObjectName(QStringLiteral("spriteSourceLabel"));
    sourceLabel_->setMinimumWidth(1);
    sourceLabel_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    QAbstractButton* fromSff =
        NewButton(this, "spritesFromSffButton", QStringLiteral("Sprites from SFF..."));
    QHBoxLayout* sourceRow = ButtonRow(QString(), {fromSff}, this);
    sourceRow->insertWidget(0, sourceLabel_, 1);
    delete sourceRow->takeAt(sourceRow->count() - 1);
    connect(fromSff, &QAbstractButton::clicked, this, &AirTab::spritesFromSffRequested);
    page->addLayout(sourceRow);
    // Shown only when an element's sprite is missing.
    statusLabel_ = new QLabel(this);
    statusLabel_->setObjectName(QStringLiteral("airStatusLabel"));
    statusLabel_->setWordWrap(true);
    statusLabel_->setMinimumWidth(1);
    statusLabel_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    statusLabel_->hide();
    page->addWidget(statusLabel_);

    // The events are bound after the panes are built, since they need the views' selection models.
    // The three updates then bring labels and buttons in line with the document as it stands, as
    // no signal has come yet.
    bindEvents();
    updateFileLabel();
    updateButtons();
    updateStatus();
}

void AirTab::createActionPane(QWidget* pane) {
    auto* column = new QVBoxLayout(pane);
    column->setContentsMargins(0, 0, 0, 0);
    findBar_ = new FindBar(pane);
    findBar_->setObjectName(QStringLiteral("airFindBar"));
    findBar_->hide();
    column->addWidget(findBar_);
    actionView_ = NewTable(pane, "actionView", actionModel_);
    actionView_->setSelectionMode(QAbstractItemView::SingleSelection);
    FitColumns(actionView_, {6, 12, 3, 7});
    // The title takes the spare width here instead of the last column, which NewTable() had set to
    // stretch.
    actionView_->horizontalHeader()->setStretchLastSection(false);
    actionView_->horizontalHeader()->setSectionResizeMode(AirActionModel::Title,
                                                          QHeaderView::Stretch);
    column->addWidget(actionView_, 1);
    LetShrink(actionView_, 2);
    // updateButtons() and the connections below use these by position: add, duplicate, delete.
    actionButtons_ = {
        NewButton(pane, "addActionButton", QStringLiteral("Add"),
                  QStringLiteral("A new action with the next free number and one element")),
        NewButton(pane, "duplicateActionButton", QStringLiteral("Duplicate"),
                  QStringLiteral("A copy of the action, with the next free number")),
        NewButton(pane, "deleteActionButton", QStringLiteral("Delete"))};
    column->addLayout(ButtonRow(QStringLiteral("Action:"), actionButtons_, pane));
    connect(actionButtons_[0], &QAbstractButton::clicked, this, [this] { addAction(); });
    connect(actionButtons_[1], &QAbstractButton::clicked, this, [this] { duplicateAction(); });
    connect(actionButtons_[2], &QAbstractButton::clicked, this, [this] { deleteAction(); });
}

void AirTab::createElementPane(QWidget* pane) {
    auto* column = new QVBoxLayout(pane);
    column->setContentsMargins(0, 0, 0, 0);
    elementView_ = NewTable(pane, "elementView", elementModel_);
    elementView_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // Unlike the other two tables this one selects cells and not whole rows. selectedElements()
    // turns the cells back into rows.
    elementView_->setSelectionBehavior(QAbstractItemView::SelectItems);
    // A view does not own its delegate; the delegate is freed with the view because it is made as
    // its child.
    elementView_->setItemDelegate(new ElementDelegate(elementView_, elementModel_));
    FitColumns(elementView_, {3, 3, 3, 3, 3, 3, 2, 3, 5});
    column->addWidget(elementView_, 1);
    LetShrink(elementView_, 4);
    // Positions count here too: from index 2 on the buttons need a chosen element, and 4 and 5 are
    // Up and Down, which updateButtons() also turns off at the ends of the list.
    elementButtons_ = {
        NewButton(pane, "addElementButton", QStringLiteral("Add"),
                  QStringLiteral("A new element at the end")),
        NewButton(pane, "insertElementButton", QStringLiteral("Insert"),
                  QStringLiteral("A new element before the one chosen (Insert)")),
        NewButton(pane, "duplicateElementButton", QStringLiteral("Duplicate")),
        NewButton(pane, "deleteElementButton", QStringLiteral("Delete"),
                  QStringLiteral("The elements chosen (Delete)")),
        NewButton(pane, "moveElementUpButton", QStringLiteral("Up"), QStringLiteral("Ctrl+Up")),
        NewButton(pane, "moveElementDownButton", QStringLiteral("Down"),
                  QStringLiteral("Ctrl+Down")),
        NewButton(pane, "loopstartButton", QStringLiteral("Loopstart"),
                  QStringLiteral("The loop starts again at this element; again: no Loopstart"))};
    column->addLayout(ButtonRow(QString(), elementButtons_, pane));
    connect(elementButtons_[0], &QAbstractButton::clicked, this, [this] { insertElement(true); });
    connect(elementButtons_[1], &QAbstractButton::clicked, this, [this] { insertElement(false); });
    connect(elementButtons_[2], &QAbstractButton::clicked, this, [this] { duplicateElement(); });
    connect(elementButtons_[3], &QAbstractButton::clicked, this, [this] { deleteElements(); });
    connect(elementButtons_[4], &QAbstractButton::clicked, this, [this] { moveElement(-1); });
    connect(elementButtons_[5], &QAbstractButton::clicked, this, [this] { moveElement(1); });
    connect(elementButtons_[6], &QAbstractButton::clicked, this, [this] { setLoopstartHere(); });
    auto key = [this](const QKeySequence& sequence, std::function<void()> run) {
        auto* shortcut = new QShortcut(sequence, elementView_);
        // The keys work only while the table itself has the focus. An open cell editor is a child
        // with its own focus, so Delete still removes a character there and not the element.
        shortcut->setContext(Qt::WidgetShortcut);
        connect(shortcut, &QShortcut::activated, this, std::move(run));
    };
    key(QKeySequence(Qt::CTRL | Qt::Key_Up), [this] { moveElement(-1); });
    key(QKeySequence(Qt::CTRL | Qt::Key_Down), [this] { moveElement(1); });
    key(QKeySequence(Qt::Key_Delete), [this] { deleteElements(); });
    key(QKeySequence(Qt::Key_Insert), [this] { insertElement(false); });
    // Alt+arrows nudge the element's offset by a pixel, Shift with them by ten, as the SFF
    // tab's nudge moves an axis; anywhere on the tab.
    const struct {
        Qt::Key key;
        int dx, dy;
    } nudges[] = {
        {Qt::Key_Left, -1, 0}, {Qt::Key_Right, 1, 0}, {Qt::Key_Up, 0, -1}, {Qt::Key_Down, 0, 1}};
    for (const auto& n : nudges)
        for (const int step : {1, 10}) {
            const QKeyCombination keys =
                step == 10 ? (Qt::ALT | Qt::SHIFT | n.key) : (Qt::ALT | n.key);
            auto* shortcut = new QShortcut(QKeySequence(keys), this);
            shortcut->setContext(Qt::WidgetWithChildrenShortcut);
            // The direction times the step: Alt+Shift+Left gives -1 * 10 = -10 across and 0 down.
            // The products are captured by value, since the loop variables are gone when the key
            // is pressed.
            const int dx = n.dx * step, dy = n.dy * step;
            connect(shortcut, &QShortcut::activated, this,
                    [this, dx, dy] { moveElementBy(dx, dy); });
        }
}

void AirTab::createBoxPane(QWidget* pane) {
    auto* column = new QVBoxLayout(pane);
    column->setContentsMargins(0, 0, 0, 0);
    boxView_ = NewTable(pane, "boxView", boxModel_);
    // One box at a time, which is what chosenBox() and wantBox_ can express.
    boxView_->setSelectionMode(QAbstractItemView::SingleSelection);
    FitColumns(boxView_, {5, 7, 4, 4, 4, 4});
    column->addWidget(boxView_, 1);
    LetShrink(boxView_, 2);
    boxButtons_ = {NewButton(pane, "addClsn1Button", QStringLiteral("Add Clsn1"),
                             QStringLiteral("A box the element can be hit in")),
                   NewButton(pane, "addClsn2Button", QStringLiteral("Add Clsn2"),
                             QStringLiteral("A box the element hits with")),
                   NewButton(pane, "deleteBoxButton", QStringLiteral("Delete"))};
    column->addLayout(ButtonRow(QStringLiteral("Box:"), boxButtons_, pane));
    connect(boxButtons_[0], &QAbstractButton::clicked, this, [this] { addBox(1); });
    connect(boxButtons_[1], &QAbstractButton::clicked, this, [this] { addBox(2); });
    connect(boxButtons_[2], &QAbstractButton::clicked, this, [this] { deleteBox(); });
}

// Handlers of the views record what the user chose, and handlers of the document put it back. The
// first kind must check restoring_ before touching want_, wantRows_ or wantBox_, or a restore
// would overwrite the choice it is restoring.
void AirTab::bindEvents() {
    connect(fileButtons_[0], &QAbstractButton::clicked, this, &AirTab::newRequested);
    connect(fileButtons_[1], &QAbstractButton::clicked, this, &AirTab::openRequested);
    connect(fileButtons_[2], &QAbstractButton::clicked, this, &AirTab::saveRequested);
    connect(fileButtons_[3], &QAbstractButton::clicked, this, &AirTab::saveAsRequested);
    // The three models share no class that declares refused(), so the signal is connected by its
    // name as text. The compiler does not check this form: a renamed signal or changed argument
    // shows up only at run time.
    for (auto* model : std::initializer_list<QObject*>{actionModel_, elementModel_, boxModel_})
        connect(model, SIGNAL(refused(QString)), this, SIGNAL(refused(QString)));
    connect(actionView_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) {
                if (restoring_) return;
                // The element is cleared with the action, because an element index means nothing
                // in another action.
                want_ = {current.isValid() ? current.row() : -1, -1};
                // The element model must have the new action before its rows are counted below.
                elementModel_->setAction(want_.action);
                // This empties the box table for an action without elements; with elements, the
                // choice made next fills it again.
                boxModel_->setElement(-1, -1);
                if (want_.action >= 0 && elementModel_->rowCount() > 0) {
                    // Choosing the first element runs the element handler below, which sets
                    // want_.element, fills the box table and emits shownPlaceChanged() itself.
                    // Listeners thus hear of a new action twice and should bear that. Group is the
                    // first column that can be edited, so typing works at once.
                    elementView_->setCurrentIndex(elementModel_->index(0, AirElementModel::Group));
                }
                updateStatus();
                updateButtons();
                emit shownPlaceChanged();
            });
    // The element view's selection model is made again by no reset: bound once.
    connect(elementView_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) {
                if (restoring_) return;
                want_.element = current.isValid() ? current.row() : -1;
                // A box is remembered by its list and place in it, which belong to the element
                // just left.
                wantBox_ = {};
                boxModel_->setElement(currentAction(), want_.element);
                updateButtons();
                emit shownPlaceChanged();
            });
    connect(boxView_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) {
                if (restoring_) return;
                // The list and box are kept instead of the row, since the row shifts when an
                // earlier list gains or loses boxes.
                wantBox_ = boxModel_->boxAt(current.isValid() ? current.row() : -1);
                updateButtons();
                emit chosenBoxChanged();
            });
    connect(elementView_->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        // Kept apart from want_, which knows only the current element, so that a selection of
        // several rows also survives a reset.
        if (!restoring_) wantRows_ = selectedElements();
    });
    // A new file forgets the old choice and starts at its first action, or at none when it is
    // empty.
    connect(&document_, &AirDocument::fileReplaced, this, [this] {
        want_ = {};
        wantRows_.clear();
        if (document_.file().ActionCount() > 0) want_.action = 0;
        restoreSelection();
        updateButtons();
    });
    // The choice itself is kept here. A model reset clears the selection models without their
    // change signals, so want_ still holds what was shown before the edit.
    connect(&document_, &AirDocument::fileChanged, this, [this] {
        restoreSelection();
        updateButtons();
    });
    // The rows selected before belong to another place and are dropped first. A place with element
    // -1, as a renumbered action gives, ends at the first element.
    connect(&document_, &AirDocument::stepApplied, this, [this](AirPlace place) {
        wantRows_.clear();
        showPlace(place);
    });
    connect(&document_, &AirDocument::stateChanged, this, [this] {
        updateFileLabel();
        updateButtons();
    });
    connect(findBar_, &FindBar::findNext, this, [this] { findAgain(true); });
    connect(findBar_, &FindBar::findPrevious, this, [this] { findAgain(false); });
    connect(findBar_, &FindBar::closed, this, [this] { actionView_->setFocus(); });
}

void AirTab::setSpriteLookup(SpriteLookup lookup, const QString& source) {
    // Read before the lookup is moved into the model, after which its state here is no longer
    // known.
    hasLookup_ = static_cast<bool>(lookup);
    spriteSource_ = source;
    elementModel_->setSpriteLookup(std::move(lookup));
    sourceLabel_->setText(source.isEmpty() ? QString()
                                           : QStringLiteral("Sprites from %1").arg(source));
    updateStatus();
}

void AirTab::spritesChanged() {
    // For when the sprites have changed behind the same lookup: the cells are asked for their
    // colours and tips again without a reset, so the selection stays.
    const int rows = elementModel_->rowCount();
    if (rows > 0)
        emit elementModel_->dataChanged(
            elementModel_->index(0, 0),
            elementModel_->index(rows - 1, AirElementModel::ColumnCount - 1));
    updateStatus();
}

void AirTab::updateFileLabel() {
    if (!document_.isOpen()) {
        fileLabel_->setText(QStringLiteral("No AIR file is open."));
        return;
    }
    QString name = document_.displayName();
    if (document_.isModified()) name += QStringLiteral(" (changed)");
    fileLabel_->setText(name);
    // The label may be cut short, so the tip gives the whole path.
    fileLabel_->setToolTip(FromBytes(document_.filePath()));
}

void AirTab::updateStatus() {
    const int action = currentAction();
    // Without a lookup nothing can be called missing, and the line gives its room back to the
    // lists.
    if (action < 0 || !hasLookup_) {
        statusLabel_->clear();
        statusLabel_->hide();
        return;
    }
    QStringList missing;
    // Goes through all elements of the action, not just the visible rows. If row 3 wants the
    // absent sprite 200,3, the text gains "200,3 (element 4)".
    for (int row = 0; row < elementModel_->rowCount(); ++row)
        if (elementModel_->lacksSprite(row)) {
            const QString pair =
                elementModel_->index(row, AirElementModel::Group).data().toString() +
                QLatin1Char(',') +
                elementModel_->index(row, AirElementModel::Image).data().toString();
            missing << QStringLiteral("%1 (element %2)").arg(pair).arg(row + 1);
        }
    statusLabel_->setVisible(!missing.isEmpty());
    if (missing.isEmpty()) {
        statusLabel_->clear();
        return;
    }
    // Both texts go in with one arg() call, so a percent sign with a digit in the source's name is
    // not mistaken for a place to fill.
    statusLabel_->setText(
        QStringLiteral("Not in %1: %2").arg(spriteSource_, missing.join(QStringLiteral(", "))));
}

void AirTab::updateButtons() {
    const bool open = document_.isOpen();
    const bool action = currentAction() >= 0;
    const bool element = action && currentElement() >= 0;
    const int count = elementModel_->rowCount();
    // New and Open, at 0 and 1, need no open file and are left enabled.
    for (int i = 2; i < fileButtons_.size(); ++i) fileButtons_[i]->setEnabled(open);
    actionButtons_[0]->setEnabled(open);
    actionButtons_[1]->setEnabled(action);
    actionButtons_[2]->setEnabled(action);
    // Add and Insert need only an action, so one that has lost its last element can get a new one.
    elementButtons_[0]->setEnabled(action);
    elementButtons_[1]->setEnabled(action);
    for (int i = 2; i < elementButtons_.size(); ++i) elementButtons_[i]->setEnabled(element);
    if (element) {
        // This follows the loop that enabled both, and narrows it: with 5 elements, element 0 has
        // no Up and element 4 has no Down.
        elementButtons_[4]->setEnabled(currentElement() > 0);
        elementButtons_[5]->setEnabled(currentElement() < count - 1);
    }
    boxButtons_[0]->setEnabled(element);
    boxButtons_[1]->setEnabled(element);
    boxButtons_[2]->setEnabled(element && boxView_->currentIndex().isValid());
    actionView_->setEnabled(open);
    elementView_->setEnabled(open);
    boxView_->setEnabled(open);
}

// Asked of the element model and not of the action table, whose current row is lost in a reset
// until restoreSelection() sets it again.
int AirTab::currentAction() const { return elementModel_->action(); }

int AirTab::currentElement() const {
    // Right after a reset, the view has no current cell and this gives -1 until the selection is
    // restored.
    const QModelIndex current = elementView_->currentIndex();
    return current.isValid() ? current.row() : -1;
}

QList<int> AirTab::selectedElements() const {
    QList<int> rows;
    // Several cells of one row are selected separately, so a row already found is left out. The
    // sorted result does not depend on the order of clicking.
    for (const QModelIndex& index : elementView_->selectionModel()->selectedIndexes())
        if (!rows.contains(index.row())) rows << index.row();
    std::sort(rows.begin(), rows.end());
    return rows;
}

AirPlace AirTab::shownPlace() const { return {currentAction(), currentElement()}; }

void AirTab::showPlace(AirPlace place) {
    want_ = place;
    restoreSelection();
}

// Works from the top table down, as each table's rows depend on the choice above it. It is called
// after resets and for jumps to a place, and ends by telling listeners once, whatever happened to
// the views in between.
void AirTab::restoreSelection() {
    const int actions = actionModel_->rowCount();
    AirPlace place = want_;
    // When the last of 5 actions was deleted, index 4 becomes 3. With no actions at all it becomes
    // -1 and takes the branch below that empties everything.
    if (place.action >= actions) place.action = actions - 1;
    restoring_ = true;
    if (place.action < 0) {
        actionView_->selectionModel()->clearCurrentIndex();
        actionView_->clearSelection();
        elementModel_->setAction(-1);
        boxModel_->setElement(-1, -1);
        // Lowered before the signal goes out, so a choice that a listener makes in reply is
        // recorded as usual.
        restoring_ = false;
        updateStatus();
        emit shownPlaceChanged();
        return;
    }
    const QModelIndex actionIndex = actionModel_->index(place.action, AirActionModel::Number);
    actionView_->selectionModel()->setCurrentIndex(
        actionIndex, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    actionView_->scrollTo(actionIndex);
    // Setting the action resets the element table and loses its current cell, so it is done only
    // for a different action.
    if (elementModel_->action() != place.action) elementModel_->setAction(place.action);
    const int elements = elementModel_->rowCount();
    if (place.element >= elements) place.element = elements - 1;
    // A place without an element means the first one when there is one. In an action without
    // elements it stays -1.
    if (place.element < 0 && elements > 0) place.element = 0;
    // The user's column is kept while there is a current cell: in X, which is 3, it stays 3.
    // Without one the column is -1 and becomes Group.
    const int column = std::max(elementView_->currentIndex().column(), int{AirElementModel::Group});
    if (place.element >= 0) {
        const QModelIndex elementIndex = elementModel_->index(place.element, column);
        // The current cell comes first because ClearAndSelect drops every other selection; the
        // remaining rows are then added to it.
        elementView_->selectionModel()->setCurrentIndex(elementIndex,
                                                        QItemSelectionModel::ClearAndSelect);
        // Each select() fires selectionChanged, whose handler would assign wantRows_ while this
        // loop walks it. restoring_ prevents that. Rows past the end are passed over.
        for (int row : wantRows_)
            if (row < elements && row != place.element)
                elementView_->selectionModel()->select(elementModel_->index(row, column),
                                                       QItemSelectionModel::Select);
        elementView_->scrollTo(elementIndex);
    }
    // This resets the box table, so the box row can only be chosen after it.
    boxModel_->setElement(place.action, place.element);
    selectBoxRow();
    // The adjusted place becomes the wanted one, so the next change starts from what is really
    // shown.
    want_ = place;
    restoring_ = false;
    updateStatus();
    emit shownPlaceChanged();
}

AirBoxModel::BoxAt AirTab::chosenBox() const {
    // With no current row, boxAt(-1) gives list -1 and box -1, which means no box.
    return boxModel_->boxAt(boxView_->currentIndex().isValid() ? boxView_->currentIndex().row()
                                                               : -1);
}

void AirTab::chooseBox(int list, int box) {
    wantBox_ = {list, box};
    // The earlier value is put back instead of false, so a call made during a restore does not end
    // that restore's protection.
    const bool was = restoring_;
    restoring_ = true;
    selectBoxRow();
    restoring_ = was;
    updateButtons();
    // The handler of the box view was kept silent, so the signal is sent here.
    emit chosenBoxChanged();
}

// Callers must have restoring_ set; otherwise the handler would replace wantBox_ with whatever is
// current on the way. A wanted box that is not in the table, including the default of -1, -1,
// leaves no row chosen.
void AirTab::selectBoxRow() {
    for (int row = 0; row < boxModel_->rowCount(); ++row) {
        const AirBoxModel::BoxAt at = boxModel_->boxAt(row);
        if (at.list == wantBox_.list && at.box == wantBox_.box) {
            boxView_->selectionModel()->setCurrentIndex(boxModel_->index(row, AirBoxModel::X1),
                                                        QItemSelectionModel::ClearAndSelect);
            return;
        }
    }
    boxView_->selectionModel()->clearCurrentIndex();
    boxView_->clearSelection();
}

void AirTab::openFind() { findBar_->open(); }

void AirTab::findAgain(bool forward) {
    const QString wanted = findBar_->text().trimmed();
    const int count = actionModel_->rowCount();
    if (wanted.isEmpty() || count == 0) return;
    bool isNumber = false;
    // Text that reads as a whole number is compared with action numbers only, so "20" finds action
    // 20 but neither action 200 nor a title containing 20.
    const int number = wanted.toInt(&isNumber);
    const int start = std::max(currentAction(), 0);
    // The search begins beside the shown action and goes round once. At step == count it is back
    // at the start, so a single match that is already shown is still found.
    for (int step = 1; step <= count; ++step) {
        // The remainder of a negative number is negative in C++, hence the added count. Going back
        // from row 0 of 5: -1 % 5 = -1, then -1 + 5 = 4, the last row.
        const int row = ((forward ? start + step : start - step) % count + count) % count;
        const bool found =
            isNumber ? document_.file().ActionNumber(static_cast<std::size_t>(row)) == number
                     : actionModel_->index(row, AirActionModel::Title)
                           .data()
                           .toString()
                           .contains(wanted, Qt::CaseInsensitive);
        if (found) {
            findBar_->showNotFound(false);
            // Selected rows of the action being left must not be applied to the one found.
            wantRows_.clear();
            showPlace({row, 0});
            return;
        }
    }
    findBar_->showNotFound(true);
}
