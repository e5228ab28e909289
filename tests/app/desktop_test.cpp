/*
 * Checks the desktop window end to end: where its controls sit, the start-up name dialog, rejected
 * and cancelled names, what a save writes, the output folder, saving, repeating and ending during
 * a scan or at the dialog, failed saves, and where the dialog is placed. Each test builds a Form1
 * with the fixture's makeForm and sets up its DialogScript, AtRow or MessageBoxCloser before the
 * call that opens a dialog or starts a scan, since those calls return only once their nested loops
 * are done. Pictures are compared with what the headless engine paints for the same name, and the
 * fixture's exits and finished counters show whether the program was ended and how many passes
 * completed.
 */
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QScreen>
#include <csignal>
#include <sys/resource.h>

#include "app/desktop/layout.h"
#include "app/desktop/output_folder.h"
#include "app/desktop/picture_box.h"
#include "cli_runner.h"
#include "desktop_fixture.h"

namespace gc::desktop::test {
namespace {

// The prompt the dialog must show, compared whole with what DialogScript records, so its line
// break and letters must match the window's text exactly.
const QString prompt = QString::fromUtf8("enter your name and surname\nsmall letters (lowercase, no \u010D\u0161\u017E)");

// True when every pixel of the area, both edges included (QRect's right() and bottom() are
// inclusive), has exactly this colour; an empty area gives true.
bool allOf(const QImage& image, const QRect& area, QRgb colour) {
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (image.pixel(x, y) != colour) return false;
    return true;
}

// Opaque white and black with their alpha bytes, as pixel() returns them from RGB32 and ARGB32
// images.
const QRgb white = 0xFFFFFFFF, blackPixel = 0xFF000000;

// What the window shows in an area of its client area when it repaints.
QImage shown(QWidget& window, const QRect& area) {
    // grab renders the widget again rather than reading the screen; converting to RGB32 lets the
    // result be compared pixel for pixel with the window layer or the picture surface.
    return window.grab(area).toImage().convertToFormat(QImage::Format_RGB32);
}
// Where the caption's "*" lands on the window.
const QRect asteriskArea(0, 0, 16, 20);

// No button may be a default or auto-default, so Enter presses only a focused one.
TEST_F(DesktopTest, ControlsSitWhereTheyBelongInTabOrder) {
    Form1& f = makeForm(folder());
    EXPECT_EQ(f.windowTitle(), "Form1");
    EXPECT_EQ(f.size(), restoredClientSize);
    EXPECT_EQ(f.findChild<QWidget*>("Picture2"), nullptr) << "Picture2 is never shown";

    const struct {
        const char* name;
        const char* caption;
        QRect rect;
    } rows[] = {
        {"Picture1", nullptr, QRect(32, 24, 700, 525)},
        {"Command2", "exit", QRect(696, 624, 33, 17)},
        {"Command5", "repeat", QRect(656, 576, 73, 17)},
        {"Command3", "save on C:\\wimgx", QRect(616, 600, 113, 17)},
    };
    std::vector<QWidget*> tabOrder;
    for (const auto& r : rows) {
        auto* w = f.findChild<QWidget*>(r.name);
        ASSERT_NE(w, nullptr) << r.name;
        EXPECT_EQ(w->geometry(), r.rect) << r.name;
        if (r.caption) {
            auto* b = qobject_cast<QPushButton*>(w);
            ASSERT_NE(b, nullptr) << r.name;
            EXPECT_EQ(b->text(), r.caption);
            EXPECT_FALSE(b->isDefault() || b->autoDefault()) << r.name;
        }
        tabOrder.push_back(w);
    }
    // The tab order is checked by following the focus chain and skipping widgets without tab
    // focus, so each listed control must be the next tab stop after the one before it; the last
    // one has no successor checked.
    for (std::size_t k = 0; k + 1 < tabOrder.size(); ++k) {
        QWidget* next = tabOrder[k]->nextInFocusChain();
        while (!(next->focusPolicy() & Qt::TabFocus)) next = next->nextInFocusChain();
        EXPECT_EQ(next, tabOrder[k + 1]) << rows[k].name;
    }
    // Only the tooltip's first line is pinned to the folder; the save test finds the saved file's
    // path with contains, anywhere in the tooltip.
    EXPECT_EQ(button("Command3").toolTip().section('\n', 0, 0), QDir::toNativeSeparators(folder()));
}

// A single Form_Load shows the window maximized, creates the output folder, asks once with an
// empty field, then paints one full pass.
TEST_F(DesktopTest, StartUpPaintsTheCardOfTheNameTypedIntoTheDialog) {
    Form1& f = makeForm(folder());
    DialogScript dialogs({{"ana novak"}});
    f.Form_Load();

    EXPECT_TRUE(f.isVisible());
    EXPECT_TRUE(f.isMaximized());
    EXPECT_TRUE(QDir(folder()).exists());
    ASSERT_EQ(dialogs.seen().size(), 1u);
    EXPECT_EQ(dialogs.seen()[0].prompt, prompt);
    EXPECT_TRUE(dialogs.seen()[0].fieldWasEmpty);
    EXPECT_EQ(dialogs.seen()[0].place, QPoint(33, 580));

    EXPECT_EQ(finished, 1);
    EXPECT_EQ(f.card().state().t, "ana novak");
    EXPECT_EQ(desktop::qtView(f.picture().image()), headlessPicture("ana novak"));
    // Picture1 on screen shows the surface.
    auto* picture1 = f.findChild<PictureBox*>("Picture1");
    EXPECT_EQ(shown(*picture1, picture1->rect()), desktop::qtView(f.picture().image()));
    // The window is black but for the caption's "*" in its corner.
    const QImage& layer = f.windowLayer();
    EXPECT_FALSE(allOf(layer, asteriskArea, blackPixel));
    EXPECT_TRUE(allOf(layer, QRect(asteriskArea.right() + 1, 0, 200, 200), blackPixel));
    EXPECT_TRUE(allOf(layer, QRect(0, 550, 760, 100), blackPixel));
    // ...and shows it whenever it repaints.
    EXPECT_EQ(shown(f, asteriskArea), layer.copy(asteriskArea));
    EXPECT_EQ(exits, 0);
}

// Each rejected answer (a capital, a digit, a hyphen, a letter outside ASCII, 101 letters) brings
// back the same prompt with an empty field; only the sixth is accepted, so exactly six dialogs
// appear and one pass finishes.
TEST_F(DesktopTest, RejectedNamesBringTheDialogBackEmpty) {
    Form1& f = makeForm(folder());
    const std::vector<Answer> answers = {
        {"Ana"}, {"ana 1"}, {"ana-novak"}, {QString::fromUtf8("\u010Dop")}, {QString(101, 'a')}, {"ana novak"},
    };
    DialogScript dialogs(answers);
    f.Form_Load();
    ASSERT_EQ(dialogs.seen().size(), answers.size());
    for (const DialogSeen& seen : dialogs.seen()) {
        EXPECT_TRUE(seen.fieldWasEmpty);
        EXPECT_EQ(seen.prompt, prompt);
    }
    EXPECT_EQ(f.card().state().t, "ana novak");
    EXPECT_EQ(finished, 1);
}

// Escape after typing still gives the empty name, and the card for "" is painted just as the
// engine paints it.
TEST_F(DesktopTest, CancelGivesTheEmptyNameWhateverWasTyped) {
    Form1& f = makeForm(folder());
    DialogScript dialogs({{"ana novak", true}});
    f.Form_Load();
    EXPECT_EQ(dialogs.seen().size(), 1u);
    EXPECT_EQ(f.card().state().t, "");
    EXPECT_EQ(desktop::qtView(f.picture().image()), headlessPicture(""));
}

// The bit depth comes from bytes 28 and 29, little-endian, the BMP info header's bit count: bytes
// 0x18 and 0x00 give 24. A file of 29 bytes or fewer gives 0; a file that cannot be opened returns
// a null image and leaves bitsPerPixel as it was.
QImage readBitmap(const QString& path, int* bitsPerPixel) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    const QByteArray bytes = file.readAll();
    *bitsPerPixel = bytes.size() > 29 ? static_cast<unsigned char>(bytes[28]) | static_cast<unsigned char>(bytes[29]) << 8 : 0;
    return QImage::fromData(bytes, "BMP").convertToFormat(QImage::Format_RGB32);
}

// The fixed clock gives both saves one stamp, so the second save overwrites the first and the
// folder holds a single 24-bit file equal to the CLI's render.
TEST_F(DesktopTest, SaveWritesTheCommandLinePictureAndLeavesTheTickAtTheEnd) {
    Form1& f = makeForm(folder());
    DialogScript dialogs({{"ana novak"}});
    f.Form_Load();
    click("Command3");
    click("Command3");  // the same picture keeps its file name

    EXPECT_EQ(QDir(folder()).entryList(QDir::Files), QStringList{QString(fixedStamp) + ".bmp"});
    EXPECT_TRUE(button("Command3").toolTip().contains(QDir::toNativeSeparators(savedFile())));
    int bits = 0;
    const QImage saved = readBitmap(savedFile(), &bits);
    EXPECT_EQ(bits, 24);
    const QString cliFile = dir.filePath("cli.bmp");
    const auto cli = gc::test::runCli({"render", "ana novak", "-o", cliFile.toStdString()});
    ASSERT_EQ(cli.status, 0) << cli.err;
    int cliBits = 0;
    EXPECT_EQ(saved, readBitmap(cliFile, &cliBits));
    EXPECT_EQ(desktop::qtView(f.copy().image()), desktop::qtView(f.picture().image()));
    EXPECT_EQ(f.card().state().i.num(), 701);
    EXPECT_EQ(f.card().state().j.num(), 526);

    // After the save the tick ends as a white bar two pixels wide at x 730 and 731, rows 560 to
    // 567; the rest of its box, from x 29 to 740 and y 559 to 568, is black.
    const struct {
        QRect area;
        QRgb colour;
    } marker[] = {
        {QRect(QPoint(730, 560), QPoint(731, 567)), white},
        {QRect(QPoint(29, 560), QPoint(729, 567)), blackPixel},
        {QRect(QPoint(29, 559), QPoint(740, 559)), blackPixel},
        {QRect(QPoint(29, 568), QPoint(740, 568)), blackPixel},
        {QRect(QPoint(732, 560), QPoint(740, 567)), blackPixel},
    };
    for (const auto& m : marker) EXPECT_TRUE(allOf(f.windowLayer(), m.area, m.colour)) << m.area.x() << "," << m.area.y();
    // The repaint of the tick band must show exactly what the layer holds.
    const QRect band(0, 555, 760, 20);
    EXPECT_EQ(shown(f, band), f.windowLayer().copy(band));
    EXPECT_EQ(exits, 0);
}

// HOME points at the temporary folder only while the default folder, the form's folder and the
// tooltip are read, and is restored before the checks; the default constructor is used so the
// folder comes from HOME. The caption keeps its fixed text whatever the folder.
TEST_F(DesktopTest, OutputFolderIsWimgxInTheHomeFolder) {
    const QByteArray home = qgetenv("HOME");
    qputenv("HOME", dir.path().toLocal8Bit());
    const QString mapped = defaultOutputFolder();
    form = std::make_unique<Form1>();
    const QString used = form->outputFolder();
    const QString tip = button("Command3").toolTip().section('\n', 0, 0);
    qputenv("HOME", home);
    EXPECT_EQ(mapped, dir.path() + "/wimgx");
    EXPECT_EQ(used, mapped);
    EXPECT_EQ(tip, QDir::toNativeSeparators(mapped));
    EXPECT_EQ(button("Command3").text(), "save on C:\\wimgx");
}

// Fault: a save in the middle of a scan used to cut the picture short.
TEST_F(DesktopTest, SaveDuringAScanSavesWhatIsPaintedAndThePictureGoesOn) {
    // AtRow clicks save from inside the scan's yield at row 200 or later; the file and the surface
    // must hold just the rows above that row, and the scan must then go on to the whole card.
    Form1& f = makeForm(folder());
    DialogScript dialogs({{"ana novak"}});
    QImage shownAfterSave;
    AtRow press(f, 200, [&] {
        click("Command3");
        shownAfterSave = desktop::qtView(f.picture().image()).copy();
    });
    f.Form_Load();
    ASSERT_EQ(press.fired, 1);
    // The rows above the one about to be painted, as saved and as shown.
    const QImage paintedSoFar = headlessPictureUpTo("ana novak", press.row());
    int bits = 0;
    EXPECT_EQ(readBitmap(savedFile(), &bits), paintedSoFar);
    EXPECT_EQ(shownAfterSave, paintedSoFar);
    // Proves the save happened in the middle, not after the end.
    EXPECT_NE(paintedSoFar, headlessPicture("ana novak"));
    EXPECT_EQ(desktop::qtView(f.picture().image()), headlessPicture("ana novak"));
    EXPECT_EQ(finished, 1);
}

// Fault: the scan that a "repeat" interrupted used to paint on after the
// new picture was finished.
TEST_F(DesktopTest, RepeatDuringAScanReplacesItsPicture) {
    // The second dialog opens inside the first pass's yield; the nested pass paints "janez", and
    // the outer pass must not resume over it, so finished counts 1.
    Form1& f = makeForm(folder());
    DialogScript dialogs({{"ana novak"}, {"janez"}});
    AtRow press(f, 150, [&] { click("Command5"); });
    f.Form_Load();
    ASSERT_EQ(press.fired, 1);
    EXPECT_EQ(dialogs.seen().size(), 2u);
    EXPECT_EQ(finished, 1) << "only the nested pass writes its caption";
    EXPECT_EQ(f.card().state().t, "janez");
    EXPECT_EQ(desktop::qtView(f.picture().image()), headlessPicture("janez"));
}

// After a finished picture, repeat asks again and runs a second full pass.
TEST_F(DesktopTest, RepeatAfterAPictureAsksAgainAndPaintsTheNewName) {
    Form1& f = makeForm(folder());
    DialogScript dialogs({{"ana novak"}, {"ab"}});
    f.Form_Load();
    click("Command5");
    EXPECT_EQ(dialogs.seen().size(), 2u);
    EXPECT_EQ(finished, 2);
    EXPECT_EQ(desktop::qtView(f.picture().image()), headlessPicture("ab"));
}

// Each way of ending, fired at row 100 or later, must count one exit, leave no finished pass, and
// keep only the rows above the press: the bottom band from y 480 to 524 and the asterisk stay
// black.
TEST_F(DesktopTest, ExitOrClosingDuringAScanStopsItAtOnce) {
    const struct {
        const char* how;
        std::function<void()> end;
    } ways[] = {
        {"exit", [this] { click("Command2"); }},
        {"close", [this] { form->close(); }},
        {"Ctrl+Q", [this] { pressKeys(Qt::Key_Q, Qt::ControlModifier); }},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.how);
        // The fixture's counters are shared by the loop's turns, and makeForm replaces the
        // previous form.
        exits = finished = 0;
        Form1& f = makeForm(folder());
        DialogScript dialogs({{"ana novak"}});
        AtRow press(f, 100, way.end);
        f.Form_Load();
        ASSERT_EQ(press.fired, 1);
        EXPECT_EQ(exits, 1);
        EXPECT_TRUE(f.ended());
        EXPECT_EQ(finished, 0);
        // The rows above the press and nothing more: no caption, no "*".
        EXPECT_EQ(desktop::qtView(f.picture().image()), headlessPictureUpTo("ana novak", press.row()));
        EXPECT_TRUE(allOf(desktop::qtView(f.picture().image()), QRect(0, 480, 700, 45), blackPixel));
        EXPECT_TRUE(allOf(f.windowLayer(), asteriskArea, blackPixel));
        // Commands after the end do nothing (an unexpected dialog would fail).
        click("Command5");
        click("Command2");
        EXPECT_EQ(exits, 1);
    }
}

