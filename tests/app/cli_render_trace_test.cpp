#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <cmath>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

#include "cli_runner.h"
#include "image_decode.h"
#include "render/pipeline.h"
#include "runtime/number_text.h"
#include "webp_decode.h"

namespace gc {
namespace {

using test::runCli;
using test::runCliUnder;

std::vector<std::vector<std::string>> csv(const std::string& text) {
    std::vector<std::vector<std::string>> rows;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        std::vector<std::string> cells;
        std::istringstream l(line);
        std::string cell;
        while (std::getline(l, cell, ',')) cells.push_back(cell);
        rows.push_back(cells);
    }
    return rows;
}

TEST(CliRender, SameNameSameBytesInBothFormats) {
    QTemporaryDir dir;
    for (const char* ext : {".png", ".bmp"}) {
        const std::string a = dir.filePath(QString("a") + ext).toStdString();
        const std::string b = dir.filePath(QString("b") + ext).toStdString();
        ASSERT_EQ(runCli({"render", "ana novak", "-o", a}).status, 0);
        ASSERT_EQ(runCli({"render", "ana novak", "-o", b}, nullptr).status, 0);  // any clock
        QFile fa(QString::fromStdString(a)), fb(QString::fromStdString(b));
        ASSERT_TRUE(fa.open(QIODevice::ReadOnly) && fb.open(QIODevice::ReadOnly));
        EXPECT_EQ(fa.readAll(), fb.readAll()) << ext;
        const QImage image(QString::fromStdString(a));
        EXPECT_EQ(image.size(), QSize(700, 525));
    }
    // A Windows bitmap of 24 bits per pixel.
    QFile bmp(dir.filePath("a.bmp"));
    ASSERT_TRUE(bmp.open(QIODevice::ReadOnly));
    const QByteArray head = bmp.read(30);
    EXPECT_EQ(head.left(2), "BM");
    EXPECT_EQ(static_cast<unsigned char>(head[28]), 24);
}

TEST(CliRender, FailuresLeaveNoFile) {
    QTemporaryDir dir;
    const struct {
        std::string path;
        int status;
        const char* says;
    } rows[] = {
        {dir.filePath("missing/card.png").toStdString(), 1, "cannot write"},
        {dir.filePath("missing/card.webp").toStdString(), 1, "cannot write"},
        {dir.filePath("card.jpg").toStdString(), 2, "must end in .bmp, .png or .webp"},
        {dir.filePath("card").toStdString(), 2, "must end in .bmp, .png or .webp"},
        {dir.path().toStdString() + "/.png", 0, ""},  // a hidden file name is still a name
    };
    for (const auto& r : rows) {
        const auto res = runCli({"render", "ana", "-o", r.path});
        EXPECT_EQ(res.status, r.status) << r.path;
        if (r.status) {
            EXPECT_NE(res.err.find(r.says), std::string::npos) << res.err;
            EXPECT_NE(res.err.find(r.path), std::string::npos) << res.err;
            EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(r.path)));
        }
    }
    // Nothing but the hidden-name card was left in the folder.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot), QStringList{".png"});
}

// Fault: a full disk was reported as "Unknown error", with a stray line from
// the image library.
TEST(CliRender, AFailedWriteKeepsTheSystemsReasonAndLeavesNothing) {
    // "$1" is the folder written into; whatever is left in it is listed on
    // standard error after the tool's own words.
    const std::string runAndList = "\"$0\" \"${@:2}\"; s=$?; ls -A \"$1\" >&2; exit $s";
    const struct {
        const char* how;
        std::string shell;
        const char* reason;
    } ways[] = {
        {"a file size limit", "trap '' XFSZ; ulimit -f 1; " + runAndList, "File too large"},
        // A small file system of its own, in a mount namespace of its own.
        {"a full disk",
         "exec unshare -rm bash -c 'mount -t tmpfs -o size=64k tmpfs \"$1\" || exit 125; " + runAndList +
             "' \"$0\" \"$@\"",
         "No space left on device"},
    };
    for (const auto& w : ways) {
        for (const char* file : {"card.png", "card.bmp"}) {
            SCOPED_TRACE(std::string(w.how) + ", " + file);
            QTemporaryDir dir;
            const std::string path = dir.filePath(file).toStdString();
            const auto res = runCliUnder(w.shell, {dir.path().toStdString(), "render", "ana", "-o", path});
            if (res.status == 125 || res.err.find("unshare") != std::string::npos)
                GTEST_SKIP() << "no tmpfs: " << res.err;
            EXPECT_EQ(res.status, 1);
            // One line, in the system's words, and no file left behind.
            EXPECT_EQ(res.err, "greetcard-cli: cannot write '" + path + "': " + w.reason + "\n");
        }
    }
}

