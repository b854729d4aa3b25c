#pragma once
// The prompts a person answers: Qt message boxes and file dialogs.

#include <QStringList>

#include "ui/prompts/prompts.h"

class QWidget;

class QtPrompts : public Prompts {
public:
    // parent owns the question box; the information box is centred on the screen.
    explicit QtPrompts(QWidget* parent = nullptr) : parent_(parent) {}
    void SetParent(QWidget* parent) { parent_ = parent; }

    void Information(const QString& text) override;
    Answer Question(const QString& text) override;
    Answer QuestionYesNo(const QString& text) override;
    void Error(const QString& text) override;
    QString RunFileDialog(const FileDialogSetup& setup, const QString& initialName) override;

    // "desc|pattern;pattern|desc|pattern" as Qt name filters: "desc (pattern pattern)",
    // the patterns made to work on Linux: "*.*" lists every file, letters match either
    // case, and "tool.exe" also lists "tool".
    static QStringList NameFilters(const QString& filter);

private:
    QWidget* parent_;
};
