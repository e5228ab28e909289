/*
 * Runs the command-line tool through runCli and runCliUnder, which return its exit status,
 * standard output and standard error, and checks what each verb answers. The info tests parse the
 * JSON on standard output and replay its draws through makepalette and setparams with a scripted
 * generator and a fixed clock, so the printed palette and parameters must follow from the draws
 * alone. Other tests give malformed arguments, a bad SOURCE_DATE_EPOCH, or an output that cannot
 * be written, and expect status 2 or 1 with a single line on standard error. Render tests compare
 * the bytes written to a file with those written to standard output.
 */
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QFileInfo>
#include <QTemporaryDir>

#include "cli_runner.h"
#include "generator/palette.h"
#include "generator/params.h"
#include "runtime/clock.h"
#include "scripted_generator.h"

namespace gc {
namespace {

using test::runCli;
using test::runCliUnder;

// Uses EXPECT rather than ASSERT so a failed run or bad JSON is reported and the test goes on; in
// that case the returned object is empty and every field read from it is undefined.
QJsonObject infoOf(const std::vector<std::string>& args) {
    const auto r = runCli(args);
    EXPECT_EQ(r.status, 0) << r.err;
    QJsonParseError error{};
    const auto doc = QJsonDocument::fromJson(QByteArray::fromStdString(r.out), &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError) << r.out.substr(0, 200);
    return doc.object();
}

// Narrows each draw to float because the generator works in singles. A missing "draws" key gives
// an empty vector, which the size check in the first test catches.
std::vector<float> drawsOf(const QJsonObject& info) {
    std::vector<float> out;
    for (const auto& v : info["draws"].toArray()) out.push_back(static_cast<float>(v.toDouble()));
    return out;
}

TEST(CliInfo, PaletteAndParamsFollowFromTheDraws) {
    const QJsonObject info = infoOf({"info", "ana novak"});
    EXPECT_EQ(info["name"].toString(), "ana novak");
    // Nine counts the space in the two-word name.
    EXPECT_EQ(info["length"].toInt(), 9);
    // The expected seed is spelled out as a sum so the length of 9 appears in it.
    EXPECT_EQ(info["seed"].toInt(), 234567 + 9 * 879 + 729);
    EXPECT_EQ(info["imeslike"].toString(), "T20100103140509");  // SOURCE_DATE_EPOCH
    // The FixedClock below must give the same date and time as the printed imeslike,
    // T20100103140509, or setparams would derive different parameters from the same draws.
    const auto draws = drawsOf(info);
    ASSERT_EQ(draws.size(), 20u);

    // Replaying the printed draws through the procedures gives the printed
    // palette and parameters.
    test::ScriptedGenerator g(draws);
    PictureState s;
    makepalette(s, g);
    FixedClock clock("01-03-2010", "14:05:09");
    setparams(s, g, clock);
    const QJsonArray palette = info["palette"].toArray();
    ASSERT_EQ(palette.size(), 602);
    // Each printed colour is three numbers, compared with slots 1 to 3 of the matching s.pal
    // entry; slot 0 is not printed.
    for (int k = 0; k < 602; ++k)
        for (int c = 0; c < 3; ++c)
            ASSERT_EQ(palette[k].toArray()[c].toDouble(), s.pal[static_cast<std::size_t>(k)][static_cast<std::size_t>(c + 1)].num());
    const QJsonObject params = info["params"].toObject();
    EXPECT_EQ(params["tip1"].toDouble(), s.tip1.num());
    EXPECT_EQ(params["pozic0"].toDouble(), s.pozic0.num());
    EXPECT_EQ(params["fi0"].toDouble(), s.fi0.num());
    // r0 and fak3 hold singles and are printed as the shortest text for the single, so the double
    // read back can differ from the stored value widened to double. Narrowing both sides to float
    // makes them compare equal.
    EXPECT_EQ(static_cast<float>(params["r0"].toDouble()), static_cast<float>(s.r0.num()));
    EXPECT_EQ(static_cast<float>(params["fak3"].toDouble()), static_cast<float>(s.fak3.num()));
    // korakfi1 does not depend on the draws, so its value is fixed here.
    EXPECT_EQ(params["korakfi1"].toDouble(), 3e-05);
}

TEST(CliInfo, RepeatableAndDependsOnlyOnLengthAndCodeSum) {
    const auto first = runCli({"info", "ana novak"});
    const auto second = runCli({"info", "ana novak"});
    EXPECT_EQ(first.out, second.out);
    // "ab" and "ba" have the same length and the same characters, so they must give the same
    // draws. "ab" and "ac" have the same length but different characters, so they must not.
    EXPECT_EQ(drawsOf(infoOf({"info", "ab"})), drawsOf(infoOf({"info", "ba"})));
    EXPECT_NE(drawsOf(infoOf({"info", "ab"})), drawsOf(infoOf({"info", "ac"})));
}

TEST(CliInfo, SetOverridesAParameterWithItsWritersKind) {
    const QJsonObject plain = infoOf({"info", "ana novak"});
    const QJsonObject set = infoOf({"info", "ana novak", "--set", "tip1=16", "--set", "fi0=-3", "--set", "pozic0=1e9",
                                    "--set", "r0=0.1"});
    // --set changes only the parameters it names, after the draws; the random sequence stays the
    // same.
    EXPECT_EQ(set["draws"], plain["draws"]);
    EXPECT_EQ(set["params"].toObject()["tip1"].toDouble(), 16);
    EXPECT_EQ(set["params"].toObject()["fi0"].toDouble(), -3);
    EXPECT_EQ(set["params"].toObject()["pozic0"].toDouble(), 1e9);
    // r0 holds a single: 0.1 is stored as the nearest single and printed so.
    const auto r = runCli({"info", "x", "--set", "r0=0.1"});
    EXPECT_NE(r.out.find("\"r0\": 0.1,"), std::string::npos);
    // A slot that is not set keeps the value the draws gave it.
    EXPECT_EQ(set["params"].toObject()["tip2"], plain["params"].toObject()["tip2"]);
}

TEST(Cli, MistakesExitWithStatus2AndOneLine) {
    const struct {
        std::vector<std::string> args;
        const char* says;
    } rows[] = {
        {{"info", "Ana"}, "'A' at position 1"},
        {{"info", std::string(101, 'a')}, "101 characters"},
        {{"info"}, "needs a NAME"},
        {{"paint", "ana"}, "unknown command 'paint'"},
        {{}, "no command"},
        {{"info", "ana", "--set", "tip9=1"}, "unknown slot 'tip9'"},
        {{"info", "ana", "--set", "tip1=abc"}, "'abc' is not a number"},
        {{"info", "ana", "--set", "tip1=1.5x"}, "is not a number"},
        {{"info", "ana", "--set", "tip1"}, "SLOT=VALUE"},
        {{"info", "ana", "--set", "r0=1e39"}, "does not fit r0"},
        {{"info", "ana", "--set"}, "--set needs a value"},
        {{"info", "ana", "--frobnicate"}, "unknown option '--frobnicate'"},
        {{"info", "ana", "bob"}, "more than one name"},
        {{"render", "ana"}, "render needs -o FILE"},
        {{"trace", "ana"}, "trace needs --rows"},
        {{"trace", "ana", "--rows", "5-2"}, "--rows needs a range"},
        {{"trace", "ana", "--rows", "0-526"}, "--rows needs a range"},
        {{"trace", "ana", "--rows", "0-1", "--cols", "x-3"}, "--cols needs a range"},
        // Ill-formed UTF-8 is a bad character, not the letter it imitates.
        // Fault: the byte typed was told as a U+FFFD nobody typed.
        {{"info", "\xC1\xA1"}, "bad name: the name is not valid UTF-8 (byte 0xC1 at position 1)"},
        {{"info", "an\xED\xA0\x80"}, "(byte 0xED at position 3)"},
        {{"info", "ana\xff"}, "bad name: the name is not valid UTF-8 (byte 0xFF at position 4)"},
        {{"info", "ana", "--greeting", "hi\xff"}, "bad greeting: the greeting is not valid UTF-8 (byte 0xFF at position 3)"},
        {{"info", "ana", "--greeting", std::string(201, 'x')}, "bad greeting: the greeting has more than 200"},
        {{"render", "ana", "-o", "x.png", "--greeting", "two\nlines"}, "control character (U+000A) at position 4"},
        {{"batch", "-", "-o", "x", "--greeting", "tab\t"}, "control character (U+0009) at position 4"},
        {{"info", "ana", "--greeting"}, "--greeting needs a value"},
        {{"trace", "ana", "--rows", "0-1", "--greeting", "hi"}, "unknown option '--greeting' for trace"},
        // Fault: a repeated option silently overrode the first.
        {{"render", "ana", "-o", "a.png", "-o", "b.png"}, "-o is given more than once; give it once"},
        {{"render", "ana", "-o", "a.png", "--scale", "2", "--scale=1"}, "--scale is given more than once"},
        {{"batch", "-", "-o", "x", "--quiet", "--quiet"}, "--quiet is given more than once"},
        {{"info", "ana", "--greeting", "a", "--greeting", "b"}, "--greeting is given more than once"},
        {{"info", "ana", "-x"}, "unknown option '-x' for info"},
        {{"info", "ana", "--set=tip1"}, "SLOT=VALUE"},
        {{"info", "--", "-ana"}, "bad name: the name has '-' at position 1"},  // after "--", a name
        {{"render", "ana", "-o", "x.gif"}, "must end in .bmp, .png or .webp, or give --format"},
        {{"render", "ana", "-o", "x.png", "--format", "gif"}, "--format needs bmp, png or webp, got 'gif'"},
        {{"batch", "-", "-o", "-"}, "-o - is for render"},
    };
    // Each row must fail with status 2, print nothing on standard output, and give a message
    // containing its phrase. UTF-8 positions count bytes from 1, so in "an" followed by a bad
    // sequence the offending byte is at position 3.
    for (const auto& r : rows) {
        const auto res = runCli(r.args);
        SCOPED_TRACE(res.err);
        EXPECT_EQ(res.status, 2);
        EXPECT_TRUE(res.out.empty());
        EXPECT_NE(res.err.find(r.says), std::string::npos);
        // The first newline must be the last character. For an empty err, size()-1 wraps to npos
        // and this check alone would pass; the substring check above catches that case.
        EXPECT_EQ(res.err.find('\n'), res.err.size() - 1);  // one line
    }
}

TEST(CliInfo, TellsTheGreetingItWouldUse) {
    const struct {
        std::vector<std::string> args;
        QString greeting;
    } rows[] = {
        {{"info", "ana"}, "zelim ti veliko srece v letu 2010      www.greetcard.example"},
        {{"info", "ana", "--greeting", "sre\u010dno 2027 \"\u00df\""}, "sre\u010dno 2027 \"\u00df\""},
        {{"info", "ana", "--greeting", ""}, ""},
    };
    // The first row gives no greeting and gets the default text. The last row gives an empty
    // greeting, which is kept and not replaced by the default, so the tool must tell "given but
    // empty" apart from "not given".
    for (const auto& r : rows) {
        const auto res = runCli(r.args);
        ASSERT_EQ(res.status, 0) << res.err;
        const QJsonObject info = QJsonDocument::fromJson(QByteArray::fromStdString(res.out)).object();
        EXPECT_EQ(info["greeting"].toString(), r.greeting);
    }
}

// Fault: control characters in an argument were echoed raw, so a terminal
// escape given on the command line played on the terminal.
TEST(Cli, WhatAMessageEchoesCannotActOnATerminal) {
    const struct {
        std::vector<std::string> args;
        const char* says;
    } rows[] = {
        {{"info", "ana", "--x\x1b[2J"}, "unknown option '--x<U+001B>[2J'"},
        {{"pa\x1b]0;t\x07int"}, "unknown command 'pa<U+001B>]0;t<U+0007>int'"},
        {{"info", "ana", "--set", "tip1=\x1b[31m"}, "'<U+001B>[31m' is not a number"},
        {{"render", "ana", "-o", "card\r\xC2\x9B.jpg"}, "'card<U+000D><U+009B>.jpg'"},
        {{"trace", "ana", "--rows", "1-\x1b"}, "got '1-<U+001B>'"},
    };
    // Control characters in an echoed argument must come back as <U+XXXX>. A two-byte UTF-8
    // sequence for a C1 control shows as a single <U+009B>, so it is decoded before it is escaped.
    for (const auto& r : rows) {
        const auto res = runCli(r.args);
        EXPECT_EQ(res.status, 2);
        EXPECT_NE(res.err.find(r.says), std::string::npos) << res.err;
        // Every byte before the trailing newline must lie from 0x20 to 0x7F, so no raw control
        // byte and no multibyte sequence reaches the terminal.
        for (const char c : res.err.substr(0, res.err.size() - 1))
            EXPECT_FALSE(static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) >= 0x80) << res.err;
    }
}

// Fault: an out-of-range SOURCE_DATE_EPOCH gave picture names such as
// T10000101000000, and garbage fell back to the clock without a word.
TEST(Cli, SourceDateEpochIsADateOrAMistake) {
    const struct {
        const char* epoch;
        const char* imeslike;  // nullptr: refused
    } rows[] = {
        {"0", "T19700101000000"},
        {"1262527509", "T20100103140509"},
        {"253402300799", "T99991231235959"},
        {"00042", "T19700101000042"},
        {"253402300800", nullptr},
        {"-1", nullptr},
        {"18446744073709551616", nullptr},
        {"1e9", nullptr},
        {" 5", nullptr},
        {"+5", nullptr},
        {"12abc", nullptr},
        {"\x1b[2J", nullptr},
    };
    // Only plain decimal digits are accepted, and leading zeros are allowed: "00042" is 42
    // seconds. Signs, spaces, exponents, trailing text and values too large for 64 bits are
    // refused. 253402300799 gives the last second of 9999, and one more is refused.
    for (const auto& r : rows) {
        SCOPED_TRACE(r.epoch);
        // The second argument sets SOURCE_DATE_EPOCH for the run; null leaves it unset.
        const auto res = runCli({"info", "ana"}, r.epoch);
        if (r.imeslike) {
            EXPECT_EQ(res.status, 0) << res.err;
            EXPECT_NE(res.out.find(std::string("\"imeslike\": \"") + r.imeslike + '"'), std::string::npos);
            continue;
        }
        EXPECT_EQ(res.status, 2);
        EXPECT_TRUE(res.out.empty());
        EXPECT_NE(res.err.find("SOURCE_DATE_EPOCH must be a whole number of seconds from 0 to 253402300799"),
                  std::string::npos) << res.err;
        // A refused value is not echoed, so the escape in the last row never reaches standard
        // error.
        EXPECT_EQ(res.err.find('\x1b'), std::string::npos);
    }
    // Refused before any work: no file is written.
    QTemporaryDir dir;
    const std::string card = dir.filePath("card.png").toStdString();
    // An epoch of -1 with a render to a file must fail before the file is created.
    EXPECT_EQ(runCli({"render", "ana", "-o", card}, "-1").status, 2);
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(card)));
    // Unset or empty: the clock, a name of 14 digits.
    for (const char* clock : {static_cast<const char*>(nullptr), ""}) {
        const QJsonObject info = QJsonDocument::fromJson(QByteArray::fromStdString(runCli({"info", "ana"}, clock).out)).object();
        // 15 is the leading 'T' and 14 digits taken from the clock.
        EXPECT_EQ(info["imeslike"].toString().size(), 15);
    }
}