// Fault: -o replaced devices, pipes and what links led to with a regular
// file. Only a regular file is replaced, also behind a link.
TEST(CliRender, OnlyARegularFileIsReplaced) {
    QTemporaryDir dir;
    const auto at = [&](const char* name) { return dir.filePath(name).toStdString(); };
    ASSERT_EQ(mkfifo(at("fifo.png").c_str(), 0600), 0);
    ASSERT_TRUE(QDir(dir.path()).mkdir("folder.png"));
    ASSERT_EQ(symlink("fifo.png", at("to-fifo.png").c_str()), 0);
    ASSERT_EQ(symlink("folder.png", at("to-folder.png").c_str()), 0);
    ASSERT_EQ(symlink("nowhere.png", at("to-nowhere.png").c_str()), 0);
    const struct {
        const char* file;
        const char* says;
    } rows[] = {
        {"fifo.png", "it is not a regular file"},      {"folder.png", "it is a folder"},
        {"to-fifo.png", "it is not a regular file"},   {"to-folder.png", "it is a folder"},
        {"to-nowhere.png", "it is a link to nothing"},
    };
    for (const auto& r : rows) {
        const auto res = runCli({"render", "ana", "-o", at(r.file)});
        EXPECT_EQ(res.status, 1) << r.file;
        EXPECT_EQ(res.err, "greetcard-cli: cannot write '" + at(r.file) + "': " + r.says + "\n");
    }
    struct stat st {};
    ASSERT_EQ(stat(at("fifo.png").c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("nowhere.png")));

    // A link to a card replaces the card, keeps the link and the card's
    // permissions.
    QFile card(dir.filePath("card.png"));
    ASSERT_TRUE(card.open(QIODevice::WriteOnly));
    card.close();
    ASSERT_EQ(chmod(at("card.png").c_str(), 0640), 0);
    ASSERT_EQ(symlink("card.png", at("link.png").c_str()), 0);
    ASSERT_EQ(runCli({"render", "ana", "-o", at("link.png")}).status, 0);
    EXPECT_TRUE(QFileInfo(dir.filePath("link.png")).isSymLink());
    EXPECT_EQ(QImage(dir.filePath("card.png")).size(), QSize(700, 525));
    ASSERT_EQ(stat(at("card.png").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
}

TEST(CliRender, AnExistingFileIsReplacedWhole) {
    QTemporaryDir dir;
    const QString path = dir.filePath("card.bmp");
    QFile old(path);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write(QByteArray(5'000'000, 'x'));
    old.close();
    ASSERT_EQ(runCli({"render", "ana", "-o", path.toStdString()}).status, 0);
    EXPECT_EQ(QImage(path).size(), QSize(700, 525));
    EXPECT_LT(QFileInfo(path).size(), 5'000'000);
}

// Every traced position can be worked out again from the name's info and the
// position before it: trace shows the real carried values.
TEST(CliTrace, AgreesWithInfo) {
    const std::vector<std::string> set = {"--set", "tip1=15", "--set", "tip3=3"};
    auto args = std::vector<std::string>{"trace", "ana novak", "--rows", "262-263", "--cols", "340-360"};
    args.insert(args.end(), set.begin(), set.end());
    const auto trace = runCli(args);
    ASSERT_EQ(trace.status, 0) << trace.err;
    const auto rows = csv(trace.out);
    ASSERT_EQ(rows.size(), 1u + 2 * 21);
    EXPECT_EQ(rows[0].size(), 27u);
    EXPECT_EQ(rows[0][0], "i");
    EXPECT_EQ(rows[0][26], "color");

    auto infoArgs = std::vector<std::string>{"info", "ana novak"};
    infoArgs.insert(infoArgs.end(), set.begin(), set.end());
    const QJsonObject info = QJsonDocument::fromJson(QByteArray::fromStdString(runCli(infoArgs).out)).object();
    PictureState s;
    const QJsonArray palette = info["palette"].toArray();
    for (int k = 0; k < 602; ++k)
        for (int c = 0; c < 3; ++c)
            s.pal[static_cast<std::size_t>(k)][static_cast<std::size_t>(c + 1)] =
                Value::dbl(palette[k].toArray()[c].toDouble());
    const QJsonObject params = info["params"].toObject();
    const auto single = [&](const char* n) { return Value::single(static_cast<float>(params[n].toDouble())); };
    s.tip1 = single("tip1"), s.tip2 = single("tip2"), s.tip3 = single("tip3"), s.pozic0 = single("pozic0");
    s.r0 = single("r0"), s.fak1 = single("fak1"), s.fak2 = single("fak2"), s.fak3 = single("fak3");
    s.fi0 = Value::dbl(params["fi0"].toDouble());
    s.korakfi1 = Value::dbl(params["korakfi1"].toDouble());

    const auto num = [](const std::string& t) { return std::strtod(t.c_str(), nullptr); };
    int carried = 0;
    for (std::size_t n = 2; n < rows.size(); ++n) {
        const auto& prev = rows[n - 1];
        const auto& want = rows[n];
        if (num(want[0]) != num(prev[0]) + 1) continue;  // first of a row: its predecessor is not traced
        s.i = Value::i16(static_cast<std::int16_t>(num(want[0])));
        s.j = Value::i16(static_cast<std::int16_t>(num(want[1])));
        s.x = Value::dbl(num(want[2]));
        s.y = Value::dbl(num(want[3]));
        s.fi1 = Value::dbl(num(prev[4]));
        s.fi = Value::dbl(num(prev[7]));
        s.ba = Value::dbl(num(prev[8]));
        s.re = Value::dbl(num(prev[9]));
        s.gr = Value::dbl(num(prev[10]));
        s.bl = Value::dbl(num(prev[11]));
        s.barva = Value::dbl(num(prev[12]));
        polarpos(s);
        calcba(s);
        calcrgb(s);
        calcbarva(s);
        const PlotLocals p = plotLocals(s);
        char colour[8];
        std::snprintf(colour, sizeof colour, "%06X", static_cast<unsigned>(p.colour));
        const std::vector<std::string> got = {want[0],
                                              want[1],
                                              want[2],
                                              want[3],
                                              numberText(s.fi1),
                                              numberText(s.fit),
                                              numberText(s.r),
                                              numberText(s.fi),
                                              numberText(s.ba),
                                              numberText(s.re),
                                              numberText(s.gr),
                                              numberText(s.bl),
                                              numberText(s.barva),
                                              numberText(p.m),
                                              numberText(p.k),
                                              numberText(p.R),
                                              numberText(p.G),
                                              numberText(p.B),
                                              numberText(p.strokes[0].x1),
                                              numberText(p.strokes[0].y1),
                                              numberText(p.strokes[0].x2),
                                              numberText(p.strokes[0].y2),
                                              numberText(p.strokes[1].x1),
                                              numberText(p.strokes[1].y1),
                                              numberText(p.strokes[1].x2),
                                              numberText(p.strokes[1].y2),
                                              colour};
        EXPECT_EQ(got, want) << "position " << want[0] << ',' << want[1];
        if (want[0] == "350") ++carried;
    }
    EXPECT_EQ(carried, 2);  // variant 15 carried its base value at x = 0 on both rows
}

}  // namespace
}  // namespace gc

