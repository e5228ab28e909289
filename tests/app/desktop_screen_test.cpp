// What the window shows: the picture on screens of every pixel density, the
// save tick while it runs, the window's icon.
#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QPaintEvent>
#include <QScreen>
#include <cmath>

#include "app/desktop/layout.h"
#include "app/desktop/picture_box.h"
#include "cli_runner.h"
#include "desktop_fixture.h"

namespace gc::desktop::test {
namespace {

QScreen* screenNamed(const char* name) {
    for (QScreen* s : QGuiApplication::screens())
        if (s->name() == QLatin1String(name)) return s;
    return nullptr;
}

QImage rgb32(const QImage& image) { return image.convertToFormat(QImage::Format_RGB32); }

// Mean difference of all channels of two images of one size, 0 to 255.
double meanDifference(const QImage& a, const QImage& b) {
    const QImage x = rgb32(a), y = rgb32(b);
    if (x.size() != y.size()) return 255;
    double sum = 0;
    for (int row = 0; row < x.height(); ++row)
        for (int col = 0; col < x.width(); ++col) {
            const QRgb p = x.pixel(col, row), q = y.pixel(col, row);
            sum += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) + std::abs(qBlue(p) - qBlue(q));
        }
    return sum / (3.0 * x.width() * x.height());
}

// What Picture1 puts on the screen, in device pixels.
QImage onScreen(Form1& f) { return rgb32(f.findChild<PictureBox*>("Picture1")->grab().toImage()); }

TEST(ScreenScale, NextWholeNumberUpToTheLargest) {
    const struct {
        double ratio;
        int scale;
    } rows[] = {
        {1, 1}, {0.75, 1}, {1.25, 2}, {1.5, 2}, {2, 2}, {2.0000001, 2}, {2.5, 3}, {3, 3}, {4, 4}, {6, 4}, {NAN, 1},
    };
    for (const auto& r : rows) EXPECT_EQ(screenScale(r.ratio), r.scale) << r.ratio;
}

// The CLI's --scale 2 card, as a user would make it.
QImage cliCard(const QString& file, int scale) {
    const auto cli = gc::test::runCli({"render", "ana novak", "-o", file.toStdString(), "--scale", std::to_string(scale)});
    EXPECT_EQ(cli.status, 0) << cli.err;
    return rgb32(QImage(file));
}

TEST_F(DesktopTest, HighResolutionScreenShowsThePrintScaleCardAndKeepsTheLayout) {
    const QImage sharp = cliCard(dir.filePath("scale2.png"), 2);
    const QImage small = headlessPicture("ana novak");
    ASSERT_EQ(sharp.size(), QSize(1400, 1050));
    const struct {
        const char* screen;
        double ratio;
    } screens[] = {{"double", 2}, {"half-again", 1.5}};
    for (const auto& s : screens) {
        SCOPED_TRACE(s.screen);
        QScreen* screen = screenNamed(s.screen);
        ASSERT_NE(screen, nullptr);
        ASSERT_EQ(screen->devicePixelRatio(), s.ratio);
        Form1& f = makeForm(folder());
        putOn(screen);
        DialogScript dialogs({{"ana novak"}});
        f.Form_Load();
        ASSERT_EQ(f.devicePixelRatioF(), s.ratio);
        EXPECT_EQ(f.picture().scale(), 2);

        const QImage shown = onScreen(f);
        ASSERT_EQ(shown.size(), (QSizeF(700, 525) * s.ratio).toSize());
        if (s.ratio == 2) {
            EXPECT_EQ(shown, sharp);
        } else {
            // Smoothly reduced from the sharp card: much closer to it than
            // the small card enlarged is.
            const QImage reduced = sharp.scaled(shown.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
            const QImage enlarged = small.scaled(shown.size(), Qt::IgnoreAspectRatio, Qt::FastTransformation);
            EXPECT_LT(meanDifference(shown, reduced), 0.5 * meanDifference(shown, enlarged));
        }
        // Positions stay logical, and what is read back, copied and saved is
        // the card at its own size.
        for (const ControlPlace& c : form1Controls)
            EXPECT_EQ(f.findChild<QWidget*>(c.name)->geometry(), c.rect) << c.name;
        EXPECT_EQ(desktop::qtView(f.picture().image()), small);
        pressKeys(Qt::Key_C, Qt::ControlModifier);
        EXPECT_EQ(rgb32(QGuiApplication::clipboard()->image()), small);
        click("Command3");
        EXPECT_EQ(rgb32(QImage(savedFile())), small);
        QFile::remove(savedFile());
    }
}

// The picture grows as the scan goes and the buttons answer, at ratio 2 too.
TEST_F(DesktopTest, HighResolutionPictureGrowsAndASaveDuringTheScanKeepsTheSmallCard) {
    Form1& f = makeForm(folder());
    putOn(screenNamed("double"));
    DialogScript dialogs({{"ana novak"}});
    QImage shownAtSave;
    AtRow press(f, 120, [&] {
        click("Command3");
        shownAtSave = onScreen(f);
    });
    f.Form_Load();
    ASSERT_EQ(press.fired, 1);
    EXPECT_EQ(shownAtSave, headlessPictureUpTo("ana novak", press.row(), 2));
    EXPECT_EQ(rgb32(QImage(savedFile())), headlessPictureUpTo("ana novak", press.row()));
    EXPECT_EQ(onScreen(f), headlessPicture("ana novak", 2));
    EXPECT_EQ(finished, 1);
}

// Fault: the tick used to show only where it ends, the save not yielding.
TEST_F(DesktopTest, SaveTickIsRepaintedColumnByColumn) {
    struct PaintRecorder final : QObject {
        std::vector<QRegion> regions;
        std::vector<int> rightmostWhite;  // of the tick row, as the layer holds it then
        const Form1* form = nullptr;
        bool eventFilter(QObject*, QEvent* e) override {
            if (e->type() != QEvent::Paint) return false;
            const QRegion band = static_cast<QPaintEvent*>(e)->region() & QRect(0, 550, 760, 25);
            if (band.isEmpty()) return false;
            regions.push_back(band);
            int right = -1;
            for (int x = 0; x < 760; ++x)
                if (form->windowLayer().pixel(x, 563) == 0xFFFFFFFF) right = x;
            rightmostWhite.push_back(right);
            return false;
        }
    } recorder;
    Form1& f = makeForm(folder());
    DialogScript dialogs({{"ab"}});
    f.Form_Load();
    QCoreApplication::processEvents();
    recorder.form = &f;
    f.installEventFilter(&recorder);
    click("Command3");
    f.removeEventFilter(&recorder);

    ASSERT_EQ(recorder.regions.size(), 701u);
    for (std::size_t k = 0; k < recorder.regions.size(); ++k) {
        const int column = static_cast<int>(k);
        // The black line and the white one, two columns apart.
        const QRegion tick = QRegion(column + 29, 560, 1, 8) | QRegion(column + 31, 560, 1, 8);
        ASSERT_EQ(recorder.regions[k], tick) << "column " << column;
        ASSERT_EQ(recorder.rightmostWhite[k], column + 31) << "column " << column;
    }
}

// Whether every block of n × n pixels of an image is of one colour: a
// picture enlarged from one n times smaller.
bool madeOfBlocks(const QImage& image, int n) {
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != image.pixel(x - x % n, y - y % n)) return false;
    return true;
}

// Fault: the caption's "*" and the save tick were drawn in window pixels and
// enlarged to the screen's: blocky at ratio 2, blurred at 1.5.
TEST_F(DesktopTest, AsteriskAndSaveTickAreDrawnAtTheScreensResolution) {
    const QRect asterisk(0, 0, 16, 20), tickBand(700, 556, 40, 16);
    for (const char* name : {"double", "half-again"}) {
        SCOPED_TRACE(name);
        Form1& f = makeForm(folder());
        putOn(screenNamed(name));
        DialogScript dialogs({{"ab"}});
        f.Form_Load();
        click("Command3");
        const qreal ratio = f.devicePixelRatioF();

        const QImage star = rgb32(f.grab(asterisk).toImage());
        ASSERT_EQ(star.size(), (QSizeF(asterisk.size()) * ratio).toSize());
        const QImage enlarged =
            rgb32(f.windowLayer().copy(asterisk)).scaled(star.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        EXPECT_FALSE(madeOfBlocks(star, 2));
        EXPECT_NE(star, enlarged);
        EXPECT_NE(star, rgb32(f.windowLayer().copy(asterisk)).scaled(star.size()));

        // The tick is white on black with nothing between, two window pixels
        // wide at its end (730 and 731).
        const QImage tick = rgb32(f.grab(tickBand).toImage());
        int whiteInRow = 0;
        for (int y = 0; y < tick.height(); ++y)
            for (int x = 0; x < tick.width(); ++x) {
                const QRgb p = tick.pixel(x, y);
                ASSERT_TRUE(p == 0xFF000000 || p == 0xFFFFFFFF) << x << "," << y;
                whiteInRow += y == tick.height() / 2 && p == 0xFFFFFFFF;
            }
        EXPECT_EQ(whiteInRow, qRound(732 * ratio) - qRound(730 * ratio));
    }
}

// A window moved to a screen of another resolution draws its "*" again at it.
TEST_F(DesktopTest, WindowMovedToASharperScreenRedrawsItsAsterisk) {
    Form1& f = makeForm(folder());
    DialogScript dialogs({{"ab"}});
    f.Form_Load();
    putOn(screenNamed("double"));
    ASSERT_EQ(f.devicePixelRatioF(), 2);
    const QImage star = rgb32(f.grab(QRect(0, 0, 16, 20)).toImage());
    EXPECT_FALSE(madeOfBlocks(star, 2));
}

TEST_F(DesktopTest, WindowShowsTheProgramsOwnIcon) {
    Form1& f = makeForm(folder());
    const QIcon icon = f.windowIcon();
    ASSERT_FALSE(icon.isNull());
    for (const int size : {16, 48, 256}) {
        const QImage built(QStringLiteral(GREETCARD_ICON_DIR "/hicolor/%1x%1/apps/greetcard.png").arg(size));
        ASSERT_FALSE(built.isNull()) << size;
        EXPECT_EQ(rgb32(icon.pixmap(QSize(size, size), 1.0).toImage()), rgb32(built)) << size;
    }
}

}  // namespace
}  // namespace gc::desktop::test