// Fault: a failed write on standard output was not noticed, and the tool
// exited 0 after writing part of its answer.
TEST(Cli, AnAnswerThatCannotBeWrittenIsAnError) {
    // ulimit -f 1 limits the output file to a single block. Trapping XFSZ as ignored makes an
    // oversized write fail with "File too large" instead of ending the process. ">&-" closes
    // standard output, so each write fails with "Bad file descriptor".
    const struct {
        const char* how;
        const char* shell;
        const char* reason;
    } ways[] = {
        {"a file size limit", "trap '' XFSZ; ulimit -f 1; exec \"$0\" \"$@\" > out", "File too large"},
        {"a closed standard output", "exec \"$0\" \"$@\" >&-", "Bad file descriptor"},
    };
    const std::vector<std::string> commands[] = {
        {"info", "ana"}, {"trace", "ana", "--rows", "0-1"}, {"--help"}, {"info", "ana", "--version"}};
    QTemporaryDir dir;
    for (const auto& w : ways) {
        for (const auto& args : commands) {
            SCOPED_TRACE(std::string(w.how) + ": " + args[0]);
            // The cd puts the "out" file of the first shell line inside the temporary folder.
            const auto res = runCliUnder(std::string("cd '") + dir.path().toStdString() + "' && " + w.shell, args);
            // The one-line version text fits in a single block, so under the size limit it
            // succeeds with status 0. Help, info and trace are expected to exceed it.
            if (args.back() == "--version" && std::string(w.how) == "a file size limit") {
                EXPECT_EQ(res.status, 0);  // a line fits in the limit
                continue;
            }
            EXPECT_EQ(res.status, 1);
            // The whole of standard error must be this one line, with the system's reason for the
            // failed write.
            EXPECT_EQ(res.err, std::string("greetcard-cli: cannot write the output: ") + w.reason + "\n");
        }
    }
}

