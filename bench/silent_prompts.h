#pragma once
// Prompts that answer nothing, for the benchmarks (they never ask), with a file that every
// file dialog answers.

#include "ui/prompts/prompts.h"

class SilentPrompts : public Prompts {
public:
    void Information(const QString&) override {}
    Answer Question(const QString&) override { return Answer::No; }
    Answer QuestionYesNo(const QString&) override { return Answer::No; }
    void Error(const QString&) override {}
    QString RunFileDialog(const FileDialogSetup&, const QString&) override { return file; }
    QString file;
};