namespace gc {
namespace {

// What info --from prints for a card of that scale: info's answer for its
// name and the scale it was painted at.
std::string withScale(std::string info, int scale) {
    return info.insert(info.rfind('}'), ", \"scale\": " + std::to_string(scale));
}

TEST(CliNotes, APngCardTellsHowToMakeItAgain) {
    QTemporaryDir dir;
    const std::string card = dir.filePath("card.png").toStdString();
    const std::vector<std::string> set = {"--set", "tip1=3", "--set", "fi0=-0.25", "--set", "r0=0.1"};
    auto render = std::vector<std::string>{"render", "ana novak", "-o", card};
    render.insert(render.end(), set.begin(), set.end());
    ASSERT_EQ(runCli(render).status, 0);

    auto direct = std::vector<std::string>{"info", "ana novak"};
    direct.insert(direct.end(), set.begin(), set.end());
    const auto expected = runCli(direct);
    const auto fromCard = runCli({"info", "--from", card});
    EXPECT_EQ(fromCard.status, 0) << fromCard.err;
    EXPECT_EQ(fromCard.out, withScale(expected.out, 1));

    const QImage image(QString::fromStdString(card));
    EXPECT_EQ(image.text("greetcard-name"), "ana novak");
    EXPECT_EQ(image.text("greetcard-seed"), "243207");
    EXPECT_FALSE(image.text("greetcard-version").isEmpty());
    // Rendering from what info --from read gives the very same file.
    const std::string again = dir.filePath("again.png").toStdString();
    ASSERT_EQ(
        runCli({"render", "ana novak", "-o", again, "--set", "tip1=3", "--set", "fi0=-0.25", "--set", "r0=0.1"}).status,
        0);
    QFile a(QString::fromStdString(card)), b(QString::fromStdString(again));
    ASSERT_TRUE(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
    EXPECT_EQ(a.readAll(), b.readAll());
}

// Fault: notes were read through the image reader's text keys, which fold
// runs of white space and drop it at the ends: another name, another card.
TEST(CliNotes, NamesWithAnyWhiteSpaceComeBackExactly) {
    QTemporaryDir dir;
    const std::string card = dir.filePath("card.png").toStdString();
    for (const std::string name : {"a  b", " ana", "ana ", "  "}) {
        SCOPED_TRACE("'" + name + "'");
        ASSERT_EQ(runCli({"render", name, "-o", card}).status, 0);
        const auto fromCard = runCli({"info", "--from", card});
        EXPECT_EQ(fromCard.status, 0) << fromCard.err;
        EXPECT_EQ(fromCard.out, withScale(runCli({"info", name}).out, 1));
    }
}

// Writes bytes to a new file in dir and gives its path.
std::string fileWith(const QTemporaryDir& dir, const char* name, const QByteArray& bytes) {
    QFile f(dir.filePath(name));
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    return f.fileName().toStdString();
}

TEST(CliNotes, AGreetingIsRecordedAndGivenBack) {
    QTemporaryDir dir;
    const std::string own = dir.filePath("own.png").toStdString(), plain = dir.filePath("plain.png").toStdString();
    const std::string greeting = "sre\u010dno 2027 \u00e4\u00f6\u00fc \u00f1 \u0142 \u00df";
    ASSERT_EQ(runCli({"render", "ana", "-o", own, "--greeting", greeting}).status, 0);
    ASSERT_EQ(runCli({"render", "ana", "-o", plain}).status, 0);
    const auto fromCard = runCli({"info", "--from", own});
    ASSERT_EQ(fromCard.status, 0) << fromCard.err;
    EXPECT_EQ(fromCard.out, withScale(runCli({"info", "ana", "--greeting", greeting}).out, 1));
    // A greeting given with --from still has the last word.
    EXPECT_NE(runCli({"info", "--from", own, "--greeting", "hi"}).out.find("\"greeting\": \"hi\""), std::string::npos);
    // A card with the default caption carries no greeting note at all.
    QFile file(QString::fromStdString(plain));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_FALSE(file.readAll().contains("greetcard-greeting"));
    EXPECT_NE(runCli({"info", "--from", plain}).out.find("\"greeting\": \"zelim ti"), std::string::npos);
}

TEST(CliNotes, FilesThatCannotBeReadBack) {
    QTemporaryDir dir;
    const std::string bmp = dir.filePath("card.bmp").toStdString();
    ASSERT_EQ(runCli({"render", "ana", "-o", bmp}).status, 0);
    const std::string text = fileWith(dir, "notes.txt", "not an image");
    const std::string webp = dir.filePath("card.webp").toStdString();
    ASSERT_EQ(runCli({"render", "ana", "-o", webp, "--seconds", "1"}).status, 0);
    // 55 bytes whose name note claims 2 GB: it used to be allocated in full.
    const std::string hostile =
        fileWith(dir, "hostile.png",
                 QByteArray::fromHex("89504e470d0a1a0a0000000d494844520000000100000001080200000090775"
                                     "3de7fffffff74455874677265657463617264") +
                     "-name");
    const std::string fifo = dir.filePath("fifo.png").toStdString();
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // A card whose seed note was changed by hand, checksum and all.
    const std::string card = dir.filePath("card.png").toStdString();
    ASSERT_EQ(runCli({"render", "ana", "-o", card}).status, 0);
    QImage edited(QString::fromStdString(card));
    edited.setText("greetcard-seed", "1");
    ASSERT_TRUE(edited.save(QString::fromStdString(card)));
    const struct {
        std::vector<std::string> args;
        const char* says;
    } rows[] = {
        {{"info", "--from", bmp}, "carries no card notes"},
        // Fault: the tool's own WebP was "not an image".
        {{"info", "--from", webp}, "carries no card notes"},
        {{"info", "--from", text}, "cannot read"},
        {{"info", "--from", dir.filePath("missing.png").toStdString()}, "cannot read"},
        {{"info", "ana", "--from", bmp}, "not both"},
        {{"info", "--from", hostile}, "the file ends inside the chunk at byte 33 (it claims 2147483647 bytes"},
        {{"info", "--from", fifo}, "not a regular file"},
        {{"info", "--from", dir.path().toStdString()}, "is a folder"},
        {{"info", "--from", card}, "its seed note says 1 but its name gives the seed 235506"},
    };
    for (const auto& r : rows) {
        const auto res = runCli(r.args);
        EXPECT_EQ(res.status, 2) << r.says;
        EXPECT_NE(res.err.find(r.says), std::string::npos) << res.err;
        EXPECT_TRUE(res.out.empty());
    }
}

// Fault: a greeting of "a" and 199 combining accents painted its marks over
// 486 rows of the picture. The caption stays in its band, rows 490 and on
// (N times that at scale N).
TEST(CliGreeting, AGreetingOfOnesOwnChangesOnlyTheCaption) {
    std::string marks = "a";
    for (int k = 0; k < 199; ++k) marks += "\u0301";
    const struct {
        std::string greeting;
        int scale;
    } rows[] = {{"happy 2027", 1}, {marks, 1}, {marks, 2}, {"\u00c9\u0301\u0301\u0301 \u017d\u0300\u0300", 1}};
    QTemporaryDir dir;
    for (const auto& r : rows) {
        SCOPED_TRACE(r.greeting.substr(0, 12) + " at scale " + std::to_string(r.scale));
        const QString plain = dir.filePath("plain.png"), own = dir.filePath("own.png");
        const std::string scale = std::to_string(r.scale);
        ASSERT_EQ(runCli({"render", "ana novak", "-o", plain.toStdString(), "--scale", scale}).status, 0);
        const auto res =
            runCli({"render", "ana novak", "-o", own.toStdString(), "--greeting", r.greeting, "--scale", scale});
        ASSERT_EQ(res.status, 0) << res.err;
        const QImage a(plain), b(own);
        const QRect above(0, 0, 700 * r.scale, 490 * r.scale);
        EXPECT_EQ(a.copy(above), b.copy(above));
        EXPECT_NE(a, b);
    }
}

// Fault: a greeting wider than the card was cut at its edge without a word
// (90, 100 and 200 'x' gave the same card). What does not fit is refused,
// saying how much would.
TEST(CliGreeting, AGreetingThatDoesNotFitIsRefusedSayingHowMuchFits) {
    QTemporaryDir dir;
    const std::string card = dir.filePath("card.png").toStdString();
    for (const int n : {90, 200}) {
        const auto r =
            runCli({"render", "ana", "-o", card, "--greeting", std::string(static_cast<std::size_t>(n), 'x')});
        EXPECT_EQ(r.status, 2) << n;
        EXPECT_NE(r.err.find("bad greeting: the greeting is "), std::string::npos) << r.err;
        EXPECT_NE(r.err.find(" characters fit\n"), std::string::npos) << r.err;
        EXPECT_NE(r.err.find("of " + std::to_string(n) + " characters"), std::string::npos) << r.err;
    }
    // The same words for info and batch, before any file is made.
    const std::string wide(100, 'w');
    const auto info = runCli({"info", "ana", "--greeting", wide});
    const auto batch = runCliUnder("exec \"$0\" \"$@\" </dev/null",
                                   {"batch", "-", "-o", dir.filePath("out").toStdString(), "--greeting", wide});
    EXPECT_EQ(info.status, 2);
    EXPECT_EQ(batch.err, info.err);
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("out")));
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(card)));
    // A long name may still run past the edge, and a narrow greeting of many
    // characters fits.
    EXPECT_EQ(runCli({"render", std::string(100, 'm'), "-o", card, "--greeting", std::string(60, 'x')}).status, 0);
    EXPECT_EQ(runCli({"render", "ana", "-o", card, "--greeting", std::string(120, '.')}).status, 0);
}

