// The commands on keys beside the buttons: copy, save as, print.
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QGuiApplication>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <cmath>

#include "app/desktop/card_print.h"
#include "desktop_fixture.h"
#include "output/card_notes.h"
#include "output/image_file.h"

namespace gc::desktop::test {
namespace {

// Brings images from the clipboard, from files and from the renderer to one format, so == compares
// pixels only.
QImage rgb32(const QImage& image) { return image.convertToFormat(QImage::Format_RGB32); }

TEST_F(DesktopTest, EveryButtonTipListsTheKeys) {
    makeForm(folder());
    // Each of the three buttons' tooltips must name all four shortcuts.
    for (const char* name : {"Command2", "Command3", "Command5"}) {
        const QString tip = button(name).toolTip();
        for (const char* keys : {"Esc", "Ctrl+P", "Ctrl+C", "Ctrl+Shift+S"})
            EXPECT_TRUE(tip.contains(keys)) << name << " " << keys;
    }
}

TEST_F(DesktopTest, CopyPutsThePictureAsItStandsOnTheClipboard) {
    Form1& f = makeForm(folder());
    DialogScript dialogs({{"ana novak"}});
    QImage copiedDuringScan;
    // AtRow runs the copy while the scan is at row 300, so the clipboard must hold the picture
    // drawn up to that row; after Form_Load returns, a second copy must give the whole picture.
    AtRow press(f, 300, [&] {
        pressKeys(Qt::Key_C, Qt::ControlModifier);
        copiedDuringScan = rgb32(QGuiApplication::clipboard()->image());
    });
    f.Form_Load();
    ASSERT_EQ(press.fired, 1);
    EXPECT_EQ(copiedDuringScan, headlessPictureUpTo("ana novak", press.row()));
    pressKeys(Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(rgb32(QGuiApplication::clipboard()->image()), headlessPicture("ana novak"));
    EXPECT_EQ(finished, 1);
}

// How the save-as dialog is answered: a file name, the type chosen in the
// dialog, or cancel.
struct SaveAsAnswer {
    QString file;      // relative to the test's folder; empty cancels
    const char* type;  // extension whose filter is chosen; null keeps the first choice
};

// Answers the next QFileDialog that opens, for as long as this object lives, after recording the
// folder it opened in and the file it first proposed. Build one per save so each dialog gets its
// own answer.
class SaveAsScript {
public:
    SaveAsScript(SaveAsAnswer answer, const QString& base)
        : watcher_([this, answer, base](QFileDialog& d) {
              startedIn = d.directory().absolutePath();
              suggested = d.selectedFiles().value(0);
              if (answer.file.isEmpty()) {
                  d.reject();
                  return;
              }
              if (answer.type) {
                  auto* types = d.findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
                  // The filter entry is found by its "*.ext" text; when it is missing, at is -1
                  // and a failure is recorded.
                  const int at = types ? types->findText(QStringLiteral("*.") + answer.type, Qt::MatchContains) : -1;
                  if (at < 0) ADD_FAILURE() << "no file type " << answer.type;
                  // What the box does when a user picks an entry.
                  types->setCurrentIndex(at);
                  // Emitting activated and textActivated makes the dialog react as it would to a
                  // user's pick; setting the index alone may not emit them.
                  emit types->activated(at);
                  emit types->textActivated(types->itemText(at));
              }
              // The full path under base is given, so the file goes into "elsewhere" and not into
              // the folder the dialog opened in.
              d.selectFile(base + QLatin1Char('/') + answer.file);
              static_cast<QDialog&>(d).accept();  // the dialog's own checks run
          }) {}
    QString startedIn, suggested;

private:
    ModalWatcher<QFileDialog> watcher_;
};

TEST_F(DesktopTest, SaveAsWritesThePictureInTheChosenFormat) {
    const struct {
        const char* what;
        SaveAsAnswer answer;
        const char* written;  // null: nothing is written
        bool notes;
        bool complaint;
    } cases[] = {
        {"png by name", {"card.png", nullptr}, "card.png", true, false},
        {"bitmap by name", {"card.BMP", nullptr}, "card.BMP", false, false},
        {"no ending, PNG as offered", {"plain", nullptr}, "plain.png", true, false},
        {"no ending, bitmap chosen", {"plain", "bmp"}, "plain.bmp", false, false},
        {"unknown ending", {"card.jpg", nullptr}, nullptr, false, true},
        {"an animation is not a picture as it stands", {"card.webp", nullptr}, nullptr, false, true},
        {"folder missing", {"none/card.png", nullptr}, nullptr, false, true},
        {"cancel", {"", nullptr}, nullptr, false, false},
    };
    Form1& f = makeForm(folder());
    DialogScript dialogs({{"ana novak"}});
    f.Form_Load();
    const QString other = dir.filePath(QStringLiteral("elsewhere"));
    ASSERT_TRUE(QDir().mkpath(other));
    // PNG files carry the name note and bitmaps do not. A name with no ending takes the ending of
    // the chosen filter. An unknown ending, an animated format or a missing folder gives exactly
    // one message box, and cancelling gives none.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SaveAsScript script(c.answer, other);
        MessageBoxCloser boxes;
        const QString tipBefore = button("Command3").toolTip();
        pressKeys(Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
        EXPECT_EQ(script.startedIn, folder());
        // The suggested file name comes from the entered name, with the space turned into a
        // hyphen.
        EXPECT_EQ(QFileInfo(script.suggested).fileName(), "ana-novak.png");
        EXPECT_EQ(boxes.texts.size(), c.complaint ? 1u : 0u);
        const QStringList files = QDir(other).entryList(QDir::Files);
        const QString saveTip = button("Command3").toolTip();
        // Nothing was written, so the save button's tooltip must still be what it was before the
        // key press.
        if (!c.written) {
            EXPECT_TRUE(files.isEmpty()) << files.join(' ').toStdString();
            EXPECT_EQ(saveTip, tipBefore) << "nothing was saved";
            continue;
        }
        EXPECT_EQ(files, QStringList{c.written});
        const QString path = other + "/" + c.written;
        // Where the file went is said, and kept in the save button's tooltip.
        EXPECT_TRUE(saveTip.contains(QDir::toNativeSeparators(path))) << saveTip.toStdString();
        // The first line of the tooltip stays the form's own folder; the saved path is added after
        // it.
        EXPECT_EQ(saveTip.section('\n', 0, 0), QDir::toNativeSeparators(folder()));
        // The saved file must equal the picture the form is showing.
        EXPECT_EQ(rgb32(QImage(path)), desktop::qtView(f.picture().image()));
        const auto read = readImageNotes(QFile::encodeName(path).toStdString(), cardNoteKeys());
        ASSERT_TRUE(read.notes) << read.problem;
        const auto& notes = *read.notes;
        const auto named = std::find_if(notes.begin(), notes.end(), [](const auto& n) { return n.first == noteName; });
        EXPECT_EQ(named != notes.end(), c.notes);
        if (c.notes && named != notes.end()) {
            EXPECT_EQ(named->second, "ana novak");
        }
        // Removing the file lets the next case's exact file list start from an empty folder.
        QFile::remove(path);
    }
    // Every save went to "elsewhere", so the form's own folder must still be empty.
    EXPECT_TRUE(QDir(folder()).entryList(QDir::Files).isEmpty()) << "the save button's folder is not written";
}

// fittedCardRect keeps the card's 4:3 shape. In a 1000 by 1000 area the width limits it: 1000 wide
// gives 750 high, centred at top (1000-750)/2 = 125. In a 2000 by 750 area at (10, 20), the height
// gives 1000 wide at left 10 + (2000-1000)/2 = 510.
TEST(CardPrint, FitsTheCardCentredAndPicksTheScale) {
    const QSize card(700, 525);
    const struct {
        QRect area;
        QRect fitted;
    } fits[] = {
        {{0, 0, 700, 525}, {0, 0, 700, 525}},
        {{0, 0, 1000, 1000}, {0, 125, 1000, 750}},   // portrait page: across the width
        {{10, 20, 2000, 750}, {510, 20, 1000, 750}},  // wide page: the full height
    };
    for (const auto& r : fits) EXPECT_EQ(fittedCardRect(r.area, card), r.fitted) << r.area.width() << "x" << r.area.height();
    const struct {
        QSize target;
        int scale;
    } scales[] = {{{700, 525}, 1}, {{701, 525}, 2}, {{350, 262}, 1}, {{2800, 2100}, 4}, {{2801, 2100}, 5}, {{100000, 75000}, 8}};
    // printScale gives the smallest whole scale at which the card covers the target, with a
    // minimum of 1 and a maximum of 8. 701 wide needs 2, 2800 by 2100 needs exactly 4, 2801 needs
    // 5, and 100000 is held to 8.
    for (const auto& r : scales) EXPECT_EQ(printScale(r.target, card, 8), r.scale) << r.target.width();
}

// Runs one of the PDF tools on a file; the PNG it writes, or a null image.
QImage popplerPng(const char* tool, const QStringList& options, const QString& pdf) {
    const QString program = QStandardPaths::findExecutable(QString::fromLatin1(tool));
    if (program.isEmpty()) return {};
    const QString stem = pdf + QLatin1Char('.') + QLatin1String(tool);
    QProcess p;
    // The PDF and an output stem are passed after the options. pdftoppm with -singlefile writes
    // stem.png, and pdfimages writes stem-000.png for the first image, so both names are tried.
    p.start(program, QStringList(options) << pdf << stem);
    if (!p.waitForFinished(60000) || p.exitCode() != 0) return {};
    for (const QString& file : {stem + ".png", stem + "-000.png"})
        if (QFile::exists(file)) return rgb32(QImage(file));
    return {};
}

// The smallest rectangle holding every pixel that is not near white.
QRect inked(const QImage& page) {
    // A gray level under 235 counts as ink. A blank page gives a null rectangle.
    QRect box;
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x)
            if (qGray(page.pixel(x, y)) < 235) box |= QRect(x, y, 1, 1);
    return box;
}

// Averages the absolute red, green and blue differences over all pixels of a, giving a value from
// 0 to 255. The two images are expected to be the same size.
double meanDifference(const QImage& a, const QImage& b) {
    double sum = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            sum += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) + std::abs(qBlue(p) - qBlue(q));
        }
    return sum / (3.0 * a.width() * a.height());
}

