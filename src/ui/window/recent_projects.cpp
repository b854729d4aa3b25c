/*
 * Keeps the list of recent projects and mirrors it in a menu. Edits go through change(), which
 * logs them in changes_, applies them to paths_ and emits changed(); the constructor ties that
 * signal to fillMenu(). load() and entriesFor() each start from a file's list and replay the log
 * through the same apply(), so the list shown and the list written follow one set of rules.
 * Choosing a line emits chosen() and leaves the order alone; the project moves to the front when
 * follow() hears that the document opened or saved it.
 */
#include "ui/window/recent_projects.h"

#include <QAction>
#include <QMenu>
#include <algorithm>

#include "platform/path_split.h"
#include "ui/document/project_document.h"
#include "ui/widgets/text_codec.h"

namespace {

std::string Key(int i) { return "File" + std::to_string(i); }

// Skipped paths leave no gap, and the first of two equal paths keeps its place: File1=a, File2=a,
// File3=b gives {a, b}.
std::vector<std::string> ReadList(const ProfileFile& file) {
    std::vector<std::string> paths;
    for (int i = 1; i <= RecentProjects::kMost; ++i) {
        std::string path = file.ReadString("Recent", Key(i), "");
        if (StorableProfilePath(path) && std::find(paths.begin(), paths.end(), path) == paths.end())
            paths.push_back(std::move(path));
    }
    return paths;
}

}  // namespace

RecentProjects::RecentProjects(QObject* parent) : QObject(parent) {
    connect(this, &RecentProjects::changed, this, [this] { fillMenu(); });
}

void RecentProjects::load(const ProfileFile& file) {
    paths_ = ReadList(file);
    // Edits made before the file was read are put on top of its list instead of being lost.
    for (const auto& [c, path] : changes_) apply(&paths_, c, path);
    emit changed();
}

// Leaves paths_ and the log as they are, so a later call replays the same changes on whatever the
// file holds by then.
std::vector<ProfileEntry> RecentProjects::entriesFor(const ProfileFile& file) const {
    std::vector<std::string> paths = ReadList(file);
    for (const auto& [c, path] : changes_) apply(&paths, c, path);
    std::vector<ProfileEntry> entries;
    // Runs over all kMost keys, not just the paths there are: with 3 paths, File4 to File10 become
    // removal entries, so a list that shrank leaves no old lines behind.
    for (int i = 1; i <= kMost; ++i) {
        const auto at = static_cast<std::size_t>(i - 1);
        if (at < paths.size())
            entries.push_back({"Recent", Key(i), paths[at]});
        else
            entries.push_back({"Recent", Key(i), "", true});
    }
    return entries;
}

void RecentProjects::apply(std::vector<std::string>* paths, Change change,
                           const std::string& path) {
    if (change == Change::Clear) {
        paths->clear();
        return;
    }
    // Erasing first makes adding a known path a move to the front: {a, b, c} with c added becomes
    // {c, a, b}. Removing a path that is not listed changes nothing.
    paths->erase(std::remove(paths->begin(), paths->end(), path), paths->end());
    if (change == Change::Add) {
        paths->insert(paths->begin(), path);
        // An eleventh path pushes out the last, which is the oldest.
        if (paths->size() > static_cast<std::size_t>(kMost)) paths->resize(kMost);
    }
}

// The signal comes last, so whoever listens sees the finished list. Clear carries an empty path
// that apply() does not read, hence it is logged without the test.
void RecentProjects::change(Change c, const std::string& path) {
    // A path the file could not keep is listed for this run only.
    if (c == Change::Clear || StorableProfilePath(path)) changes_.emplace_back(c, path);
    apply(&paths_, c, path);
    emit changed();
}

void RecentProjects::add(const std::string& path) { change(Change::Add, path); }

void RecentProjects::follow(const ProjectDocument& document) {
    // d is the sender, so it is alive whenever the lambda runs; with this as context, the
    // connection ends when either object goes.
    const ProjectDocument* d = &document;
    connect(d, &ProjectDocument::projectReplaced, this,
            [this, d](ProjectDocument::Replacement how) {
                if (how == ProjectDocument::Replacement::Opened && !d->filePath().empty())
                    add(d->filePath());
            });
    connect(d, &ProjectDocument::saved, this, [this](const std::string& path) { add(path); });
}