// The bytes of a file, or empty when it cannot be read.
QByteArray fileBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Fault: every scale recorded 96 dpi, so a print came out N times larger.
TEST(CliScale, APrintSaysItsSizeAndItsScale) {
    QTemporaryDir dir;
    for (const int scale : {1, 2, 4}) {
        SCOPED_TRACE(scale);
        const QString card = dir.filePath("card.png");
        ASSERT_EQ(runCli({"render", "ana", "-o", card.toStdString(), "--scale", std::to_string(scale)}).status, 0);
        const QImage image(card);
        EXPECT_EQ(image.dotsPerMeterX(), std::lround(scale * 96 / 0.0254));
        EXPECT_EQ(image.dotsPerMeterY(), image.dotsPerMeterX());
        // Every scale prints at the size of the 1x card.
        EXPECT_NEAR(image.width() / (image.dotsPerMeterX() / 1000.0), 185.2, 0.1);  // millimetres
        const auto info = runCli({"info", "--from", card.toStdString()});
        EXPECT_NE(info.out.find("\"scale\": " + std::to_string(scale) + "}"), std::string::npos) << info.out;
        EXPECT_EQ(fileBytes(card).contains("greetcard-scale"), scale > 1);
    }
}

// Fault: an animation at scale 8 took 33 s and 791 MB.
TEST(CliScale, AnAnimationTooLargeIsRefusedWithTheReason) {
    QTemporaryDir dir;
    for (const char* scale : {"4", "8"}) {
        const auto r = runCli({"render", "ana", "-o", dir.filePath("a.webp").toStdString(), "--scale", scale});
        EXPECT_EQ(r.status, 2);
        EXPECT_NE(r.err.find(std::string("--scale ") + scale + " is too large for an animated card: at most 3"),
                  std::string::npos)
            << r.err;
    }
    EXPECT_TRUE(QDir(dir.path()).isEmpty());
}