TEST(Cli, HelpAndVersionWinWhereverTheyStand) {
    const struct {
        std::vector<std::string> args;
        const char* says;
    } rows[] = {
        {{"--version"}, "greetcard-cli "},
        {{"info", "ana", "--version"}, "greetcard-cli "},
        {{"render", "Bad Name", "--version"}, "greetcard-cli "},
        {{"info", "--frobnicate", "--help"}, "Usage:"},
        {{"trace", "-h"}, "Usage:"},
    };
    // --version and -h/--help take effect wherever they stand, even after a bad name or an unknown
    // option, which would otherwise give status 2.
    for (const auto& r : rows) {
        const auto res = runCli(r.args);
        EXPECT_EQ(res.status, 0) << res.err;
        EXPECT_NE(res.out.find(r.says), std::string::npos) << res.out;
        EXPECT_TRUE(res.err.empty());
    }
}

// Options in the forms other tools take: joined with '=' or to a short
// option, before or after the name.
TEST(Cli, OptionsInEveryFormGiveTheSameCard) {
    QTemporaryDir dir;
    const std::string a = dir.filePath("a.png").toStdString(), b = dir.filePath("b.png").toStdString();
    // The reference card uses separate arguments, with options after the name.
    ASSERT_EQ(runCli({"render", "ana", "-o", a, "--scale", "2", "--set", "tip1=3"}).status, 0);
    // The first form joins values with '=' and to the short -o, with the name last. The second
    // uses --output and puts the name after "--".
    const std::vector<std::string> forms[] = {
        {"render", "--scale=2", "-o" + b, "ana", "--set=tip1=3"},
        {"render", "--set", "tip1=3", "--output", b, "--scale", "2", "--", "ana"},
    };
    for (const auto& args : forms) {
        // Removing b first means a file left by the previous form cannot pass the comparison.
        QFile::remove(QString::fromStdString(b));
        const auto r = runCli(args);
        ASSERT_EQ(r.status, 0) << r.err;
        QFile fa(QString::fromStdString(a)), fb(QString::fromStdString(b));
        ASSERT_TRUE(fa.open(QIODevice::ReadOnly) && fb.open(QIODevice::ReadOnly));
        EXPECT_EQ(fa.readAll(), fb.readAll());
    }
}

