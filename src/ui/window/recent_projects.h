#pragma once
// "Open &Recent": the last projects opened or saved, newest first, kept in "Velmora.ini"
// under [Recent] as File1 to File10 (the paths' own bytes). Another window may have
// written the list since this one read it, so what is written is the file's list of that
// moment with this run's changes made to it again, in their order.

#include <QObject>
#include <string>
#include <utility>
#include <vector>

#include "platform/profile_file.h"

class ProjectDocument;
class QAction;
class QMenu;

class RecentProjects : public QObject {
    Q_OBJECT
public:
    static constexpr int kMost = 10;

    explicit RecentProjects(QObject* parent = nullptr);

    // The list as the settings file holds it.
    void load(const ProfileFile& file);
    // What to write to the settings file as it is now: the list of the file with this
    // run's changes, File1 to File10 (keys past the list's end removed).
    std::vector<ProfileEntry> entriesFor(const ProfileFile& file) const;

    // A project opened or saved comes first; the list keeps kMost.
    void add(const std::string& path);
    // Adds every project the document opens or saves.
    void follow(const ProjectDocument& document);
    // A project that no longer exists leaves the list.
    void remove(const std::string& path);
    // "&Clear Menu".
    void clear();
    const std::vector<std::string>& paths() const { return paths_; }

    // Keeps menu filled: one line a project (its file name, the folder as tool tip), then
    // "&Clear Menu"; the menu is disabled while the list is empty.
    void showIn(QMenu* menu);

signals:
    void changed();
    // The user chose path from the menu.
    void chosen(const std::string& path);

private:
    enum class Change { Add, Remove, Clear };
    static void apply(std::vector<std::string>* paths, Change change, const std::string& path);
    void change(Change change, const std::string& path);
    void fillMenu();

    std::vector<std::string> paths_;
    // This run's changes, in order.
    std::vector<std::pair<Change, std::string>> changes_;
    QMenu* menu_ = nullptr;
    std::vector<QAction*> lines_;
};