// Fault: a file name that is not UTF-8 was written under another name, and
// an existing Latin-1 folder could not be found. Names are bytes.
TEST(CliRender, FileNamesAreTheirBytes) {
    QTemporaryDir dir;
    const std::string base = dir.path().toStdString();
    const std::string latin1 = base + "/cart\xe9";
    ASSERT_EQ(mkdir(latin1.c_str(), 0700), 0);
    const std::string cards[] = {base + "/card\xff.png", latin1 + "/card.bmp"};
    for (const std::string& card : cards) {
        const auto r = runCli({"render", "ana", "-o", card});
        EXPECT_EQ(r.status, 0) << r.err;
        struct stat st {};
        EXPECT_EQ(stat(card.c_str(), &st), 0) << r.err;
    }
    // No names: an empty folder.
    const auto batch = runCliUnder("exec \"$0\" \"$@\" </dev/null", {"batch", "-", "-o", base + "/out\xff"});
    EXPECT_EQ(batch.status, 0) << batch.err;
    struct stat st {};
    EXPECT_EQ(stat((base + "/out\xff").c_str(), &st), 0);
    // Fault: the temporary file beside a card of the longest name a folder
    // allows had a name too long to make.
    const std::string longest = base + "/" + std::string(251, 'a') + ".png";
    const auto r = runCli({"render", "ana", "-o", longest});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(stat(longest.c_str(), &st), 0);
}