void RecentProjects::remove(const std::string& path) { change(Change::Remove, path); }

void RecentProjects::clear() { change(Change::Clear, {}); }

// To be called once: each call appends kMost lines to lines_, and fillMenu() pairs lines_[i] with
// paths_[i].
void RecentProjects::showIn(QMenu* menu) {
    menu_ = menu;
    menu_->setToolTipsVisible(true);
    // The lines are made once and refilled: a line may be what the user just chose.
    for (int i = 1; i <= kMost; ++i) {
        QAction* action = menu_->addAction(QString());
        action->setObjectName(QStringLiteral("recentProjectAction%1").arg(i));
        connect(action, &QAction::triggered, this, [this, action] {
            // The path is read from the action when it is triggered, since refilling gives the
            // same line another project. It is a copy, so it outlives a refill caused by the slots
            // of chosen().
            const QByteArray path = action->data().toByteArray();
            emit chosen(path.toStdString());
        });
        lines_.push_back(action);
    }
    menu_->addSeparator();
    QAction* clearAction = menu_->addAction(QStringLiteral("&Clear Menu"));
    clearAction->setObjectName(QStringLiteral("clearRecentAction"));
    connect(clearAction, &QAction::triggered, this, [this] { clear(); });
    // A list loaded before this point has not reached the menu, as fillMenu() returns early
    // without one.
    fillMenu();
}

namespace {

// The last `parts` folder names of the path's folder, joined by "/" ("chars/a" for
// "/home/u/chars/a/hero.velmp" and 2); the whole folder when it has fewer.
std::string FolderTail(const std::string& path, int parts) {
    std::size_t end = path.rfind('/');
    if (end == std::string::npos) return std::string();
    std::size_t start = end;
    // Each round steps back one slash. In the example above, end is 15 and start goes to 13, then
    // 7, so the text from 8 is "chars/a". Stopping at 0 keeps start - 1 from wrapping round.
    for (int k = 0; k < parts && start != std::string::npos && start > 0; ++k)
        start = path.rfind('/', start - 1);
    start = start == std::string::npos ? 0 : start + 1;
    return path.substr(start, end - start);
}

}  // namespace

void RecentProjects::fillMenu() {
    if (!menu_) return;
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        QAction* action = lines_[i];
        action->setVisible(i < paths_.size());
        if (i >= paths_.size()) continue;
        const std::string& path = paths_[i];
        const std::string name(SystemFileNamePart(path));
        const std::string folder(SystemFolderPart(path));
        // Projects of one file name are told apart by as much of their folders as it takes.
        std::vector<std::string> sameName;
        // The character before the name must be a slash, so "/a/xhero.velmp" does not count as
        // "hero.velmp". The path finds itself too: a size of 1 means the name is unique and needs
        // no folder.
        for (const std::string& other : paths_)
            if (other.size() >= name.size() &&
                other.compare(other.size() - name.size(), name.size(), name) == 0 &&
                (other.size() == name.size() || other[other.size() - name.size() - 1] == '/'))
                sameName.push_back(other);
        std::string tail;
        // For "/p/x/hero.velmp" and "/q/x/hero.velmp" one folder gives "x" twice, two give "p/x"
        // and "q/x", and the loop ends there. The limit of 64 bounds the search; the last tail
        // then stands.
        for (int parts = 1; sameName.size() > 1 && parts <= 64; ++parts) {
            tail = FolderTail(path, parts);
            int alike = 0;
            for (const std::string& other : sameName) alike += FolderTail(other, parts) == tail;
            if (alike == 1) break;
        }
        QString caption = FromBytes(name);
        if (!tail.empty()) caption += QStringLiteral(" \u2014 ") + FromBytes(tail);
        // Qt takes a single & in a menu text as the mark of a shortcut letter; a doubled one shows
        // as itself.
        caption.replace(QLatin1Char('&'), QStringLiteral("&&"));
        action->setText(caption);
        action->setToolTip(FromBytes(folder));
        action->setData(QByteArray(path.data(), static_cast<qsizetype>(path.size())));
    }
    menu_->menuAction()->setEnabled(!paths_.empty());
}
