// greetcard-web as a process: its command line, its one line on standard
// output, and a polite stop while a card is being painted.
#include <gtest/gtest.h>
#include <httplib.h>

#include <QProcess>
#include <chrono>
#include <csignal>
#include <future>
#include <regex>

namespace {

struct Started {
    std::unique_ptr<QProcess> process;
    int port = -1;
    std::string line;
};

Started start(const QStringList& args) {
    Started s;
    s.process = std::make_unique<QProcess>();
    s.process->start(QStringLiteral(GREETCARD_WEB), args);
    if (!s.process->waitForStarted(10000)) return s;
    if (!s.process->waitForReadyRead(20000)) return s;
    s.line = s.process->readLine().toStdString();
    std::smatch m;
    if (std::regex_match(s.line, m, std::regex(R"(listening on http://127\.0\.0\.1:(\d+)/\n)"))) s.port = std::stoi(m[1]);
    return s;
}

TEST(WebProcess, BadOptionsExitWith2AndSayWhy) {
    struct Case {
        QStringList args;
        std::string message;
    };
    const Case cases[] = {
        {{"--port", "65536"}, "greetcard-web: --port needs a whole number from 0 to 65535, got '65536'\n"},
        {{"--port"}, "greetcard-web: --port needs a value (see --help)\n"},
        {{"--jobs", "0"}, "greetcard-web: --jobs needs a whole number from 1 to 64, got '0'\n"},
        {{"--bind", "localhost"},
         "greetcard-web: --bind needs an IPv4 or IPv6 address such as 127.0.0.1 or ::1, got 'localhost'\n"},
        {{"--verbose"}, "greetcard-web: unknown option '--verbose' (see --help)\n"},
        {{"--port=70000"}, "greetcard-web: --port needs a whole number from 0 to 65535, got '70000'\n"},
        {{"--port", "1", "--port=2"}, "greetcard-web: --port is given more than once\n"},
        {{"--help=3"}, "greetcard-web: --help takes no value (see --help)\n"},
        {{"--port", "0", "--", "extra"}, "greetcard-web: unexpected argument 'extra' (see --help)\n"},
        {{"--bind", "1.2.3.4\x1b[2J"},
         "greetcard-web: --bind needs an IPv4 or IPv6 address such as 127.0.0.1 or ::1, got '1.2.3.4<U+001B>[2J'\n"},
    };
    for (const Case& c : cases) {
        QProcess p;
        p.start(QStringLiteral(GREETCARD_WEB), c.args);
        ASSERT_TRUE(p.waitForFinished(20000));
        EXPECT_EQ(p.exitCode(), 2) << c.message;
        EXPECT_EQ(p.readAllStandardError().toStdString(), c.message);
        EXPECT_TRUE(p.readAllStandardOutput().isEmpty());
    }
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("SOURCE_DATE_EPOCH", "yesterday");
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(GREETCARD_WEB), {"--port", "0"});
    ASSERT_TRUE(p.waitForFinished(20000));
    EXPECT_EQ(p.exitCode(), 2);
    EXPECT_NE(p.readAllStandardError().toStdString().find("SOURCE_DATE_EPOCH must be"), std::string::npos);
}

TEST(WebProcess, APortInUseIsReportedAndExits1) {
    Started first = start({"--port", "0", "--jobs", "1"});
    ASSERT_GT(first.port, 0) << first.line;
    QProcess second;
    second.start(QStringLiteral(GREETCARD_WEB), {"--port", QString::number(first.port)});
    ASSERT_TRUE(second.waitForFinished(20000));
    EXPECT_EQ(second.exitCode(), 1);
    EXPECT_NE(second.readAllStandardError().toStdString().find("cannot listen on 127.0.0.1 port"), std::string::npos);
    first.process->terminate();
    EXPECT_TRUE(first.process->waitForFinished(10000));
}

TEST(WebProcess, SigtermFinishesTheCardInProgressAndExits0) {
    Started s = start({"--port", "0", "--jobs", "1"});
    ASSERT_GT(s.port, 0) << s.line;
    EXPECT_FALSE(s.process->canReadLine()) << "one line only";

    auto inFlight = std::async(std::launch::async, [port = s.port] {
        httplib::Client client("127.0.0.1", port);
        client.set_read_timeout(20);
        client.set_url_encode(false);
        auto res = client.Get("/card.png?name=stopping+now&scale=2");
        return res ? std::make_pair(res->status, res->body.size()) : std::make_pair(-1, std::size_t{0});
    });
    // Give the request time to arrive and its painting to begin.
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    const auto signalled = std::chrono::steady_clock::now();
    ::kill(static_cast<pid_t>(s.process->processId()), SIGTERM);
    ASSERT_TRUE(s.process->waitForFinished(10000));
    const auto took = std::chrono::steady_clock::now() - signalled;
    EXPECT_EQ(s.process->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(s.process->exitCode(), 0);
    EXPECT_LT(took, std::chrono::seconds(5));
    const auto [status, size] = inFlight.get();
    EXPECT_EQ(status, 200);
    EXPECT_GT(size, 100000u);

    // Nothing listens any more.
    httplib::Client late("127.0.0.1", s.port);
    late.set_connection_timeout(2);
    EXPECT_FALSE(late.Get("/healthz"));
}

}  // namespace
