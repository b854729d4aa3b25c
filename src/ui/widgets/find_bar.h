#pragma once
// A small find bar above a record list: a text field, a word when nothing matches, and a
// button that closes it. Enter looks for the next match and Shift+Enter for the previous
// one; Escape closes the bar. The list side decides what matches (RecordEditor).

#include <QWidget>

class QLabel;
class QLineEdit;
class QToolButton;

class FindBar : public QWidget {
    Q_OBJECT
public:
    explicit FindBar(QWidget* parent = nullptr);

    // Shows the bar with its text selected and the keyboard focus in it.
    void open();
    void close();
    QString text() const;
    // "Not found" in the bar, or nothing.
    void showNotFound(bool notFound);

signals:
    void findNext();
    void findPrevious();
    // The bar was closed by the user (Escape or its button).
    void closed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLineEdit* edit_;
    QLabel* status_;
    QToolButton* closeButton_;
};
