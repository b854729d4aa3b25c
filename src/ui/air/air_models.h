#pragma once
// The AIR tab's three lists over the AIR document: the actions, the elements of one action
// and the boxes one element gets. Each reads the file as it stands, only the rows shown,
// and is reset when the file changes; typed values go back as edits of the document.

#include <QAbstractTableModel>
#include <QSet>
#include <QString>
#include <functional>

class AirDocument;
struct AirAction;

// Which sprites exist (by group and image): the project's, or a sprite file's.
using SpriteLookup = std::function<bool(int32_t group, int32_t image)>;

class AirActionModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { Number, Title, Elements, Looptime, ColumnCount };
    explicit AirActionModel(AirDocument& document, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    // The number column renumbers the action (a number no other action has).
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;

signals:
    // A typed value was refused: why, for the message box.
    void refused(const QString& message);

private:
    AirDocument& document_;
};

class AirElementModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { Index, Group, Image, X, Y, Time, Flip, Blend, Boxes, ColumnCount };
    explicit AirElementModel(AirDocument& document, QObject* parent = nullptr);

    // The action shown (-1: none).
    void setAction(int action);
    int action() const { return action_; }
    void setSpriteLookup(SpriteLookup lookup);
    // Whether the sprite of element row is missing from the sprites looked up in.
    bool lacksSprite(int row) const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    // The same value typed into column for every row of rows: one step. false (nothing
    // changed) when the value is refused.
    bool setColumn(const QList<int>& rows, int column, const QString& text);

    // "Change Group", "Change Time", ... for a column.
    static QString stepName(int column);

signals:
    void refused(const QString& message);

private:
    // The value as the file takes it for column (numbers: strict integers; flip and blend:
    // no comma, semicolon or line break); false with *why.
    bool accepted(int column, const QString& text, int32_t* number, std::string* bytes,
                  QString* why) const;
    void write(int row, int column, int32_t number, const std::string& bytes);

    AirDocument& document_;
    int action_ = -1;
    SpriteLookup hasSprite_;
};

class AirBoxModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { Kind, Scope, X1, Y1, X2, Y2, ColumnCount };
    explicit AirBoxModel(AirDocument& document, QObject* parent = nullptr);

    // The element whose boxes are shown (-1: none).
    void setElement(int action, int element);
    int action() const { return action_; }
    int element() const { return element_; }
    // The list index in the action and the box index in it of row.
    struct BoxAt {
        int list = -1, box = -1;
    };
    BoxAt boxAt(int row) const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;

signals:
    void refused(const QString& message);

private:
    AirDocument& document_;
    int action_ = -1, element_ = -1;
};
