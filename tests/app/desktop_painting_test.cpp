// The painting as the window shows it: growing from the top in the frames of
// the animated card, at the animation's pace, and finished at once on a
// click or a key.
#include <QElapsedTimer>
#include <QEvent>
#include <QGuiApplication>
#include <QScreen>

#include "app/animation.h"
#include "app/desktop/picture_box.h"
#include "desktop_fixture.h"
#include "render/scan.h"

namespace gc::desktop::test {
namespace {

// The frames of a painting: each time Picture1 is painted showing another
// picture than before while a pass runs, the row about to be painted, the
// time and the picture.
struct FrameRecorder final : QObject {
    struct Frame {
        int row;
        qint64 ms;
        QImage picture;
    };
    // Records from the moment the first name has been given.
    FrameRecorder(Form1& f, const DialogScript& d) : form(f), dialogs(d) {
        clock.start();
        f.findChild<PictureBox*>("Picture1")->installEventFilter(this);
    }
    bool eventFilter(QObject*, QEvent* e) override {
        const int row = static_cast<int>(form.card().state().j.num());
        if (e->type() != QEvent::Paint || dialogs.seen().empty() || ended || row > scanRowLast) return false;
        QImage picture = desktop::qtView(form.picture().image()).copy();
        // Painted again for the window's own sake (focus, activation): the
        // same frame.
        if (!frames.empty() && frames.back().picture == picture) return false;
        frames.push_back({row, clock.elapsed(), std::move(picture)});
        return false;
    }
    std::vector<int> rows() const {
        std::vector<int> out;
        for (const Frame& f : frames) out.push_back(f.row);
        return out;
    }
    Form1& form;
    const DialogScript& dialogs;
    QElapsedTimer clock;
    std::vector<Frame> frames;
    bool ended = false;
};

const FramePlan plan = planFrames(defaultAnimationSeconds, scanRowLast + 1);

// At ratio 2 too, where a pass takes longer: the picture used to be black
// for about 0.1 s and then whole.
TEST_F(DesktopTest, PaintingIsShownGrowingInTheFramesOfTheAnimation) {
    for (const char* screenName : {"desk", "double"}) {
        SCOPED_TRACE(screenName);
        Form1& f = makeForm(folder());
        for (QScreen* screen : QGuiApplication::screens())
            if (screen->name() == QLatin1String(screenName)) putOn(screen);
        DialogScript dialogs({{"ana novak"}});
        FrameRecorder recorder(f, dialogs);
        QObject::connect(&f, &Form1::pictureFinished, [&] { recorder.ended = true; });
        f.Form_Load();

        ASSERT_EQ(recorder.rows(), plan.yields);
        EXPECT_EQ(recorder.frames[0].picture, headlessPictureUpTo("ana novak", 0)) << "the black picture first";
        const int middle = recorder.frames[20].row;
        EXPECT_EQ(recorder.frames[20].picture, headlessPictureUpTo("ana novak", middle));
        EXPECT_EQ(desktop::qtView(f.picture().image()), headlessPicture("ana novak"));
    }
}

// Each way of finishing the painting at once, tried at the third frame of a
// painting at its real pace: no frame is shown after it, and the card is
// finished as it would have been.
TEST_F(DesktopTest, AClickOrAKeyShowsThePaintingFinishedAtOnce) {
    const auto picture1 = [this] { return form->findChild<PictureBox*>("Picture1"); };
    // Getting ready (the focus, the active window) may repaint the frame on
    // show; what follows it may not show another.
    const struct {
        const char* how;
        std::function<void()> prepare;
        std::function<void()> act;
    } ways[] = {
        {"click on the picture", [] {}, [&] { QTest::mouseClick(picture1(), Qt::LeftButton); }},
        {"Esc",
         [this] {
             form->activateWindow();
             EXPECT_TRUE(QTest::qWaitForWindowActive(form.get()));
         },
         [this] { QTest::keyClick(form.get(), Qt::Key_Escape); }},
        {"Enter on the focused picture", [&] { picture1()->setFocus(); },
         [&] { QTest::keyClick(picture1(), Qt::Key_Return); }},
        {"Space on the focused picture", [&] { picture1()->setFocus(); },
         [&] { QTest::keyClick(picture1(), Qt::Key_Space); }},
    };
    constexpr std::size_t actAfter = 3;
    for (const auto& way : ways) {
        SCOPED_TRACE(way.how);
        finished = 0;
        Form1& f = makeForm(folder(), true);
        DialogScript dialogs({{"ana novak"}});
        FrameRecorder recorder(f, dialogs);
        QObject::connect(&f, &Form1::pictureFinished, [&] { recorder.ended = true; });
        QTimer poll;
        std::size_t framesBefore = 0;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (recorder.frames.size() < actAfter) return;
            poll.stop();
            way.prepare();
            framesBefore = recorder.frames.size();
            way.act();
        });
        poll.start(0);
        f.Form_Load();

        ASSERT_GE(framesBefore, actAfter);
        EXPECT_EQ(recorder.frames.size(), framesBefore) << "no frame after it";
        for (std::size_t k = 0; k < actAfter; ++k) {
            EXPECT_EQ(recorder.frames[k].row, plan.yields[k]);
            // A frame is never shown before its time in the animation.
            EXPECT_GE(recorder.frames[k].ms, plan.startMs(static_cast<int>(k)));
        }
        EXPECT_EQ(finished, 1);
        EXPECT_EQ(desktop::qtView(f.picture().image()), headlessPicture("ana novak"));
    }
}

// The buttons answer while the painting waits for its next frame.
TEST_F(DesktopTest, ButtonsWorkWhileThePaintingWaitsForItsNextFrame) {
    Form1& f = makeForm(folder(), true);
    DialogScript dialogs({{"ana novak"}});
    FrameRecorder recorder(f, dialogs);
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (recorder.frames.size() < 2) return;
        poll.stop();
        click("Command3");
        click("Command2");
    });
    poll.start(0);
    f.Form_Load();
    EXPECT_TRUE(QFile::exists(savedFile()));
    EXPECT_EQ(exits, 1);
    EXPECT_TRUE(f.ended());
    EXPECT_EQ(finished, 0);
    EXPECT_EQ(recorder.frames.size(), 2u);
}

}  // namespace
}  // namespace gc::desktop::test