// "-o -" writes the card to standard output, the bytes of the file.
TEST(CliRender, ToStandardOutput) {
    QTemporaryDir dir;
    const struct {
        std::vector<std::string> extra;
        const char* file;
    } rows[] = {{{}, "card.png"}, {{"--format", "bmp"}, "card.bmp"}, {{"--format=png"}, "card.png"}};
    // For each format, the card rendered to a file and the card sent to standard output must be
    // byte for byte the same, and standard error must stay empty.
    for (const auto& r : rows) {
        const std::string file = dir.filePath(r.file).toStdString();
        std::vector<std::string> toFile{"render", "ana", "-o", file}, toOut{"render", "ana", "-o", "-"};
        toFile.insert(toFile.end(), r.extra.begin(), r.extra.end());
        toOut.insert(toOut.end(), r.extra.begin(), r.extra.end());
        ASSERT_EQ(runCli(toFile).status, 0);
        const auto out = runCli(toOut);
        ASSERT_EQ(out.status, 0) << out.err;
        EXPECT_TRUE(out.err.empty());
        QFile f(QString::fromStdString(file));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(QByteArray::fromStdString(out.out), f.readAll()) << r.file;
    }
    // --format names the format whatever the file's name ends in.
    const std::string named = dir.filePath("card.png").toStdString();
    ASSERT_EQ(runCli({"render", "ana", "-o", named, "--format", "bmp"}).status, 0);
    QFile f(QString::fromStdString(named));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // "BM" is the start of a BMP file, so --format bmp wins over the .png ending.
    EXPECT_TRUE(f.read(2) == "BM");
    // A reader that goes away is a failed write, not a silent death.
    const auto gone = runCliUnder("\"$0\" \"$@\" | head -c 1 >/dev/null; exit ${PIPESTATUS[0]}",
                                  {"render", "ana", "-o", "-", "--scale", "2"});
    // The tool must survive the failed write and report it with status 1, instead of dying
    // silently.
    EXPECT_EQ(gone.status, 1);
    EXPECT_EQ(gone.err, "greetcard-cli: cannot write the card to standard output: Broken pipe\n");
}

