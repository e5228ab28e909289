#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <csignal>
#include <sys/mman.h>
#include <thread>
#include <unistd.h>

#include "app/card_order.h"
#include "app/cli/name_list.h"
#include "app/cli/progress.h"
#include "cli_runner.h"

namespace gc::cli {
namespace {

using test::runCli;

// A descriptor of a file in memory holding text.
int memoryFile(const std::string& text) {
    const int fd = memfd_create("names", MFD_CLOEXEC);
    EXPECT_GE(fd, 0);
    EXPECT_EQ(write(fd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
    return fd;
}

TEST(BatchNameList, LinesNamesAndTheirNumbers) {
    const struct {
        std::string text;
        std::vector<std::string> cards;  // line:name
        std::vector<int> skipped;
        std::vector<std::pair<int, int>> repeats;  // line, first line
    } rows[] = {
        {"", {}, {}, {}},
        {"\n", {"1:"}, {}, {}},  // one empty line is the empty name
        {"ana", {"1:ana"}, {}, {}},
        {"ana\n\nbob\n", {"1:ana", "2:", "3:bob"}, {}, {}},
        {"ana\n\n", {"1:ana", "2:"}, {}, {}},
        {"ana\r\nana novak\r\n", {"1:ana", "2:ana novak"}, {}, {}},
        {"Ana\nana\nana\n\n\n", {"2:ana", "4:"}, {1}, {{3, 2}, {5, 4}}},
        {std::string(101, 'a') + "\n" + std::string(100, 'a'), {"2:" + std::string(100, 'a')}, {1}, {}},
        {"ana\r\r\n\tbob\nana \n", {"3:ana "}, {1, 2}, {}},  // only one CR is a line ending
        // Fault: a byte order mark made the first name a bad line. Only one
        // at the very start is dropped.
        {"\xEF\xBB\xBF" "ana\r\nbob\r\n", {"1:ana", "2:bob"}, {}, {}},
        {"\xEF\xBB\xBF\n", {"1:"}, {}, {}},
        {"ana\n\xEF\xBB\xBF" "bob\n", {"1:ana"}, {2}, {}},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.text);
        const int fd = memoryFile(r.text);
        const NamesCheck check = checkNames(fd, 0);
        EXPECT_EQ(check.problem, "");
        std::vector<int> skipped;
        for (const auto& s : check.shown) {
            skipped.push_back(s.line);
            EXPECT_FALSE(s.problem.empty());
        }
        EXPECT_EQ(skipped, r.skipped);
        NameStream stream(fd, 0, check.bytes);
        std::vector<std::string> cards;
        while (const auto name = stream.next()) cards.push_back(std::to_string(name->line) + ":" + name->name);
        EXPECT_EQ(cards, r.cards);
        std::vector<std::pair<int, int>> repeats;
        for (const auto& p : stream.takeRepeats()) repeats.emplace_back(p.line, p.firstLine);
        EXPECT_EQ(repeats, r.repeats);
        EXPECT_EQ(check.names - stream.repeats(), static_cast<int>(cards.size()));
        close(fd);
    }
}

// Fault: a file of many bad or repeated lines kept a message for each (7 GB
// for 99 MB of "A"). The first few are told, the rest only counted.
TEST(BatchNameList, ManyBadAndRepeatedLinesAreCountedNotKept) {
    std::string text;
    for (int k = 0; k < 50000; ++k) text += "A\n\n";
    const int fd = memoryFile(text);
    const NamesCheck check = checkNames(fd, 0);
    EXPECT_EQ(check.skipped, 50000);
    EXPECT_EQ(check.shown.size(), linesShown);
    EXPECT_EQ(check.names, 50000);
    NameStream stream(fd, 0, check.bytes);
    ASSERT_TRUE(stream.next());
    EXPECT_FALSE(stream.next());
    EXPECT_EQ(stream.repeats(), 49999);
    EXPECT_EQ(stream.takeRepeats().size(), linesShown);
    close(fd);
}

// Fault: a names file was read whole whatever its size, so an endless
// source grew until the program aborted. The text comes through a pipe, in
// pieces, as from standard input, and is copied aside within the bound.
TEST(BatchNameList, ReadingIsBoundedByLineAndBySize) {
    const struct {
        std::string text;
        std::size_t maxBytes, maxLine;
        const char* problem;  // empty: read whole
    } rows[] = {
        {"ana\nbob\n", 100, 10, ""},
        {std::string(10, 'a') + "\n" + std::string(10, 'b'), 100, 10, ""},
        {"ana\n" + std::string(11, 'a') + "\nbob\n", 100, 10, "line 2 is longer than 10 bytes"},
        {std::string(11, 'a'), 100, 10, "line 1 is longer than 10 bytes"},
        {std::string(200000, '\0'), 1 << 20, 4096, "line 1 is longer than 4096 bytes"},  // a device of zeros
        {std::string(101, '\n'), 100, 10, "it holds more than 100 bytes"},
        {std::string(3 << 20, '\n'), 2 << 20, 10, "it holds more than 2 MB"},
    };
    // The writer learns that the reader stopped from a failed write.
    std::signal(SIGPIPE, SIG_IGN);
    for (const auto& r : rows) {
        SCOPED_TRACE(r.problem);
        int ends[2];
        ASSERT_EQ(pipe(ends), 0);
        std::thread writer([&] {
            for (std::size_t p = 0; p < r.text.size();) {
                const ssize_t n = write(ends[1], r.text.data() + p, std::min<std::size_t>(r.text.size() - p, 7000));
                if (n <= 0) break;  // the reader stopped
                p += static_cast<std::size_t>(n);
            }
            close(ends[1]);
        });
        const NamesSource source = namesFrom(ends[0], true, r.maxBytes);
        writer.join();
        std::string problem = source.problem;
        if (source.fd >= 0) {
            const NamesCheck check = checkNames(source.fd, source.start, r.maxBytes, r.maxLine);
            problem = check.problem;
            if (!*r.problem) {
                EXPECT_EQ(check.bytes, r.text.size());
            }
            close(source.fd);
        }
        EXPECT_EQ(problem, r.problem);
    }
}

TEST(BatchNameList, EveryNameGetsAFileNameOfItsOwn) {
    EXPECT_EQ(cardFileName("ana novak", "png"), "ana-novak.png");
    EXPECT_EQ(cardFileName("  a", "bmp"), "--a.bmp");
    EXPECT_EQ(cardFileName("", "png"), "_empty.png");
    EXPECT_NE(cardFileName("", "png"), cardFileName("empty", "png"));
}

TEST(BatchProgressLine, RateAndTimeLeft) {
    const struct {
        int done, total;
        double seconds;
        std::string want;
    } rows[] = {
        {0, 40, 0.0, "[--------------------]  0/40"},  // no rate before the first card
        {0, 0, 0.0, "[####################]  0/0"},
        {10, 40, 4.0, "[#####---------------]  10/40  2.5 cards/s  12 s left"},
        {1, 3, 0.0, "[######--------------]  1/3"},  // no division by a zero time
        {40, 40, 16.0, "[####################]  40/40  2.5 cards/s  done in 16 s"},
        {1, 1000, 2.0, "[--------------------]  1/1000  0.5 cards/s  33 min 18 s left"},
    };
    for (const auto& r : rows) EXPECT_EQ(progressLine(r.done, r.total, r.seconds), r.want);
    EXPECT_EQ(durationText(0.2), "1 s");  // never "0 s left" while a card is still painting
    EXPECT_EQ(durationText(59.5), "1 min 00 s");
    EXPECT_EQ(durationText(7620), "2 h 07 min");
}

// A folder with a names file in it, and the batch's output folder beside it.
class Batch : public ::testing::Test {
protected:
    std::string names(const std::string& text, const char* file = "names.txt") {
        QFile f(dir.filePath(file));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text.data(), static_cast<qint64>(text.size()));
        return f.fileName().toStdString();
    }
    QStringList outputFiles(const QString& sub = "out") const {
        return QDir(dir.filePath(sub)).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    }
    QByteArray bytes(const QString& path) const {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    std::string out(const QString& sub = "out") const { return dir.filePath(sub).toStdString(); }

    QTemporaryDir dir;
};

int count(const std::string& text, const std::string& word) {
    int n = 0;
    for (auto p = text.find(word); p != std::string::npos; p = text.find(word, p + 1)) ++n;
    return n;
}

TEST_F(Batch, GoodBadAndRepeatedNames) {
    const auto file = names("ana novak\nBob\n\nana novak\nzoe\n" + std::string(101, 'z') + "\nzoe");
    const auto r = runCli({"batch", file, "-o", out()});
    EXPECT_EQ(r.status, 1) << r.err;  // some lines were skipped
    EXPECT_TRUE(r.out.empty());
    EXPECT_EQ(outputFiles(), (QStringList{"_empty.png", "ana-novak.png", "zoe.png"}));
    EXPECT_NE(r.err.find("names.txt line 2: the name has 'B' at position 1"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("names.txt line 6: the name has 101 characters"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("line 4 repeats the name of line 1"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("line 7 repeats the name of line 5"), std::string::npos) << r.err;
    EXPECT_EQ(count(r.err, "written " + out()), 3) << r.err;  // one line a card, not a terminal
    EXPECT_NE(r.err.find("3 cards written"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("2 lines skipped"), std::string::npos) << r.err;

    // Each card is the one render paints for the name, to the byte.
    for (const auto& [name, file] : {std::pair<std::string, QString>{"ana novak", "ana-novak.png"}, {"", "_empty.png"}}) {
        const QString single = dir.filePath("single.png");
        ASSERT_EQ(runCli({"render", name, "-o", single.toStdString()}).status, 0);
        ASSERT_FALSE(bytes(single).isEmpty());
        EXPECT_EQ(bytes(dir.filePath("out/" + file)), bytes(single)) << name;
    }
}

TEST_F(Batch, AllWrittenIsStatus0AndJobsDoNotChangeTheCards) {
    const auto file = names("ana\nbob novak\neve\n\nmax mustermann\n");
    for (const char* jobs : {"1", "2"}) {
        const auto r = runCli({"batch", file, "-o", out(jobs), "--jobs", jobs, "--format", "bmp"});
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_NE(r.err.find("5 cards written"), std::string::npos) << r.err;
    }
    const QStringList want{"_empty.bmp", "ana.bmp", "bob-novak.bmp", "eve.bmp", "max-mustermann.bmp"};
    ASSERT_EQ(outputFiles("1"), want);
    ASSERT_EQ(outputFiles("2"), want);
    for (const QString& f : want) {
        EXPECT_TRUE(bytes(dir.filePath("1/" + f)).startsWith("BM"));
        EXPECT_EQ(bytes(dir.filePath("1/" + f)), bytes(dir.filePath("2/" + f))) << f.toStdString();
    }
}

TEST_F(Batch, AnimatedCardsAreTheOnesRenderMakes) {
    const auto r = runCli({"batch", names("ana\nzoe\n"), "-o", out(), "--format", "webp", "--seconds", "1"});
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_EQ(outputFiles(), (QStringList{"ana.webp", "zoe.webp"}));
    const QString single = dir.filePath("single.webp");
    ASSERT_EQ(runCli({"render", "zoe", "-o", single.toStdString(), "--seconds", "1"}).status, 0);
    EXPECT_TRUE(bytes(dir.filePath("out/zoe.webp")).startsWith("RIFF"));
    EXPECT_EQ(bytes(dir.filePath("out/zoe.webp")), bytes(single));
}

// --quiet: nothing but problems.
TEST_F(Batch, QuietSaysOnlyWhatWentWrong) {
    const auto good = runCli({"batch", names("ana\nana\n"), "-o", out(), "--quiet"});
    EXPECT_EQ(good.status, 0);
    EXPECT_NE(good.err.find("line 2 repeats the name of line 1"), std::string::npos) << good.err;
    EXPECT_EQ(good.err.find("written " + out()), std::string::npos) << good.err;
    EXPECT_EQ(good.err.find("card written"), std::string::npos) << good.err;
    EXPECT_EQ(outputFiles(), QStringList{"ana.png"});
    const auto bad = runCli({"batch", names("Bob\neve\n"), "-o", out(), "--quiet"});
    EXPECT_EQ(bad.status, 1);
    EXPECT_NE(bad.err.find("line 1: the name has 'B'"), std::string::npos) << bad.err;
    EXPECT_NE(bad.err.find("1 card written to '" + out() + "', 1 line skipped"), std::string::npos) << bad.err;
    EXPECT_EQ(bad.err.find("written " + out()), std::string::npos) << bad.err;
}

TEST_F(Batch, SettingsAndGreetingApplyToEveryCard) {
    const auto r = runCli({"batch", names("ana\n"), "-o", out(), "--set", "tip1=15", "--greeting", "sre\u010dno!"});
    ASSERT_EQ(r.status, 0) << r.err;
    const QString single = dir.filePath("single.png"), plain = dir.filePath("plain.png");
    ASSERT_EQ(runCli({"render", "ana", "-o", single.toStdString(), "--set", "tip1=15", "--greeting", "sre\u010dno!"}).status, 0);
    ASSERT_EQ(runCli({"render", "ana", "-o", plain.toStdString()}).status, 0);
    EXPECT_EQ(bytes(dir.filePath("out/ana.png")), bytes(single));
    EXPECT_NE(bytes(single), bytes(plain));
}

TEST_F(Batch, NamesFromStandardInput) {
    QProcess p;
    p.start(QStringLiteral(GREETCARD_CLI), {"batch", "-", "-o", QString::fromStdString(out())});
    p.write("eve\n");
    p.closeWriteChannel();
    ASSERT_TRUE(p.waitForFinished(120000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    EXPECT_EQ(outputFiles(), QStringList{"eve.png"});
}

TEST_F(Batch, MistakesInTheCommandAreStatus2AndWriteNothing) {
    const auto file = names("ana\n");
    const struct {
        std::vector<std::string> args;
        const char* says;
    } rows[] = {
        {{"batch", "-o", out()}, "batch needs a FILE"},
        {{"batch", file}, "batch needs -o DIR"},
        {{"batch", file, "-o", ""}, "-o needs a folder name"},
        {{"batch", file, "-o", out(), "--format", "jpg"}, "--format needs bmp, png or webp, got 'jpg'"},
        {{"batch", file, "-o", out(), "--format"}, "--format needs a value"},
        {{"batch", file, "-o", out(), "--jobs", "0"}, "--jobs needs a whole number from 1 to 64, got '0'"},
        {{"batch", file, "-o", out(), "--jobs", "65"}, "got '65'"},
        {{"batch", file, "-o", out(), "--jobs", "2x"}, "got '2x'"},
        {{"batch", file, "-o", out(), "--jobs", ""}, "got ''"},
        {{"batch", file, file, "-o", out()}, "more than one FILE"},
        {{"batch", file, "-o", out(), "--rows", "1-2"}, "unknown option '--rows' for batch"},
        {{"render", "ana", "-o", out() + ".png", "--jobs", "2"}, "unknown option '--jobs' for render"},
        {{"batch", dir.filePath("nothing.txt").toStdString(), "-o", out()}, "cannot read '"},
        {{"batch", dir.path().toStdString(), "-o", out()}, "cannot read '"},  // a folder
    };
    for (const auto& r : rows) {
        const auto res = runCli(r.args);
        SCOPED_TRACE(res.err);
        EXPECT_EQ(res.status, 2);
        EXPECT_NE(res.err.find(r.says), std::string::npos);
        EXPECT_EQ(res.err.find('\n'), res.err.size() - 1);  // one line
        EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(out())));
    }
}

// Fault: a closed standard input or a folder given as standard input ended
// the program with an uncaught exception (status 134).
TEST_F(Batch, NamesThatCannotBeReadAreStatus2) {
    const struct {
        const char* shell;
        const char* says;
    } rows[] = {
        {"exec \"$0\" \"${@:2}\" <&-", "cannot read standard input: Bad file descriptor"},
        {"exec \"$0\" \"${@:2}\" < \"$1\"", "cannot read standard input: Is a directory"},
    };
    for (const auto& r : rows) {
        const auto res = test::runCliUnder(r.shell, {dir.path().toStdString(), "batch", "-", "-o", out()});
        EXPECT_EQ(res.status, 2) << r.shell;
        EXPECT_EQ(res.err, std::string("greetcard-cli: ") + r.says + "\n");
    }
    const auto file = names("ana\n" + std::string(5000, 'a') + "\n");
    const auto res = runCli({"batch", file, "-o", out()});
    EXPECT_EQ(res.status, 2);
    EXPECT_EQ(res.err, "greetcard-cli: cannot read '" + file + "': line 2 is longer than 4096 bytes\n");
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(out())));
}

TEST(BatchHelp, SaysHowFilesAreNamed) {
    const auto r = runCli({"--help"});
    for (const char* word : {"batch FILE -o DIR", "--jobs", "--format", "_empty.png", "CR LF"})
        EXPECT_NE(r.out.find(word), std::string::npos) << word;
}

TEST_F(Batch, OutputFolderThatCannotBeMade) {
    const auto file = names("ana\n");
    for (const std::string& where : {file, file + "/out"}) {
        const auto r = runCli({"batch", file, "-o", where});
        EXPECT_EQ(r.status, 1) << where;
        EXPECT_NE(r.err.find("cannot make the folder '" + where + "': Not a directory"), std::string::npos) << r.err;
        EXPECT_EQ(r.err.find('\n'), r.err.size() - 1);
    }
    EXPECT_EQ(bytes(QString::fromStdString(file)), "ana\n");  // the names file is untouched
    // Fault: a link to nothing was "File exists".
    ASSERT_EQ(symlink("nowhere", dir.filePath("dangling").toLocal8Bit().constData()), 0);
    const auto r = runCli({"batch", file, "-o", out("dangling")});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "greetcard-cli: cannot make the folder '" + out("dangling") + "': it is a link to nothing\n");
}

TEST_F(Batch, ACardThatCannotBeWrittenLosesNoOther) {
    const auto file = names("ana\nbob\neve\n");
    // A folder in the way of one card's file.
    ASSERT_TRUE(QDir(dir.path()).mkpath("out/bob.png"));
    const auto r = runCli({"batch", file, "-o", out(), "--jobs", "2"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("cannot write '" + out() + "/bob.png'"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("2 cards written"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("1 could not be written"), std::string::npos) << r.err;
    // No temporary file is left beside the cards.
    EXPECT_EQ(outputFiles(), (QStringList{"ana.png", "eve.png"}));
}

// Fault: SIGHUP was not caught at all, and a second signal soon after the
// first ended the batch with part files left. A signal stops the batch, the
// cards being painted are written whole, and it exits 130.
TEST_F(Batch, InterruptedBatchKeepsOnlyWholeCards) {
    std::string many;
    for (char a = 'a'; a <= 'z'; ++a)
        for (char b = 'a'; b <= 'c'; ++b) many += std::string{a, ' ', b, '\n'};
    const std::string file = names(many);
    for (const int signal : {SIGTERM, SIGHUP, SIGINT}) {
        SCOPED_TRACE(signal);
        QDir(dir.filePath("out")).removeRecursively();
        QProcess p;
        p.setReadChannel(QProcess::StandardError);
        p.start(QStringLiteral(GREETCARD_CLI), {"batch", QString::fromStdString(file), "-o", QString::fromStdString(out())});
        std::string err;
        while (err.find("written ") == std::string::npos && p.waitForReadyRead(60000))
            err += p.readAllStandardError().toStdString();
        ::kill(static_cast<pid_t>(p.processId()), signal);
        ASSERT_TRUE(p.waitForFinished(60000));
        err += p.readAllStandardError().toStdString();
        EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(p.exitCode(), 130);
        EXPECT_NE(err.find("interrupted; "), std::string::npos) << err;
        // Every file in the folder is a card that was reported written.
        const QStringList files = outputFiles();
        EXPECT_EQ(count(err, "written " + out()), files.size()) << err;
        EXPECT_LT(files.size(), 78);
        for (const QString& f : files) {
            EXPECT_TRUE(f.endsWith(".png")) << f.toStdString();
            EXPECT_EQ(QImage(dir.filePath("out/" + f)).size(), QSize(700, 525)) << f.toStdString();
        }
    }
}

// Waits until a part file shows in the folder, for at most a minute.
bool partFileAppears(const QString& folder, QProcess& p) {
    for (int k = 0; k < 60000 && p.state() != QProcess::NotRunning; ++k) {
        for (const QString& f : QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot))
            if (f.endsWith(".part")) return true;
        usleep(1000);
    }
    return false;
}

// Fault: a second signal, or a signal during render's write, left the
// temporary file of the card being written.
TEST_F(Batch, ASignalWhileAFileIsWrittenLeavesNoPartFile) {
    const struct {
        const char* what;
        QStringList args;
        int times;  // signals sent
    } rows[] = {
        {"batch, two signals", {"batch", QString::fromStdString(names("ana\nbob\neve\nzoe\n")), "-o", dir.filePath("out"),
                                "--format", "webp", "--seconds", "1"}, 2},
        {"render at scale 8", {"render", "ana", "-o", dir.filePath("out/big.png"), "--scale", "8"}, 1},
    };
    for (const auto& r : rows) {
        for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
            SCOPED_TRACE(std::string(r.what) + ", signal " + std::to_string(signal));
            QDir(dir.filePath("out")).removeRecursively();
            ASSERT_TRUE(QDir(dir.path()).mkpath("out"));
            QProcess p;
            p.start(QStringLiteral(GREETCARD_CLI), r.args);
            ASSERT_TRUE(p.waitForStarted());
            if (!partFileAppears(dir.filePath("out"), p)) {
                p.waitForFinished();
                ADD_FAILURE() << "no part file was seen";
                continue;
            }
            for (int k = 0; k < r.times; ++k) ::kill(static_cast<pid_t>(p.processId()), signal);
            ASSERT_TRUE(p.waitForFinished(60000));
            // Ended by the signal, or, when two of the same signal arrive
            // as one, stopped as interrupted; or, when the part file seen was
            // of the last cards (a busy machine can miss the earlier ones),
            // those cards were written whole and nothing was left out.
            const bool interrupted = p.exitStatus() == QProcess::CrashExit || p.exitCode() == 130;
            const bool allWritten = p.exitCode() == 0 && r.args[0] == "batch" &&
                                    outputFiles() == QStringList{"ana.webp", "bob.webp", "eve.webp", "zoe.webp"};
            EXPECT_TRUE(interrupted || allWritten) << p.exitCode() << ", files: " << outputFiles().size();
            for (const QString& f : outputFiles()) EXPECT_FALSE(f.endsWith(".part")) << f.toStdString();
        }
    }
}

// Fault: with its messages piped into a reader that stopped early, the batch
// was killed by SIGPIPE without a summary, mid-card. It stops as if
// interrupted, writes whole cards only, and exits 1.
TEST_F(Batch, AReaderThatStopsEarlyStopsTheBatch) {
    const std::string file = names("ana\nbob\neve\nzoe\nmax\nuna\n");
    const auto r = test::runCliUnder("\"$0\" \"$@\" 2>&1 | head -1 >/dev/null; exit ${PIPESTATUS[0]}",
                                     {"batch", file, "-o", out(), "--jobs", "1"});
    EXPECT_EQ(r.status, 1);
    for (const QString& f : outputFiles()) {
        EXPECT_TRUE(f.endsWith(".png")) << f.toStdString();
        EXPECT_EQ(QImage(dir.filePath("out/" + f)).size(), QSize(700, 525)) << f.toStdString();
    }
}

// Fault: a link in the folder under a card's name was followed and the file
// it led to, outside the folder, replaced by the card.
TEST_F(Batch, NothingIsWrittenThroughALinkInTheFolder) {
    ASSERT_TRUE(QDir(dir.path()).mkpath("v") && QDir(dir.path()).mkpath("out"));
    QFile precious(dir.filePath("v/p.txt"));
    ASSERT_TRUE(precious.open(QIODevice::WriteOnly));
    precious.write("precious\n");
    precious.close();
    ASSERT_EQ(symlink("../v/p.txt", dir.filePath("out/ana.png").toLocal8Bit().constData()), 0);
    const auto r = runCli({"batch", names("ana\nbob\n"), "-o", out()});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("cannot write '" + out() + "/ana.png': it is a symbolic link"), std::string::npos) << r.err;
    EXPECT_EQ(bytes(dir.filePath("v/p.txt")), "precious\n");
    EXPECT_EQ(QDir(dir.filePath("v")).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot), QStringList{"p.txt"});
    EXPECT_TRUE(QFileInfo(dir.filePath("out/ana.png")).isSymLink());
    EXPECT_EQ(outputFiles(), (QStringList{"ana.png", "bob.png"}));
}

// Fault: 99 MB of bad lines took 7 GB and printed a message for each. The
// file is streamed: the first lines are told, the rest counted, and the batch
// runs within a small fraction of what the old one needed for this file.
TEST_F(Batch, AFileOfMillionsOfBadLinesTakesLittleMemory) {
    std::string text;
    text.reserve(8'000'010);
    for (int k = 0; k < 4'000'000; ++k) text += "A\n";
    text += "ana\n";
    const auto r = test::runCliUnder("ulimit -v 300000; exec \"$0\" \"$@\"", {"batch", names(text), "-o", out()});
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_EQ(count(r.err, "; skipped\n"), 10) << r.err.substr(0, 2000);
    EXPECT_NE(r.err.find("3999990 more lines break the name rules"), std::string::npos) << r.err.substr(0, 2000);
    EXPECT_NE(r.err.find("1 card written to '" + out() + "', 4000000 lines skipped"), std::string::npos);
    EXPECT_EQ(outputFiles(), QStringList{"ana.png"});
}

TEST_F(Batch, FolderWhereNoFileCanBeMade) {
    // A folder that refuses new files even to the administrator.
    if (!QFileInfo(QStringLiteral("/proc/self")).isDir()) GTEST_SKIP() << "no /proc";
    const auto r = runCli({"batch", names("ana\nbob\n"), "-o", "/proc/self"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(count(r.err, "cannot write '/proc/self/"), 2) << r.err;
    EXPECT_NE(r.err.find("0 cards written"), std::string::npos) << r.err;
}

}  // namespace
}  // namespace gc::cli