TEST(CardPrint, PrintsTheSharpCardCentredOnThePage) {
    // Both poppler tools are needed, so the test is skipped when either is missing.
    for (const char* tool : {"pdftoppm", "pdfimages"})
        if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty()) GTEST_SKIP() << tool << " is not installed";
    QTemporaryDir dir;
    const int dpi = 100;
    const struct {
        const char* what;
        QPageLayout::Orientation orientation;
    } pages[] = {{"portrait", QPageLayout::Portrait}, {"landscape", QPageLayout::Landscape}};
    for (const auto& pg : pages) {
        SCOPED_TRACE(pg.what);
        const QString pdf = dir.filePath(QString::fromLatin1(pg.what) + ".pdf");
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        printer.setResolution(dpi);
        // Page and margins of whole pixels at the resolution, so the page
        // renders the card's pixels where they were put.
        printer.setPageSize(QPageSize(QPageSize::Letter));
        printer.setPageOrientation(pg.orientation);
        // At 100 dpi, a Letter page is 850 by 1100 pixels and a 36-point margin is 50 pixels, so
        // the printable area is 750 by 1000 in portrait and 1000 by 750 in landscape.
        printer.setPageMargins(QMarginsF(36, 36, 36, 36), QPageLayout::Point);
        ASSERT_EQ(printCard(printer, "ana novak"), "");

        // The card sits in the middle of the printable area, as large as it
        // allows, in proportion.
        const QImage page = popplerPng("pdftoppm", {"-r", QString::number(dpi), "-png", "-singlefile"}, pdf);
        ASSERT_FALSE(page.isNull());
        const QRect area = printer.pageLayout().paintRectPixels(dpi);
        const QRect expected = fittedCardRect(area, QSize(700, 525));
        ASSERT_TRUE(expected.width() == area.width() || expected.height() == area.height());
        const QRect card = inked(page);
        // The card may sit one pixel off and be up to two pixels larger or smaller, to allow for
        // rounding in the rasteriser.
        EXPECT_LE(std::abs(card.left() - expected.left()), 1) << card.left();
        EXPECT_LE(std::abs(card.top() - expected.top()), 1) << card.top();
        EXPECT_LE(std::abs(card.width() - expected.width()), 2) << card.width();
        EXPECT_LE(std::abs(card.height() - expected.height()), 2) << card.height();

        // Sharp: the page holds the print-scale card reduced to the printer's
        // pixels, not the screen's card enlarged.
        const int scale = printScale(expected.size(), QSize(700, 525), 8);
        EXPECT_GT(scale, 1);
        const QImage sharp =
            headlessPicture("ana novak", scale).scaled(expected.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        // The image stored in the PDF must be exactly the scaled-up render reduced to the fitted
        // size.
        EXPECT_EQ(popplerPng("pdfimages", {"-png"}, pdf), sharp);
        const QImage blocky = headlessPicture("ana novak").scaled(expected.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        const QImage printed = page.copy(expected);
        // The page as printed must be closer to that sharp reduction than to the screen card
        // simply enlarged.
        EXPECT_LT(meanDifference(printed, sharp), meanDifference(printed, blocky));
    }
}

TEST(CardPrint, SaysWhyWhenThePrinterCannotStart) {
    QTemporaryDir dir;
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    // The folder does not exist, so printing cannot start; printCard must return a reason and
    // leave no file behind.
    printer.setOutputFileName(dir.filePath("no/such/folder/card.pdf"));
    EXPECT_NE(printCard(printer, "ana novak"), "");
    EXPECT_FALSE(QFile::exists(dir.filePath("no/such/folder/card.pdf")));
}

TEST_F(DesktopTest, PrintKeyOpensThePrintDialogAndCancelPrintsNothing) {
    Form1& f = makeForm(folder());
    DialogScript dialogs({{"ab"}});
    f.Form_Load();
    int shown = 0;
    // The watcher cancels every print dialog and counts how many were shown.
    ModalWatcher<QPrintDialog> cancel([&shown](QPrintDialog& d) {
        ++shown;
        d.reject();
    });
    MessageBoxCloser boxes;
    pressKeys(Qt::Key_P, Qt::ControlModifier);
    // One dialog, and after cancelling no message box appears and the form keeps running.
    EXPECT_EQ(shown, 1);
    EXPECT_TRUE(boxes.texts.empty());
    EXPECT_FALSE(f.ended());
}

}  // namespace
}  // namespace gc::desktop::test