// Fault: while the name dialog was open, closing the window was ignored and
// Ctrl+Q did nothing; the only way out was a card for the empty name.
TEST_F(DesktopTest, EndingAtTheNameDialogEndsTheProgramWithoutAnotherCard) {
    const struct {
        const char* how;
        std::function<void(NameEntryDialog&)> end;
    } ways[] = {
        {"close the window", [this](NameEntryDialog&) { form->close(); }},
        {"Ctrl+Q at the dialog",
         [](NameEntryDialog& d) {
             // Ctrl+Q reaches a shortcut only in the active window, here the dialog itself.
             d.activateWindow();
             EXPECT_TRUE(QTest::qWaitForWindowActive(&d));
             QTest::keyClick(&d, Qt::Key_Q, Qt::ControlModifier);
         }},
    };
    for (const auto& way : ways) {
        for (const bool atRepeat : {false, true}) {
            SCOPED_TRACE(std::string(way.how) + (atRepeat ? " at repeat" : " at start-up"));
            exits = finished = 0;
            Form1& f = makeForm(folder());
            // The first script is reset before the ender is made, so its watcher cannot take the
            // second dialog and escape it as unexpected.
            std::optional<DialogScript> first;
            if (atRepeat) {
                first.emplace(std::vector<Answer>{{"ab"}});
                f.Form_Load();
                first.reset();
            }
            // At start-up this is the surface before any pass; at repeat it is the finished "ab"
            // card.
            const QImage before = desktop::qtView(f.picture().image()).copy();
            int dialogs = 0;
            ModalWatcher<NameEntryDialog> ender([&](NameEntryDialog& d) {
                ++dialogs;
                way.end(d);
            });
            if (atRepeat)
                click("Command5");
            else
                f.Form_Load();
            EXPECT_EQ(dialogs, 1);
            EXPECT_EQ(exits, 1);
            EXPECT_TRUE(f.ended());
            // At repeat the one finished pass is the "ab" card painted before the dialog.
            EXPECT_EQ(finished, atRepeat ? 1 : 0);
            // No dialog may be left open once the program has ended.
            EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
            EXPECT_EQ(desktop::qtView(f.picture().image()), before) << "nothing more is painted";
        }
    }
}