// Fault: under a memory limit the tool aborted (status 134) or blamed the
// encoder. Whatever step runs out, it says so in one line and leaves nothing.
TEST(CliRender, NotEnoughMemoryIsSaidSo) {
    QTemporaryDir dir;
    const std::string card = dir.filePath("big.png").toStdString();
    // From the libraries' own start-up to the threads and buffers of a print.
    for (const char* limit : {"30000", "40000", "50000", "60000", "100000", "110000", "120000"}) {
        SCOPED_TRACE(limit);
        const auto r = runCliUnder(std::string("ulimit -v ") + limit + "; exec \"$0\" \"$@\"",
                                   {"render", "ana", "-o", card, "--scale", "4"});
        if (r.status == 0) {  // this machine's libraries fit the limit
            QFile::remove(QString::fromStdString(card));
            continue;
        }
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.err.find("not enough memory\n"), std::string::npos) << r.err;
        EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << r.err;
    }
    EXPECT_TRUE(QDir(dir.path()).isEmpty());
}

TEST(CliAnimation, EndsOnThePngCardAndTakesTheTimeAsked) {
    QTemporaryDir dir;
    const std::string png = dir.filePath("card.png").toStdString();
    const std::string webp = dir.filePath("card.WebP").toStdString();  // the ending in any case
    ASSERT_EQ(runCli({"render", "eve", "-o", png}).status, 0);
    const auto r = runCli({"render", "eve", "-o", webp, "--seconds", "2"});
    ASSERT_EQ(r.status, 0) << r.err;
    QFile file(QString::fromStdString(webp));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const auto got = test::decodeAnimation(file.readAll().toStdString());
    ASSERT_TRUE(got.ok);
    EXPECT_GE(got.frames.size(), 40u);
    EXPECT_EQ(got.endMs.back(), 2000);
    EXPECT_TRUE(got.frames.back() == test::readImage(png));
}

