// "Open &Recent": the list's order and length, choosing from it, a project gone missing,
// "&Clear Menu", and the [Recent] section of "Velmora.ini".

#include <QAction>
#include <QMenu>
#include <cstring>

#include "model/velmora_data.h"
#include "ui/ui_test_support.h"
#include "ui/window/main_window.h"
#include "ui/window/project_commands.h"
#include "ui/window/recent_projects.h"

namespace {

using Answer = Prompts::Answer;

// A project file holding `sprites` sprites named after the file.
std::string WriteProject(const std::string& path, int sprites = 0) {
    Velmora_Data d;
    SpriteRecord r;
    std::memset(&r, 0, sizeof r);
    for (int i = 0; i < sprites; ++i) {
        r.image = static_cast<int16_t>(i);
        r.removeLast = 223;
        EXPECT_EQ(d.AddSprite(&r, "s.png"), 1);
    }
    EXPECT_EQ(d.WriteProject(path.c_str()), 1);
    return path;
}

class RecentProjectsTest : public MainWindowTest {
protected:
    QMenu* Menu() { return Child<QMenu>(form.get(), "openRecentMenu"); }
    // The visible lines of the menu: their texts and tool tips.
    QStringList Lines() {
        QStringList lines;
        for (QAction* a : Menu()->actions())
            if (a->isVisible() && !a->isSeparator() && a->objectName().startsWith("recent"))
                lines << a->text() + " | " + a->toolTip();
        return lines;
    }
    void Choose(int line) {
        Child<QAction>(form.get(), ("recentProjectAction" + std::to_string(line)).c_str())
            ->trigger();
    }
    std::string Ini() { return ReadBytes(dir.File("Velmora.ini")); }
};

}  // namespace

// Projects of one file name in different folders show as much of their folders as tells
// them apart; a name of its own shows alone.
TEST_F(RecentProjectsTest, OneFileNameInTwoFoldersIsToldApart) {
    Start();
    for (const char* path : {"/d/x/a/hero.velmp", "/d/chars/b/hero.velmp", "/d/villain.velmp",
                             "/d/chars/a/hero.velmp"})
        form->recentProjects().add(path);
    const QString dash = QStringLiteral(" \u2014 ");
    EXPECT_EQ(Lines(), (QStringList{"hero.velmp" + dash + "chars/a | /d/chars/a/",
                                    "villain.velmp | /d/", "hero.velmp" + dash + "b | /d/chars/b/",
                                    "hero.velmp" + dash + "x/a | /d/x/a/"}));
}

TEST_F(RecentProjectsTest, NewestFirstCutAtTenAndWrittenInASectionOfItsOwn) {
    // Lines of every kind around the section stay as they are.
    WriteBytes(dir.File("Velmora.ini"), "; hand-written\r\n[Recent]\r\nFile1=" + dir.path() +
                                            "/old.velmp\r\nPinned=yes\r\n[Mine]\r\nx=1\r\n");
    WriteProject(dir.File("old.velmp"));
    Start();
    EXPECT_EQ(Lines(), QStringList{"old.velmp | " + QString::fromStdString(dir.path()) + "/"});
    EXPECT_TRUE(Menu()->menuAction()->isEnabled());

    // Twelve projects opened through the menu's dialog, one of them twice; one saved.
    for (int i = 1; i <= 12; ++i) {
        const std::string path = WriteProject(dir.File("p" + std::to_string(i) + "&.velmp"));
        prompts.files = {QString::fromStdString(path)};
        Child<QAction>(form.get(), "openProjectAction")->trigger();
    }
    prompts.files = {QString::fromStdString(dir.File("p5&.velmp"))};
    Child<QAction>(form.get(), "openProjectAction")->trigger();
    prompts.files = {QString::fromStdString(dir.File("saved.velmp"))};
    Child<QAction>(form.get(), "saveProjectAsAction")->trigger();
    ASSERT_TRUE(prompts.Kinds().filter("information").isEmpty())
        << prompts.Kinds().join(",").toStdString();

    const QString folder = QString::fromStdString(dir.path()) + "/";
    QStringList expected{"saved.velmp | " + folder, "p5&&.velmp | " + folder};
    for (int i : {12, 11, 10, 9, 8, 7, 6, 4})
        expected << QStringLiteral("p%1&&.velmp | ").arg(i) + folder;
    EXPECT_EQ(Lines(), expected) << "ten at the most, a reopened one moves to the top";

    ASSERT_TRUE(RequestClose());
    std::string recent = "[Recent]\r\nFile1=" + dir.File("saved.velmp") + "\r\nPinned=yes\r\n";
    int key = 2;
    for (int i : {5, 12, 11, 10, 9, 8, 7, 6, 4})
        recent += "File" + std::to_string(key++) + "=" +
                  dir.File("p" + std::to_string(i) + "&.velmp") + "\r\n";
    const std::string ini = Ini();
    EXPECT_EQ(ini.substr(0, ini.find("[Position]")),
              "; hand-written\r\n" + recent + "[Mine]\r\nx=1\r\n");
}