TEST(Cli, EachVerbHasItsOwnHelp) {
    const struct {
        const char* verb;
        const char* says;
        const char* notSays;
    } rows[] = {
        {"info", "info --from CARD", "batch FILE"},
        {"render", "-o -", "trace NAME"},
        {"trace", "--rows A-B", "render NAME"},
        {"batch", "--quiet", "info NAME"},
    };
    // Each verb's help must show its own usage and must not show another verb's.
    for (const auto& r : rows) {
        const auto res = runCli({r.verb, "--help"});
        EXPECT_EQ(res.status, 0);
        EXPECT_NE(res.out.find(r.says), std::string::npos) << res.out;
        EXPECT_EQ(res.out.find(r.notSays), std::string::npos) << res.out;
    }
}

TEST(Cli, HelpDescribesTheTool) {
    const auto r = runCli({"--help"});
    EXPECT_EQ(r.status, 0);
    // The general help must mention every verb, option and environment variable listed here.
    for (const char* word : {"info", "render", "trace", "batch", "--set", "tip1", "SOURCE_DATE_EPOCH", "--format",
                             "--quiet", "-o -", "--scale", "--seconds", "--greeting", "--from", "--jobs", "--rows",
                             "--cols", "--version", "VERB --help", "130"})
        EXPECT_NE(r.out.find(word), std::string::npos) << word;
}

}  // namespace
}  // namespace gc
