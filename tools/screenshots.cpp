// Takes screenshots of the real windows, for looking at the layout: run under Xvfb
// (scripts/screenshots). Writes PNG files into the folder given as the first argument.

#include <QAbstractScrollArea>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>

#include <QFile>
#include <QLineEdit>
#include "ui/air/air_tab.h"
#include "ui/document/air_document.h"
#include "ui/palettes/palette_tab.h"
#include "ui/sprites/sff_tab.h"
#include "ui/sprites/sprite_list_model.h"
#include "ui/sprites/sprite_preview.h"
#include "ui/widgets/record_list_view.h"

#include "check/project_check.h"
#include "model/velmora_data.h"
#include "sff/format/sff_writer.h"
#include "sff/format/sprite_codecs.h"
#include "ui/document/project_document.h"
#include "ui/options/options_tab.h"
#include "ui/settings/preferences.h"
#include "ui/widgets/object_names.h"
#include "ui/window/check_dialog.h"
#include "ui/window/import_progress.h"
#include "ui/window/main_window.h"
#include "ui/window/output_dialog.h"
#include "ui/window/project_commands.h"
#include "ui/window/qt_prompts.h"
#include "ui/window/recent_projects.h"
#include "ui/window/splash_screen.h"

namespace {

// Puts the application's windows into one state after another and saves what the screen shows each
// time. Grab handles events for 300 ms so that painting can finish, then copies the window's frame
// area from the primary screen, so a menu open over the window is in the picture too. The main
// function is one long sequence on a single document and window: later blocks use the sprites,
// settings and files left by earlier ones, so moving a block can change the pictures after it.
// Blocking dialogs are caught by timers set before they open.
void Grab(QWidget* w, const QString& file) {
    QTest::qWait(300);
    QScreen* screen = QGuiApplication::primaryScreen();
    QRect frame = w->frameGeometry();
    screen->grabWindow(0, frame.x(), frame.y(), frame.width(), frame.height()).save(file);
}

}  // namespace