// Nothing in the dialog grows: it keeps its size and offers no minimize or
// maximize button.
TEST(NameEntryDialogWindow, IsFixedSizeWithOnlyACloseButton) {
    // The dialog shows at a fixed size, at least 360 wide, with a close button and no minimize or
    // maximize button.
    NameEntryDialog d(prompt, nullptr);
    d.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&d));
    EXPECT_EQ(d.minimumSize(), d.maximumSize());
    EXPECT_EQ(d.size(), d.minimumSize());
    EXPECT_GE(d.width(), 360);
    const Qt::WindowFlags flags = d.windowFlags();
    EXPECT_FALSE(flags & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
    EXPECT_TRUE(flags & Qt::WindowCloseButtonHint);
}

// Fault: a save that could not write its file used to end the program.
TEST_F(DesktopTest, FailedSaveIsReportedAndTheProgramGoesOn) {
    const struct {
        const char* why;
        QString folder;
        bool fileInTheWay;
    } cases[] = {
        {"missing folder", QStringLiteral("no/such/wimgx"), false},
        {"a file where the folder should be", QStringLiteral("wimgx"), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        const QString target = dir.filePath(c.folder);
        // An empty file is created at the folder's path and closed as blocker leaves scope; it is
        // removed at the end of the turn, while for the missing folder that removal simply fails.
        if (c.fileInTheWay) {
            QFile blocker(target);
            ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
        }
        exits = finished = 0;
        Form1& f = makeForm(target);
        DialogScript dialogs({{"ab"}});
        f.Form_Load();
        const QImage before = desktop::qtView(f.picture().image()).copy();
        MessageBoxCloser boxes;
        click("Command3");

        const QString file = target + "/" + fixedStamp + ".bmp";
        ASSERT_EQ(boxes.texts.size(), 1u);
        EXPECT_TRUE(boxes.texts[0].contains(QDir::toNativeSeparators(file))) << boxes.texts[0].toStdString();
        // A text more than 40 characters longer than the path is taken to include a reason.
        EXPECT_GT(boxes.texts[0].size(), QDir::toNativeSeparators(file).size() + 40) << "the reason is given";
        EXPECT_FALSE(QFile::exists(file));
        EXPECT_FALSE(button("Command3").toolTip().contains(QDir::toNativeSeparators(file))) << "nothing was saved";
        EXPECT_EQ(exits, 0);
        EXPECT_FALSE(f.ended());
        EXPECT_TRUE(f.isVisible());
        EXPECT_EQ(desktop::qtView(f.picture().image()), before);
        QFile::remove(target);
    }
}

// Fault: a full disk was shown as "Unknown error". A file size limit stands
// in for it: a write past the limit fails with the system's own reason.
TEST_F(DesktopTest, AFailedSaveShowsTheSystemsReason) {
    Form1& f = makeForm(folder());
    DialogScript dialogs({{"ab"}});
    f.Form_Load();
    MessageBoxCloser boxes;
    // With SIGXFSZ ignored, a write past the 1024-byte limit fails with EFBIG instead of killing
    // the process; the limit and the handler are restored right after the click, before any check
    // can stop the test.
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit previous{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &previous), 0);
    rlimit small = previous;
    small.rlim_cur = 1024;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    click("Command3");
    setrlimit(RLIMIT_FSIZE, &previous);
    std::signal(SIGXFSZ, previousHandler);

    ASSERT_EQ(boxes.texts.size(), 1u);
    EXPECT_TRUE(boxes.texts[0].contains("File too large")) << boxes.texts[0].toStdString();
    // No file, hidden ones included, may be left behind by the failed write.
    EXPECT_TRUE(QDir(folder()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty());
    EXPECT_FALSE(f.ended());
}

// The dialog goes to (33, 580) unless it would leave the screen: 580 + 110 = 690 just fits a
// 690-high screen, a 600-high one moves it to 600 − 110 = 490, a 380-wide one to x 380 − 370 = 10,
// and a screen starting at x 100 moves it to x 100.
TEST(NameDialogPlace, AtItsPlaceUnlessTheScreenIsTooSmall) {
    const struct {
        QSize dialog;
        QRect screen;
        QPoint place;
    } rows[] = {
        {{370, 110}, {0, 0, 1024, 768}, {33, 580}},
        {{370, 110}, {0, 0, 800, 690}, {33, 580}},  // just fits
        {{370, 110}, {0, 0, 800, 600}, {33, 490}},
        {{370, 110}, {0, 0, 380, 600}, {10, 490}},
        {{370, 110}, {100, 50, 1024, 768}, {100, 580}},
    };
    for (const auto& r : rows) EXPECT_EQ(nameDialogPlace(r.dialog, r.screen), r.place) << r.screen.width() << "x" << r.screen.height();
}

}  // namespace
}  // namespace gc::desktop::test
