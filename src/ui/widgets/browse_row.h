#pragma once
// A text field with a small "..." button beside it, for choosing a file or folder.

#include <QHBoxLayout>
#include <QLineEdit>
#include <QToolButton>

// Creates the field and its button inside parent and returns the row's layout. A tool
// button keeps to the width of its caption, where a push button would take a wide minimum.
inline QHBoxLayout* MakeBrowseRow(QWidget* parent, QLineEdit** edit, QToolButton** button) {
    *edit = new QLineEdit(parent);
    *button = new QToolButton(parent);
    (*button)->setText(QStringLiteral("..."));
    (*button)->setFocusPolicy(Qt::StrongFocus);
    auto* row = new QHBoxLayout;
    row->setSpacing(2);
    row->addWidget(*edit, 1);
    row->addWidget(*button, 0);
    return row;
}
