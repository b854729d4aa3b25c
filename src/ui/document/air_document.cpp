#include "ui/document/air_document.h"

#include <utility>

#include "air/air_io.h"
#include "platform/path_split.h"
#include "ui/widgets/text_codec.h"

// One edit of the file: made before the step is pushed, so the first redo has nothing to do;
// Undo puts the old lines back and gives the edit that redoes it, and the reverse.
class AirDocument::EditStep : public QUndoCommand {
public:
    EditStep(AirDocument& document, const QString& text, AirPlace place, AirFile::Edit edit)
        : QUndoCommand(text), document_(document), place_(place), edit_(std::move(edit)) {}

    void undo() override { apply(); }
    void redo() override {
        if (first_) {
            first_ = false;
            return;
        }
        apply();
    }

private:
    void apply() {
        edit_ = document_.file_->Undo(edit_);
        emit document_.fileChanged();
        // Inside a macro the last child's place is shown: the whole step's.
        emit document_.stepApplied(place_);
    }

    AirDocument& document_;
    AirPlace place_;
    AirFile::Edit edit_;
    bool first_ = true;
};

AirDocument::AirDocument(QObject* parent) : QObject(parent), file_(std::make_unique<AirFile>()) {
    connect(&history_, &QUndoStack::cleanChanged, this, [this] { emit stateChanged(); });
}

AirDocument::~AirDocument() = default;

QString AirDocument::displayName() const {
    if (filePath_.empty()) return QStringLiteral("new AIR file");
    return FromBytes(std::string(SystemFileNamePart(filePath_)));
}

void AirDocument::replaceFile(std::unique_ptr<AirFile> file, std::string path, bool open) {
    // The history's steps refer to the old file: they go before it does.
    history_.clear();
    file_ = std::move(file);
    filePath_ = std::move(path);
    open_ = open;
    emit fileReplaced();
    emit stateChanged();
}

void AirDocument::newFile() { replaceFile(std::make_unique<AirFile>(), std::string(), true); }

bool AirDocument::openFile(const std::string& path, std::string* reason) {
    auto read = std::make_unique<AirFile>();
    if (!ReadAirFile(path, read.get(), reason)) return false;
    replaceFile(std::move(read), path, true);
    return true;
}

void AirDocument::closeFile() { replaceFile(std::make_unique<AirFile>(), std::string(), false); }

bool AirDocument::saveFile(const std::string& path, std::string* reason) {
    if (!WriteAirFile(path, *file_, reason)) return false;
    filePath_ = path;
    history_.setClean();
    emit stateChanged();
    return true;
}

void AirDocument::edit(const QString& text, AirPlace place,
                       const std::function<AirFile::Edit(AirFile&)>& change) {
    AirFile::Edit made = change(*file_);
    emit fileChanged();
    history_.push(new EditStep(*this, text, place, std::move(made)));
}

void AirDocument::beginMacro(const QString& text) { history_.beginMacro(text); }

void AirDocument::endMacro() { history_.endMacro(); }

void AirDocument::undo() { history_.undo(); }

void AirDocument::redo() { history_.redo(); }
