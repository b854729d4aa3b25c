#pragma once
// The AIR file being edited beside the project: its text, the file it was opened from or
// saved to, and its own history. Nothing else changes the file; the AIR tab's models follow
// the signals below. The project's history never holds an AIR edit, nor this one a project's.

#include <QObject>
#include <QString>
#include <QUndoStack>
#include <functional>
#include <memory>
#include <string>

#include "air/air_file.h"

// Where an edit happened: the action and element the tab shows again after Undo or Redo.
struct AirPlace {
    int action = -1;
    int element = -1;
};

class AirDocument : public QObject {
    Q_OBJECT
public:
    explicit AirDocument(QObject* parent = nullptr);
    ~AirDocument() override;

    // Whether a file is open (a new one counts); the tab and the commands are idle without.
    bool isOpen() const { return open_; }
    const AirFile& file() const { return *file_; }
    // The file last opened or saved; empty for a new file never saved.
    const std::string& filePath() const { return filePath_; }
    // "kfm.air", or "new AIR file" for one never saved.
    QString displayName() const;
    QUndoStack* history() { return &history_; }
    // Changes not yet saved: the history away from where the file was opened or saved.
    bool isModified() const { return open_ && !history_.isClean(); }

    // --- The whole file. None of these is a step; each clears the history.

    // An empty file ("new AIR file") with no path.
    void newFile();
    // Reads path; false with the reason and the open file left as it was.
    bool openFile(const std::string& path, std::string* reason);
    // No file open.
    void closeFile();
    // Writes the text to path through a temporary file renamed over it; path is then the
    // file's and the history is clean. false with the reason, nothing changed.
    bool saveFile(const std::string& path, std::string* reason);

    // --- Edits. Each is a step named text ("Change Time"), or part of the macro open.
    // change makes one edit of the file; place is where it happened (shown again after Undo
    // and Redo).
    void edit(const QString& text, AirPlace place,
              const std::function<AirFile::Edit(AirFile&)>& change);
    // Several edits as one step (one column typed into several rows).
    void beginMacro(const QString& text);
    void endMacro();

    void undo();
    void redo();

signals:
    // A file was opened, made new or closed: everything shown is read again.
    void fileReplaced();
    // The text changed by an edit, Undo or Redo: the actions are read again.
    void fileChanged();
    // After Undo or Redo: the place to show.
    void stepApplied(AirPlace place);
    // Unsaved changes came or went, or the name changed.
    void stateChanged();

private:
    class EditStep;
    void replaceFile(std::unique_ptr<AirFile> file, std::string path, bool open);

    std::unique_ptr<AirFile> file_;
    std::string filePath_;
    bool open_ = false;
    QUndoStack history_;
};