TEST_F(RecentProjectsTest, ChoosingOneOpensItAsOpenDoesAndAMissingOneLeavesTheList) {
    const std::string a = WriteProject(dir.File("a.velmp"), 3);
    const std::string b = WriteProject(dir.File("b.velmp"), 2);
    WriteBytes(dir.File("Velmora.ini"), "[Recent]\r\nFile1=" + dir.File("gone.velmp") +
                                            "\r\nFile2=" + b + "\r\nFile3=" + a + "\r\n");
    Start();
    Choose(3);
    EXPECT_EQ(store.GetSpriteCount(), 3);
    EXPECT_EQ(document.filePath(), a);
    EXPECT_TRUE(prompts.shown.empty()) << "an empty project: no question, as Open";

    // With sprites in the store, the save question comes first; Cancel keeps everything.
    prompts.answers = {Answer::Cancel};
    Choose(3);  // b, now third
    EXPECT_EQ(prompts.Kinds(), QStringList{"question:Save Current Project?"});
    EXPECT_EQ(document.filePath(), a);
    prompts.shown.clear();
    prompts.answers = {Answer::No};
    Choose(3);
    EXPECT_EQ(store.GetSpriteCount(), 2);
    EXPECT_EQ(document.filePath(), b);

    // The missing project: said so, nothing asked or loaded, and it leaves the list.
    prompts.shown.clear();
    Choose(3);
    EXPECT_EQ(prompts.Kinds(),
              QStringList{"information:The project file\n" +
                          QString::fromStdString(dir.File("gone.velmp")) + "\ndoes not exist."});
    EXPECT_EQ(document.filePath(), b);
    EXPECT_EQ(form->recentProjects().paths(), (std::vector<std::string>{b, a}));
    prompts.answers = {Answer::No};
    ASSERT_TRUE(RequestClose());
    EXPECT_NE(Ini().find("[Recent]\r\nFile1=" + b + "\r\nFile2=" + a + "\r\n[Position]"),
              std::string::npos)
        << Ini();
}

TEST_F(RecentProjectsTest, ClearMenuEmptiesTheListAndItsSection) {
    const std::string a = WriteProject(dir.File("a.velmp"));
    WriteBytes(dir.File("Velmora.ini"), "[Recent]\r\nFile1=" + a + "\r\nFile2=" + a + "\r\n");
    Start();
    EXPECT_EQ(Lines().size(), 1) << "a path listed twice shows once";
    Child<QAction>(form.get(), "clearRecentAction")->trigger();
    EXPECT_TRUE(Lines().isEmpty());
    EXPECT_FALSE(Menu()->menuAction()->isEnabled());
    ASSERT_TRUE(RequestClose());
    EXPECT_EQ(Ini().substr(0, 20), "[Recent]\r\n[Position]");
}

TEST_F(RecentProjectsTest, AnotherWindowsListIsKeptUnderThisOnesChanges) {
    const std::string a = WriteProject(dir.File("a.velmp"));
    const std::string b = WriteProject(dir.File("b.velmp"));
    const std::string c = WriteProject(dir.File("c.velmp"));
    // A name that no settings line can hold: listed while the program runs, never written.
    const std::string odd = WriteProject(dir.File("two\nlines.velmp"));
    WriteBytes(dir.File("Velmora.ini"), "[Recent]\r\nFile1=" + a + "\r\n");
    Start();
    form->commands().openProjectFile(b);
    form->commands().openProjectFile(odd);
    EXPECT_EQ(form->recentProjects().paths(), (std::vector<std::string>{odd, b, a}));
    // Meanwhile another window closed and wrote its own list.
    WriteBytes(dir.File("Velmora.ini"), "[Recent]\r\nFile1=" + c + "\r\nFile2=" + a + "\r\n");
    ASSERT_TRUE(RequestClose());
    EXPECT_EQ(Ini().substr(0, Ini().find("[Position]")),
              "[Recent]\r\nFile1=" + b + "\r\nFile2=" + c + "\r\nFile3=" + a + "\r\n");
}