TEST(CliAnimation, SecondsOnlyFromOneToTwentyAndOnlyForAnimations) {
    QTemporaryDir dir;
    const std::string webp = dir.filePath("card.webp").toStdString();
    const std::string png = dir.filePath("card.png").toStdString();
    const struct {
        std::vector<std::string> args;
        const char* says;
    } rows[] = {
        {{"render", "ana", "-o", webp, "--seconds", "0"}, "--seconds needs a whole number from 1 to 20, got '0'"},
        {{"render", "ana", "-o", webp, "--seconds", "21"}, "got '21'"},
        {{"render", "ana", "-o", webp, "--seconds", "2.5"}, "got '2.5'"},
        {{"render", "ana", "-o", webp, "--seconds"}, "--seconds needs a value"},
        {{"render", "ana", "-o", png, "--seconds", "3"}, "--seconds is for animated cards"},
        {{"batch", "-", "-o", dir.filePath("out").toStdString(), "--seconds", "3"}, "--seconds is for animated cards"},
        {{"info", "ana", "--seconds", "3"}, "unknown option '--seconds' for info"},
    };
    for (const auto& r : rows) {
        const auto res = runCli(r.args);
        SCOPED_TRACE(res.err);
        EXPECT_EQ(res.status, 2);
        EXPECT_NE(res.err.find(r.says), std::string::npos);
    }
    EXPECT_TRUE(QDir(dir.path()).isEmpty());
}

TEST(CliScale, PrintSizesAndWrongScales) {
    QTemporaryDir dir;
    const std::string big = dir.filePath("big.png").toStdString();
    ASSERT_EQ(runCli({"render", "ana", "-o", big, "--scale", "2"}).status, 0);
    EXPECT_EQ(QImage(QString::fromStdString(big)).size(), QSize(1400, 1050));
    for (const char* wrong : {"0", "9", "x", "1.5", ""}) {
        const auto r = runCli({"render", "ana", "-o", big, "--scale", wrong});
        EXPECT_EQ(r.status, 2) << wrong;
        EXPECT_NE(r.err.find("--scale needs a whole number from 1 to 8"), std::string::npos) << r.err;
    }
}

}  // namespace
}  // namespace gc
