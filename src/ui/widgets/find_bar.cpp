/*
 * Turns keys pressed in the text field into signals and searches nothing itself. An event filter
 * on the field sees Enter and Escape first, and the signals carry no text, so a receiver reads
 * text() and reports a failed search through showNotFound(). That message stays until the user
 * edits the text, the bar closes or showNotFound(false) is called.
 */
#include "ui/widgets/find_bar.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <QToolButton>

#include "ui/widgets/object_names.h"

FindBar::FindBar(QWidget* parent)
    : QWidget(parent),
      edit_(new QLineEdit(this)),
      status_(new QLabel(this)),
      closeButton_(new QToolButton(this)) {
    edit_->setPlaceholderText(tr("Find"));
    edit_->setToolTip(
        tr("Part of a line, or \"group,number\"; Enter or F3: next, Shift+F3: "
           "previous"));
    edit_->setClearButtonEnabled(true);
    closeButton_->setIcon(style()->standardIcon(QStyle::SP_TitleBarCloseButton));
    closeButton_->setToolTip(tr("Close the find bar (Escape)"));
    closeButton_->setAutoRaise(true);
    // A click on the button leaves the keyboard focus where it was.
    closeButton_->setFocusPolicy(Qt::NoFocus);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(2);
    row->addWidget(edit_, 1);
    row->addWidget(status_);
    row->addWidget(closeButton_);
    NameParts({{edit_, "findEdit"}, {status_, "findStatus"}, {closeButton_, "findCloseButton"}});
    edit_->installEventFilter(this);
    connect(edit_, &QLineEdit::textEdited, this, [this] { showNotFound(false); });
    connect(closeButton_, &QToolButton::clicked, this, [this] {
        close();
        emit closed();
    });
    // An explicit hide() keeps the bar hidden when its parent is shown, until open().
    hide();
}

void FindBar::open() {
    show();
    edit_->setFocus(Qt::ShortcutFocusReason);
    edit_->selectAll();
}

// Emits no closed(): the button and Escape do that themselves after calling this, so a close from
// code stays silent. It hides QWidget::close(), which is not virtual.
void FindBar::close() {
    showNotFound(false);
    hide();
}

QString FindBar::text() const { return edit_->text(); }

void FindBar::showNotFound(bool notFound) {
    status_->setText(notFound ? tr("Not found") : QString());
}

bool FindBar::eventFilter(QObject* watched, QEvent* event) {
    if (watched == edit_ && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        switch (key->key()) {
            case Qt::Key_Return:
            case Qt::Key_Enter:
                // Testing the Shift bit alone lets keypad Enter, which also carries
                // KeypadModifier, work the same.
                if (key->modifiers() & Qt::ShiftModifier)
                    emit findPrevious();
                else
                    emit findNext();
                // Ends the key press here, so neither the field nor a dialog around it acts on
                // Enter as well.
                return true;
            case Qt::Key_Escape:
                close();
                emit closed();
                return true;
            default:
                break;
        }
    }
    return QWidget::eventFilter(watched, event);
}
