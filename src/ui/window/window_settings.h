#pragma once
// Preferences kept in "Velmora.ini" in the folder the program was started from: read once
// before the main window first comes up (with the splash shown meanwhile when it is asked
// for), written when the window is allowed to close.

#include <QObject>
#include <QSize>
#include <memory>
#include <string>

class AirCommands;
class Preferences;
class ProjectTab;
class QMainWindow;
class RecentProjects;
class SplashScreen;

class WindowSettings : public QObject {
    Q_OBJECT
public:
    WindowSettings(QMainWindow& window, ProjectTab& projectTab, Preferences& preferences,
                   RecentProjects& recent, std::string startupFolder);
    ~WindowSettings() override;

    // Where "Velmora.ini" lies: the startup folder, a separator, the name.
    std::string path() const { return startupFolder_ + "/Velmora.ini"; }
    // Reads the settings into the window and the Options tab and commits the Project tab;
    // with the splash asked for, shows it and keeps the whole thread at least 1500 ms.
    void load();
    // The sprite-file maker that comes with the editor, whose path a settings file without
    // a tool path gives the field (a first start, or a file from before the maker); by
    // default looked for beside the program. Set before load().
    void setBundledSpriteMaker(std::string path) {
        bundledMaker_ = std::move(path), bundledSet_ = true;
    }
    // Which AIR file goes with which project: read and written with the rest.
    void setAirCommands(AirCommands* air) { air_ = air; }
    // Writes the window's size, the Options tab and the recent projects. A file that cannot be
    // written is no reason to keep the program open: nothing is reported.
    void store();

    SplashScreen* splash() const { return splash_.get(); }

signals:
    // The start-up wait is over: the splash may go at its next tick.
    void startUpWaitOver();

private:
    // A window size from the settings made usable: no smaller than the layout needs, no
    // larger than the screen's available area (the layout's minimum wins on a tiny screen).
    QSize fitToScreen(QSize wanted) const;

    QMainWindow& window_;
    ProjectTab& projectTab_;
    Preferences& preferences_;
    RecentProjects& recent_;
    std::string startupFolder_;
    std::string bundledMaker_;
    bool bundledSet_ = false;
    std::unique_ptr<SplashScreen> splash_;
    AirCommands* air_ = nullptr;
};
