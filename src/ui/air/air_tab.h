#pragma once
// The "AIR" tab: the open AIR file's actions, the elements of the action chosen and the boxes
// of the element chosen, each a table over the AIR document that edits in place, with the
// buttons and keys that add, copy, move and remove them. Every change is one step of the AIR
// document's history. The file commands (New, Open, Save) are the window's; the tab's buttons
// ask for them.

#include <QList>
#include <QWidget>

#include "ui/air/air_models.h"
#include "ui/document/air_document.h"

class FindBar;
class QLabel;
class QAbstractButton;
class QTableView;
class QItemSelection;

class AirTab : public QWidget {
    Q_OBJECT
public:
    explicit AirTab(AirDocument& document, QWidget* parent = nullptr);

    // Which sprites exist, and the words for where they come from ("the project", "kfm.sff").
    void setSpriteLookup(SpriteLookup lookup, const QString& source);
    // The lookup's sprites changed (a record added, removed or renumbered).
    void spritesChanged();

    // Shows action and element (either -1 for none) as chosen.
    void showPlace(AirPlace place);
    AirPlace shownPlace() const;

    // The chosen element's offset moved by dx, dy: one step ("Move Element").
    void moveElementBy(int dx, int dy);

    // The box chosen in the box table: its list in the action and its index there ({-1, -1}
    // for none); choosing one selects its row.
    AirBoxModel::BoxAt chosenBox() const;
    void chooseBox(int list, int box);
    // The box's corners set to rect (normalised numbers), each corner keeping the side it was
    // written on: one step ("Move Box" or "Resize Box").
    void setBoxRect(int list, int box, AirRect rect, bool moved);
    // A new box of kind drawn for the chosen element: into the list it takes of that kind (a
    // default one where it is defined), else a list of its own; chosen after.
    void drawBox(uint8_t kind, AirRect rect);
    // The chosen box removed ("Delete Box"); the last of a list takes the list with it.
    void deleteBox();

    // Find in the action list, by number or by a part of the title.
    void openFind();
    void findAgain(bool forward);

    // The pieces, for the window's tests.
    QTableView* actionView() const { return actionView_; }
    QTableView* elementView() const { return elementView_; }
    QTableView* boxView() const { return boxView_; }
    AirElementModel* elementModel() const { return elementModel_; }
    QLabel* statusLabel() const { return statusLabel_; }
    QLabel* fileLabel() const { return fileLabel_; }

signals:
    void newRequested();
    void openRequested();
    void saveRequested();
    void saveAsRequested();
    void spritesFromSffRequested();
    // A typed value or an action was refused: the words for the message box.
    void refused(const QString& message);
    // Another element is chosen, or the one chosen changed.
    void shownPlaceChanged();
    // Another box is chosen in the box table.
    void chosenBoxChanged();

private:
    void createActionPane(QWidget* pane);
    void createElementPane(QWidget* pane);
    void createBoxPane(QWidget* pane);
    void bindEvents();
    void updateFileLabel();
    void updateStatus();
    void updateButtons();
    // The selection restored after the file changed: the place asked for, else as before.
    void restoreSelection();
    // The box table's row of the box wanted chosen, none when it has no row.
    void selectBoxRow();

    int currentAction() const;
    int currentElement() const;
    QList<int> selectedElements() const;
    // The edits behind the buttons; each keeps the place it leaves chosen.
    void addAction();
    void duplicateAction();
    void deleteAction();
    void insertElement(bool atEnd);
    void duplicateElement();
    void deleteElements();
    void moveElement(int by);
    void setLoopstartHere();
    void addBox(uint8_t kind);
    // A box of kind with rect into list (-1: a new list of the chosen element's own).
    void addBoxTo(uint8_t kind, int list, AirRect rect, const QString& text);
    void edit(const QString& text, AirPlace leaves,
              const std::function<AirFile::Edit(AirFile&)>& change);

    AirDocument& document_;
    AirActionModel* actionModel_;
    AirElementModel* elementModel_;
    AirBoxModel* boxModel_;
    QLabel* fileLabel_ = nullptr;
    QLabel* sourceLabel_ = nullptr;
    QLabel* statusLabel_ = nullptr;
    FindBar* findBar_ = nullptr;
    QTableView* actionView_ = nullptr;
    QTableView* elementView_ = nullptr;
    QTableView* boxView_ = nullptr;
    QList<QAbstractButton*> fileButtons_, actionButtons_, elementButtons_, boxButtons_;
    QString spriteSource_;
    bool hasLookup_ = false;
    // Where the next reset of the models puts the selection; kept as the user selects.
    AirPlace want_;
    AirBoxModel::BoxAt wantBox_;
    QList<int> wantRows_;
    bool restoring_ = false;
};
