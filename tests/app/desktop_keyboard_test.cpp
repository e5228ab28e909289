// The window from the keyboard and for screen readers: the picture's tab
// stop names the card and shows its focus, Enter presses a focused button,
// the name dialog and its field are named.
#include <QAccessible>

#include "app/desktop/picture_box.h"
#include "desktop_fixture.h"
#include "output/greeting.h"

namespace gc::desktop::test {
namespace {

bool anyNonBlack(const QImage& image) {
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if ((image.pixel(x, y) & 0xFFFFFF) != 0) return true;
    return false;
}

TEST_F(DesktopTest, PictureTabStopIsNamedByTheCaptionAndShowsItsFocus) {
    Form1& f = makeForm(folder());
    DialogScript dialogs({{"ana novak"}});
    f.Form_Load();
    auto* picture1 = f.findChild<PictureBox*>("Picture1");
    EXPECT_EQ(picture1->accessibleName().toStdString(), captionText("ana novak"));
    EXPECT_FALSE(picture1->accessibleDescription().isEmpty());

    // The ring lies on the black margin around the picture.
    const QRect ring = picture1->focusRing();
    const QRect topEdge(ring.left(), ring.top(), ring.width(), 1);
    f.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
    button("Command2").setFocus();
    EXPECT_FALSE(anyNonBlack(f.grab(topEdge).toImage()));
    picture1->setFocus();
    ASSERT_TRUE(picture1->hasFocus());
    EXPECT_TRUE(anyNonBlack(f.grab(topEdge).toImage()));
    // ...and leaves the picture as it is.
    EXPECT_EQ(picture1->grab().toImage().convertToFormat(QImage::Format_RGB32), desktop::qtView(f.picture().image()));
}

TEST_F(DesktopTest, EnterPressesTheFocusedButton) {
    Form1& f = makeForm(folder());
    DialogScript dialogs({{"ana novak"}, {"ab"}});
    f.Form_Load();
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter}) {
        button("Command3").setFocus();
        QTest::keyClick(&button("Command3"), key);
        EXPECT_TRUE(QFile::exists(savedFile())) << key;
        QFile::remove(savedFile());
    }
    button("Command5").setFocus();
    QTest::keyClick(&button("Command5"), Qt::Key_Return);
    EXPECT_EQ(dialogs.seen().size(), 2u);
    EXPECT_EQ(f.card().state().t, "ab");
    EXPECT_EQ(exits, 0);
}

TEST(NameEntryDialogWindow, DialogAndFieldAreNamedByThePrompt) {
    NameEntryDialog d(
        QString::fromUtf8("enter your name and surname\rsmall letters (lowercase, no \u010D\u0161\u017E)"), nullptr);
    EXPECT_EQ(d.accessibleName(), "enter your name and surname");
    EXPECT_EQ(d.field()->accessibleName(), "enter your name and surname");
    EXPECT_EQ(d.field()->accessibleDescription(),
              QString::fromUtf8("small letters (lowercase, no \u010D\u0161\u017E)"));
}

}  // namespace
}  // namespace gc::desktop::test