// The arguments are the output folder, the tool to run, the font factor and the sprite maker. Each
// may be left out from the end; without the fourth the build and import pictures are skipped.
int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(kApplicationTitle);
    ProjectDocument document;
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::currentPath();
    const QString tool = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString();
    // A third argument makes the desktop font that many times larger.
    const double fontScale = argc > 3 ? std::atof(argv[3]) : 1.0;
    // atof gives 0 for text that is no number, so such an argument leaves the font alone, as does
    // a negative one. The font is set before any window exists, so that all of them are laid out
    // with it.
    if (fontScale > 0 && fontScale != 1.0) {
        QFont font = QApplication::font();
        font.setPointSizeF(font.pointSizeF() * fontScale);
        QApplication::setFont(font);
    }
    // The main window reads its settings from the working folder: keep it to the output.
    QDir::setCurrent(out);
    QtPrompts prompts;

    {
        // The block ends the splash screen's life before the main window appears, so it cannot lie
        // over the next pictures.
        SplashScreen splash;
        splash.show();
        Grab(&splash, out + "/splash.png");
    }

    MainWindow form(document, prompts);
    form.show();
    // Declared after the main window and therefore destroyed before it. As a child on the stack it
    // must go first, or the parent would try to delete it.
    OutputDialog outputDialog(prompts, &form);
    form.setOutputDialog(&outputDialog);
    FindPart<QLineEdit>(form.optionsTab(), "toolPathEdit")->setText(tool);
    // These name the pictures in the order of the tabs. The loop runs to the tab count, so a new
    // tab needs a name at its place here.
    const char* names[] = {"project", "sff", "palette", "air", "options"};
    for (int i = 0; i < FindPart<QTabWidget>(&form, "tabWidget")->count(); ++i) {
        FindPart<QTabWidget>(&form, "tabWidget")->setCurrentIndex(i);
        Grab(&form, out + "/main-" + names[i] + ".png");
    }

    // A project of a few sprites drawn here: the list, the fields, the preview's cross at
    // each origin and in the middle of a drag.
    {
        // Ends with a slash because file names are joined straight onto it below.
        const QString chars = out + "/chars/";
        QDir().mkpath(chars);
        const char* poses[] = {"stand", "walk", "jump", "hit"};
        for (int i = 0; i < 4; ++i) {
            // The widths are 60, 68, 76 and 84, so that each pose differs in size as well as in
            // colour.
            QImage sprite(60 + i * 8, 90, QImage::Format_ARGB32);
            sprite.fill(Qt::transparent);
            QPainter p(&sprite);
            p.setRenderHint(QPainter::Antialiasing);
            p.setBrush(QColor(70 + i * 40, 90, 200 - i * 30));
            p.setPen(QPen(QColor(20, 20, 40), 2));
            p.drawEllipse(QRectF(18 + i * 2, 4, 24, 24));             // head
            p.drawRoundedRect(QRectF(14 + i * 3, 28, 32, 36), 6, 6);  // body
            p.drawRect(QRectF(16 + i * 4, 64, 10, 24));               // legs
            p.drawRect(QRectF(34 + i * 4, 64, 10, 24));
            // The painter has to let go of the image before it is saved.
            p.end();
            sprite.save(chars + poses[i] + ".png");
        }
        // Gives dialogs opened through the prompts the main window as their parent.
        prompts.SetParent(&form);
        SpriteRecord r;
        std::memset(&r, 0, sizeof r);
        r.removeLast = 223;
        // The sprites ask for palette 1,1, which the project does not have yet. The as-built
        // pictures below show first that lack and then the palette added.
        r.palGroup = 1;
        r.palNumber = 1;
        // Opened as a project file is.
        auto project = std::make_unique<Velmora_Data>();
        for (int i = 0; i < 4; ++i) {
            r.image = static_cast<int16_t>(i);
            // 30, 34, 38 and 42 are half of each picture's width, and 88 is where the legs end (64
            // + 24), so the axis stands between the feet.
            r.axisX = static_cast<int16_t>(30 + i * 4);
            r.axisY = 88;
            // The byte array made from the path lives until the end of this statement, long enough
            // for the call.
            project->AddSprite(&r, (chars + poses[i] + ".png").toLocal8Bit().constData());
        }
        // Ownership of the project passes to the document; the local pointer is empty afterwards.
        document.adoptProject(std::move(project), "");
        SffTab* tab = form.sffTab();
        tab->fillPngFileList(chars.toStdString());
        // Moving the scroll bar selects the sprite: value 1 is the second, walk.png.
        FindPart<QScrollBar>(tab, "spriteScrollBar")->setValue(1);
        FindPart<QTabWidget>(&form, "tabWidget")->setCurrentWidget(tab);
        Grab(&form, out + "/sff-centre.png");
        FindPart<QToolButton>(tab, "upperLeftOriginButton")->click();
        Grab(&form, out + "/sff-upper-left.png");
        FindPart<QToolButton>(tab, "bottomOriginButton")->click();
        Grab(&form, out + "/sff-bottom.png");
        // Back to the centre origin, which the drag and the pictures after it are taken with.
        FindPart<QToolButton>(tab, "centreOriginButton")->click();
        SpritePreview* preview = form.preview();
        // The axis of walk.png is (34, 88), so 5 left of and 40 above the origin is the picture's
        // point (29, 48), inside the body drawn from (17, 28) to (49, 64).
        const QPoint grab(preview->originX() - 5, preview->originY() - 40);
        QTest::mousePress(preview, Qt::LeftButton, {}, grab);
        // Built by hand so that the event says the left button is held; the preview then takes it
        // as part of the drag.
        QMouseEvent move(QEvent::MouseMove, QPointF(grab + QPoint(40, 25)),
                         QPointF(grab + QPoint(40, 25)), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QApplication::sendEvent(preview, &move);
        // Grabbed between press and release, since the look of a drag under way is gone once the
        // button is up.
        Grab(&form, out + "/sff-dragging.png");
        QTest::mouseRelease(preview, Qt::LeftButton, {}, grab + QPoint(40, 25));
        // The Edit menu open after the drag: "Undo Move Axis".
        QMenu* edit =
            FindPart<QAction>(&form, "undoAction")->associatedObjects().isEmpty()
                ? nullptr
                : qobject_cast<QMenu*>(
                      FindPart<QAction>(&form, "undoAction")->associatedObjects().first());
        // The first object holding the Undo action is taken as its menu. If it is missing or no
        // menu, the pointer is null and this picture is left out.
        if (edit) {
            const QAction* title = edit->menuAction();
            const QRect at = form.menuBar()->actionGeometry(const_cast<QAction*>(title));
            // popup returns at once where exec would wait for a choice, so the menu can be grabbed
            // while it is open.
            edit->popup(form.menuBar()->mapToGlobal(at.bottomLeft()));
            Grab(&form, out + "/edit-menu.png");
            edit->close();
        }
        // The axis workbench: the last pose at 3 x over the one before as its reference,
        // and the View menu open.
        {
            Preferences& preferences = form.preferences();
            // Value 3 selects hit.png, so the reference taken from the sprite before it is
            // jump.png.
            FindPart<QScrollBar>(tab, "spriteScrollBar")->setValue(3);
            preferences.setZoom(3);
            preferences.setReference(Preferences::Reference::Previous);
            Grab(&form, out + "/sff-workbench.png");
            QMenu* view = FindPart<QMenu>(&form, "viewMenu");
            const QRect at = form.menuBar()->actionGeometry(view->menuAction());
            view->popup(form.menuBar()->mapToGlobal(at.bottomLeft()));
            Grab(&form, out + "/view-menu.png");
            view->close();
            // As built: this project has no palette 1,1, and the corner says so.
            preferences.setShowAsBuilt(true);
            Grab(&form, out + "/sff-as-built.png");
            // Then an indexed pose and an ACT palette 1,1 of other colours: the pose in the
            // game's colours, its transparent border cut off by autocrop and framed.
            {
                const QImage drawn(chars + "hit.png");
                QImage indexed(drawn.size(), QImage::Format_Indexed8);
                // The picture's own colours lie at 1 and 2. The ACT palette below gives the same
                // two numbers other colours, so the picture shows which table was used.
                QList<QRgb> table(256, qRgb(0, 0, 0));
                table[1] = qRgb(20, 20, 40);
                table[2] = qRgb(200, 90, 110);
                indexed.setColorTable(table);
                // Index 0 is the empty ground around the figure; pixels not set below keep it.
                indexed.fill(0);
                for (int y = 0; y < drawn.height(); ++y)
                    for (int x = 0; x < drawn.width(); ++x) {
                        const QRgb c = drawn.pixel(x, y);
                        // The outline has red 20 and this pose's body 70 + 3 * 40 = 190, so a
                        // limit of 60 parts them. Blended edge pixels fall to one side or the
                        // other, and those at most half opaque stay ground.
                        if (qAlpha(c) > 128) indexed.setPixel(x, y, qRed(c) < 60 ? 1 : 2);
                    }
                indexed.save(chars + "hit-indexed.png");
                // 256 colours of three bytes each make 768.
                QByteArray act(768, '\0');
                // An ACT file holds its colours last first: colour k at the end's k-th place.
                const char outline[] = {30, 30, 60}, body[] = {char(230), char(140), 40};
                for (int c = 0; c < 3; ++c) {
                    // Colour 1 goes to bytes 762 to 764 and colour 2 to bytes 759 to 761; the
                    // triplet of colour 0 is the last in the file.
                    act[(255 - 1) * 3 + c] = outline[c];
                    act[(255 - 2) * 3 + c] = body[c];
                }
                QFile file(chars + "hit.act");
                if (file.open(QIODevice::WriteOnly)) file.write(act);
                file.close();
                PaletteRecord pal;
                std::memset(&pal, 0, sizeof pal);
                // Group and number 1 are what the sprites ask for, so this palette is found for
                // them.
                pal.group = pal.number = 1;
                pal.lastColor = 255;
                document.addPalette(pal, (chars + "hit.act").toLocal8Bit().constData());
                // Puts the sprite tab in front, whichever tab adding the palette has left there.
                FindPart<QTabWidget>(&form, "tabWidget")->setCurrentWidget(tab);
                FindPart<QComboBox>(tab, "colorModeCombo")->setCurrentIndex(2);
                FindPart<QLineEdit>(tab, "fileEdit")->setText(chars + "hit-indexed.png");
                Grab(&form, out + "/sff-as-built-indexed.png");
                // This takes back the newest step, so adding the palette must still be that step.
                // The file name set above is only in the field, and a commit before this line
                // would be undone in its place.
                document.undo();  // the palette goes again
                FindPart<QLineEdit>(tab, "fileEdit")->setText(chars + "hit.png");
            }
            // The view settings are put back so that the pictures from here on show one sprite at
            // its plain size again.
            preferences.setShowAsBuilt(false);
            preferences.setReference(Preferences::Reference::Off);
            preferences.setZoom(1);
            FindPart<QScrollBar>(tab, "spriteScrollBar")->setValue(1);
        }
        // The find bar: a line found, then a text no line holds. Shortcuts need the window
        // active.
        form.activateWindow();
        // A window that never becomes active is reported but does not stop the run; the pictures
        // of the find bar may then be wrong.
        if (!QTest::qWaitForWindowActive(&form))
            std::fprintf(stderr, "screenshots: the window did not become active\n");
        QTest::keyClick(FindPart<QWidget>(tab, "spriteList"), Qt::Key_F, Qt::ControlModifier);
        QTest::keyClicks(FindPart<QLineEdit>(tab, "findEdit"), QStringLiteral("jump"));
        QTest::keyClick(FindPart<QLineEdit>(tab, "findEdit"), Qt::Key_Return);
        Grab(&form, out + "/sff-find.png");
        // The old text is selected so that the new one replaces it and is not added to it.
        FindPart<QLineEdit>(tab, "findEdit")->selectAll();
        QTest::keyClicks(FindPart<QLineEdit>(tab, "findEdit"), QStringLiteral("run"));
        QTest::keyClick(FindPart<QLineEdit>(tab, "findEdit"), Qt::Key_Return);
        Grab(&form, out + "/sff-find-not-found.png");
        QTest::keyClick(FindPart<QLineEdit>(tab, "findEdit"), Qt::Key_Escape);
        // Two pictures dropped on the sprite list from a file manager.
        QMimeData dragged;
        // The events hold just a pointer to this data, so it has to outlive both of them.
        dragged.setUrls(
            {QUrl::fromLocalFile(chars + "walk.png"), QUrl::fromLocalFile(chars + "hit.png")});
        // In a scroll area, drag events arrive at the viewport and not at the outer widget, so
        // they are sent there.
        QWidget* viewport = FindPart<QAbstractScrollArea>(tab, "spriteList")->viewport();
        const QPoint middle = viewport->rect().center();
        QDragEnterEvent enter(middle, Qt::CopyAction, &dragged, Qt::LeftButton, {});
        // Enter goes before drop, as in a real drag, so that the list can accept the data first.
        QApplication::sendEvent(viewport, &enter);
        QDropEvent drop(middle, Qt::CopyAction, &dragged, Qt::LeftButton, {});
        QApplication::sendEvent(viewport, &drop);
        Grab(&form, out + "/sff-after-drop.png");
        // An AIR file of the sprites drawn here, on its tab: one element whose sprite the
        // project lacks, the second element chosen.
        {
            QFile airFile(chars + "hero.air");
            if (airFile.open(QIODevice::WriteOnly))
                airFile.write(
                    "; Stand\n[Begin Action 0]\nClsn2Default: 1\n"
                    " Clsn2[0] = -15,-88, 15,0\n0,0, 0,0, 8\n0,1, 0,0, 6\n"
                    "Loopstart\n0,2, 0,0, 6, H\n0,9, 0,0, 10\n\n; Walk\n"
                    "[Begin Action 20]\n20,0, 0,0, 5\n20,1, 0,0, 5\n");
            // Closing writes out what is buffered, so that the document opened next reads the
            // whole text.
            airFile.close();
            std::string reason;
            form.airDocument().openFile((chars + "hero.air").toStdString(), &reason);
            AirTab* air = form.airTab();
            FindPart<QTabWidget>(&form, "tabWidget")->setCurrentWidget(air);
            // Both numbers count from 0: action 0, element 1 is the line "0,1, 0,0, 6".
            air->showPlace({0, 1});
            Grab(&form, out + "/air-tab.png");
            // Paused on the flipped element at 2 x: onion skin one element each way, the
            // default list's box chosen (the picture says where it is defined).
            FindPart<QAction>(&form, "onionSkin1Action")->trigger();
            FindPart<QAction>(&form, "zoomInAction")->trigger();
            // Element 2 is the line with the H at its end, the flipped one.
            air->showPlace({0, 2});
            air->chooseBox(0, 0);
            Grab(&form, out + "/air-play.png");
            // Zoom and onion skin are set back, as they were changed through the window's own
            // actions and would otherwise stay on.
            FindPart<QAction>(&form, "zoomOutAction")->trigger();
            FindPart<QAction>(&form, "onionSkin0Action")->trigger();
        }
        // The recent projects.
        QMenu* file = form.menuBar()->actions().first()->menu();
        QMenu* recent = FindPart<QMenu>(&form, "openRecentMenu");
        form.recentProjects().add((out + "/hero.velmp").toStdString());
        // The "&" in this name is deliberate test matter: a menu takes a single one as the mark of
        // a shortcut letter, so the picture shows whether the name is displayed whole.
        form.recentProjects().add((out + "/chars/villain & co.velmp").toStdString());
        file->popup(form.menuBar()->mapToGlobal(QPoint(0, form.menuBar()->height())));
        // The File menu needs to be laid out before the place of its entry can be asked for in the
        // next statement.
        QTest::qWait(200);
        // Opened by hand at the upper right corner of its entry, where a submenu appears when the
        // mouse rests on it.
        recent->popup(file->mapToGlobal(file->actionGeometry(recent->menuAction()).topRight()));
        Grab(&form, out + "/recent-menu.png");
        recent->close();
        file->close();
        // The project check: this project's problems, then a larger check while it runs
        // (forty names of one large picture, each read as a file of its own).
        form.checkProject();
        CheckDialog* check = form.checkDialog();
        QSignalSpy checked(check, &CheckDialog::checkFinished);
        // The check was started before the spy was set, so the wait is entered just when it is
        // still running. Waiting for a signal already sent would use up the whole ten seconds.
        if (check->isRunning()) checked.wait(10000);
        Grab(check, out + "/check-dialog.png");
        // 2048 by 2048 pixels of four bytes take 16 MiB once read, so forty of them keep the check
        // busy long enough to be seen at work.
        QImage large(2048, 2048, QImage::Format_ARGB32);
        large.fill(QColor(90, 120, 200, 200));
        QDir(out).mkpath(QStringLiteral("check"));  // not the character folder the list shows
        large.save(out + "/check/large.png");
        CheckInput many;
        for (int i = 0; i < 40; ++i) {
            const QString link = out + QStringLiteral("/check/large%1.png").arg(i);
            // Links from an earlier run into the same folder would make the new link fail, so each
            // old one is removed first.
            QFile::remove(link);
            QFile::link(out + "/check/large.png", link);
            CheckedRecord sprite;
            sprite.number = static_cast<int16_t>(i);
            sprite.palGroup = -1;
            sprite.name = link.toStdString();
            many.sprites.push_back(sprite);
        }
        check->start(many);
        // Grab waits 300 ms before it takes the picture, so the check has to last longer than that
        // to be shown running.
        Grab(check, out + "/check-running.png");
        // The check is given time to end before its dialog is closed.
        if (check->isRunning()) checked.wait(10000);
        check->close();
    }
    // A palette from an ACT file, its colours shown.
    {
        const QString act = out + "/chars/hero.act";
        QByteArray table(768, '\0');
        for (int i = 0; i < 256; ++i) {
            // Colour 0 lands at byte 765 and colour 255 at byte 0.
            const int t = (255 - i) * 3;  // the file's last triplet is colour 0
            table[t] = char(i < 128 ? i * 2 : 255);
            // The values stay within a byte: green climbs from 40 to 167 over the first half, then
            // falls from 172 to 45.
            table[t + 1] = char(i < 128 ? 40 + i : 300 - i);
            table[t + 2] = char(255 - i);
        }
        QFile file(act);
        if (file.open(QIODevice::WriteOnly)) file.write(table);
        file.close();
        PaletteTab* pal = form.paletteTab();
        FindPart<QLineEdit>(pal, "fileEdit")->setText(act);
        pal->addPaletteFromFields();
        pal->showSelectedColours();
        FindPart<QTabWidget>(&form, "tabWidget")->setCurrentWidget(pal);
        Grab(&form, out + "/palette-colours.png");
    }
    // The first tab is shown again, as the window behind the output dialog.
    FindPart<QTabWidget>(&form, "tabWidget")->setCurrentIndex(0);

    const QString def = out + "/shot.def";
    // The doubled backslashes put a backslash and an n into the script, which the tool prints as a
    // line end. The stream is a temporary that closes with this statement, so the file is complete
    // before the run starts.
    std::ofstream(def.toStdString()) << "#standin\ntext Reading shot.def\\nBuilding hero.sff\\n"
                                        "Sprites: 12\\nPalettes: 2\\nDone.\\n\n";
    outputDialog.setCommand(def.toStdString(), tool.toStdString());
    outputDialog.startRun();
    outputDialog.show();
    // The run gets five seconds. After that a message is printed and the picture is taken of
    // whatever the dialog shows.
    if (!QTest::qWaitFor([&] { return !outputDialog.isRunning(); }, 5000))
        std::fprintf(stderr, "screenshots: the stand-in tool did not end\n");
    Grab(&outputDialog, out + "/output-dialog.png");
    outputDialog.hide();

    // The editor's own sprite-file maker building a small character from indexed pictures.
    if (argc > 4) {
        QVector<QRgb> colours;
        for (int i = 0; i < 256; ++i) colours.append(qRgb(i, 255 - i, 128));
        QString lines;
        for (int i = 0; i < 6; ++i) {
            // The pictures grow from 40 to 60 pixels in width, and the drawn block from 22 to 32,
            // so every frame has a margin of index 0 for autocrop to cut.
            QImage frame(40 + i * 4, 60, QImage::Format_Indexed8);
            frame.setColorTable(colours);
            frame.fill(0);
            for (int y = 10; y < 50; ++y)
                for (int x = 8; x < 30 + i * 2; ++x)
                    frame.setPixel(x, y, 224 + (x / 4 + y / 6) % 32);
            const QString name = QStringLiteral("frame%1.png").arg(i);
            frame.save(out + "/chars/" + name);
            // One line of the sprite section: group 0, the image number, the file and the axis
            // (20, 55).
            lines += QStringLiteral("0,%1,%2,20,55\n").arg(i).arg(name);
        }
        const QString maker = out + "/maker.def";
        std::ofstream(maker.toStdString())
            << "[Output]\nfilename = hero.sff\n[Option]\ninput.dir = chars\n"
               "sprite.compress.5 = lz5\nsprite.autocrop = 1\n[Pal]\n1,1,frame0.png,224,255\n"
               "[Option]\nsprite.usepal = 1,1\nsprite.removecolors = 0,223\n[Sprite]\n"
            << lines.toStdString();
        // The script names hero.sff and chars without a full path, so the working folder is set to
        // the output folder again before the run.
        QDir::setCurrent(out);
        outputDialog.setCommand(maker.toStdString(), argv[4]);
        outputDialog.startRun();
        outputDialog.show();
        if (!QTest::qWaitFor([&] { return !outputDialog.isRunning(); }, 5000))
            std::fprintf(stderr, "screenshots: velmora-sffmake did not end\n");
        Grab(&outputDialog, out + "/output-dialog-sffmake.png");
        outputDialog.hide();

        // Import SFF: the progress dialog over a large file (cancelled once grabbed), then
        // the character just built imported and opened.
        SffContent large;
        large.AddPalette({1, 1, 32}, std::vector<uint8_t>(32 * 4, 90));
        // A fixed start makes the large file the same in every run.
        uint32_t seed = 1;
        for (int i = 0; i < 3000; ++i) {
            SffSpriteNode sprite;
            // Ten images to a group keep each pair of numbers unique: sprite 1234 becomes group
            // 123, image 4.
            sprite.group = static_cast<int16_t>(i / 10);
            sprite.number = static_cast<int16_t>(i % 10);
            sprite.width = sprite.height = 96;
            sprite.format = kSffLz5;
            std::vector<uint8_t> pixels(96 * 96);
            // The seed wraps at 32 bits and its top five bits give 0 to 31, within the palette's
            // 32 colours. Such noise compresses poorly and so keeps the file large.
            for (uint8_t& p : pixels) p = static_cast<uint8_t>((seed = seed * 69069u + 1u) >> 27);
            // AddSprite returns the index at which the sprite's data is kept, and the encoded
            // pixels are written there directly.
            EncodeSpriteData(kSffLz5, pixels.data(), pixels.size(),
                             &large.spriteData[large.AddSprite(sprite, {})]);
        }
        std::string error;
        WriteSffFile((out + "/large.sff").toStdString(), &large, nullptr, &error);
        // Clears what an earlier run may have left in the target folder.
        QDir(out + "/large").removeRecursively();
        // The import keeps control until it ends, so the timer is set beforehand and fires while
        // the import handles events.
        QTimer::singleShot(200, [&] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* progress = qobject_cast<QProgressDialog*>(w);
                    progress && progress->isVisible()) {
                    Grab(progress, out + "/import-progress.png");
                    // One picture is enough; cancelling saves importing all 3000 sprites.
                    progress->cancel();
                }
        });
        SffImportSummary summary;
        RunSffImport(&form, (out + "/large.sff").toStdString(), (out + "/large").toStdString(),
                     &summary, &error, 0);
        QDir(out + "/large").removeRecursively();  // when it ended before the cancel
        QDir(out + "/kfm").removeRecursively();
        // Reads the file the sprite maker wrote above, so a failed build shows up here as a failed
        // import.
        if (RunSffImport(&form, (out + "/hero.sff").toStdString(), (out + "/kfm").toStdString(),
                         &summary, &error, 0) == SffImportResult::Imported) {
            document.emptyProject();
            form.commands().openProjectFile(summary.projectPath);
            FindPart<QTabWidget>(&form, "tabWidget")->setCurrentWidget(form.sffTab());
            Grab(&form, out + "/imported.png");
        } else {
            std::fprintf(stderr, "screenshots: the import failed: %s\n", error.c_str());
        }
    }

    // The project save dialog as QtPrompts shows it: grabbed, then cancelled.
    QTimer::singleShot(800, [&] {
        // The timer is set before the dialog opens, because Run does not return while the dialog
        // is up. The callback therefore runs inside it and finds it as the active modal widget.
        if (QWidget* dialog = QApplication::activeModalWidget()) {
            Grab(dialog, out + "/save-dialog.png");
            // Closing counts as cancelling, so Run returns and no project is written.
            dialog->close();
        }
    });
    form.fileDialogs().projectSave.Run(prompts);
    // The import's folder dialog, with its button that makes a new folder.
    QTimer::singleShot(800, [&] {
        if (QWidget* dialog = QApplication::activeModalWidget()) {
            Grab(dialog, out + "/import-folder-dialog.png");
            dialog->close();
        }
    });
    // Blocks like the save dialog until the second timer has grabbed and closed it; the run ends
    // after that.
    form.fileDialogs().importFolder.Run(prompts, out);
    return 0;
}
