// greetcard-web as a process: its command line and environment, its first
// line and its log on standard output, SIGHUP, and a polite stop while a card
// is being painted.
#include <gtest/gtest.h>
#include <httplib.h>

#include <QProcess>
#include <chrono>
#include <csignal>
#include <future>
#include <map>
#include <regex>

#include "app/web/options.h"

namespace {

// What start() hands back. The process is always created, even when it fails to start, so callers
// can still stop it. port stays -1 unless the first output line matched, and line holds that raw
// line for failure messages.
struct Started {
    std::unique_ptr<QProcess> process;
    int port = -1;
    std::string line;
};

Started start(const QStringList& args, const std::map<QString, QString>& environment = {}) {
    Started s;
    s.process = std::make_unique<QProcess>();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // insert replaces an inherited variable of the same name. An empty value is still passed as
    // set, which the test below relies on to show that an empty variable counts as unset.
    for (const auto& [k, v] : environment) env.insert(k, v);
    s.process->setProcessEnvironment(env);
    s.process->start(QStringLiteral(GREETCARD_WEB), args);
    if (!s.process->waitForStarted(10000)) return s;
    if (!s.process->waitForReadyRead(20000)) return s;
    s.line = s.process->readLine().toStdString();
    std::smatch m;
    // regex_match must cover the whole line, so a listener on another address or extra text leaves
    // the port unset.
    if (std::regex_match(s.line, m, std::regex(R"(listening on http://127\.0\.0\.1:(\d+)/\n)"))) s.port = std::stoi(m[1]);
    return s;
}

// The next line the process writes on standard output, "" if none comes in time.
std::string nextLine(QProcess& p) {
    // Up to 50 waits of 100 ms, so about 5 s at most. A line already buffered returns at once
    // because canReadLine is checked before each wait.
    for (int k = 0; k < 50 && !p.canReadLine(); ++k) p.waitForReadyRead(100);
    return p.canReadLine() ? p.readLine().toStdString() : std::string();
}

// Every bad option must exit with code 2, print exactly the one expected line on standard error
// and nothing on standard output. Both the "--opt value" and "--opt=value" forms are covered, as
// is a control character shown as <U+001B>.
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
        {{"--public-url", "cards.example"},
         "greetcard-web: --public-url needs an address such as https://cards.example (http or https, a host, perhaps "
         "a port, no path), got 'cards.example'\n"},
        {{"--public-url", "https://cards.example/new-year"},
         "greetcard-web: --public-url needs an address such as https://cards.example (http or https, a host, perhaps "
         "a port, no path), got 'https://cards.example/new-year'\n"},
        {{"--bind", "1.2.3.4\x1b[2J"},
         "greetcard-web: --bind needs an IPv4 or IPv6 address such as 127.0.0.1 or ::1, got '1.2.3.4<U+001B>[2J'\n"},
    };
    for (const Case& c : cases) {
        QProcess p;
        p.start(QStringLiteral(GREETCARD_WEB), c.args);
        // 20 s bounds each run; a process that starts serving instead of refusing fails here
        // rather than hanging the test.
        ASSERT_TRUE(p.waitForFinished(20000));
        // Streaming the message names the failing case, since the cases have no other label.
        EXPECT_EQ(p.exitCode(), 2) << c.message;
        EXPECT_EQ(p.readAllStandardError().toStdString(), c.message);
        EXPECT_TRUE(p.readAllStandardOutput().isEmpty());
    }
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("SOURCE_DATE_EPOCH", "yesterday");
    p.setProcessEnvironment(env);
    // The options themselves are valid here, so the exit with code 2 can only come from the
    // SOURCE_DATE_EPOCH value; only part of that message is matched.
    p.start(QStringLiteral(GREETCARD_WEB), {"--port", "0"});
    ASSERT_TRUE(p.waitForFinished(20000));
    EXPECT_EQ(p.exitCode(), 2);
    EXPECT_NE(p.readAllStandardError().toStdString().find("SOURCE_DATE_EPOCH must be"), std::string::npos);
}

TEST(WebProcess, BadEnvironmentValuesExitWith2NamingTheVariable) {
    struct Case {
        std::map<QString, QString> environment;
        QStringList args;
        std::string message;
    };
    const Case cases[] = {
        {{{"GREETCARD_WEB_PORT", "70000"}}, {}, "GREETCARD_WEB_PORT needs a whole number from 0 to 65535, got '70000'"},
        {{{"GREETCARD_WEB_PORT", " 8081"}}, {}, "GREETCARD_WEB_PORT needs a whole number from 0 to 65535, got ' 8081'"},
        {{{"GREETCARD_WEB_JOBS", "many"}}, {}, "GREETCARD_WEB_JOBS needs a whole number from 1 to 64, got 'many'"},
        {{{"GREETCARD_WEB_BIND", "localhost"}},
         {},
         "GREETCARD_WEB_BIND needs an IPv4 or IPv6 address such as 127.0.0.1 or ::1, got 'localhost'"},
        // Checked also when the command line overrides it: the mistake in the
        // environment file shows now, not when the command line changes.
        {{{"GREETCARD_WEB_PORT", "http"}}, {"--port", "0"}, "GREETCARD_WEB_PORT needs a whole number from 0 to 65535, got 'http'"},
        // The command line's own mistakes still come first.
        {{{"GREETCARD_WEB_JOBS", "0"}}, {"--jobs", "0"}, "--jobs needs a whole number from 1 to 64, got '0'"},
    };
    // Each case gets a fresh process whose environment adds the case's variables to the inherited
    // ones.
    for (const Case& c : cases) {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const auto& [k, v] : c.environment) env.insert(k, v);
        p.setProcessEnvironment(env);
        p.start(QStringLiteral(GREETCARD_WEB), c.args);
        ASSERT_TRUE(p.waitForFinished(20000));
        EXPECT_EQ(p.exitCode(), 2) << c.message;
        // The cases hold only the message; the program prefixes its name and ends the line.
        EXPECT_EQ(p.readAllStandardError().toStdString(), "greetcard-web: " + c.message + "\n");
    }
}

TEST(WebProcess, OptionsComeFromTheEnvironmentAndTheCommandLineWins) {
    // Port and bind from the environment; an empty variable counts as unset.
    Started fromEnvironment =
        start({}, {{"GREETCARD_WEB_PORT", "0"}, {"GREETCARD_WEB_BIND", "127.0.0.1"}, {"GREETCARD_WEB_JOBS", ""}});
    // Port 0 asks the system for a free port, so any positive port shows the environment's "0" was
    // read.
    EXPECT_GT(fromEnvironment.port, 0) << fromEnvironment.line;
    EXPECT_NE(fromEnvironment.port, 8080);
    // The command line's address and port over the environment's.
    Started overridden = start({"--bind", "127.0.0.1", "--port", "0"},
                               {{"GREETCARD_WEB_BIND", "::1"}, {"GREETCARD_WEB_PORT", "8080"}, {"GREETCARD_WEB_JOBS", "1"}});
    EXPECT_GT(overridden.port, 0) << overridden.line;
    // The environment here names 8080, so a different port shows the command line's --port 0 won.
    EXPECT_NE(overridden.port, 8080);
    for (Started* s : {&fromEnvironment, &overridden}) {
        if (!s->process) continue;
        // QProcess::terminate sends SIGTERM on Unix; each server must exit within 10 s.
        s->process->terminate();
        EXPECT_TRUE(s->process->waitForFinished(10000));
    }
    // Each variable is in --help.
    QProcess help;
    help.start(QStringLiteral(GREETCARD_WEB), {"--help"});
    ASSERT_TRUE(help.waitForFinished(20000));
    const std::string text = help.readAllStandardOutput().toStdString();
    // Each entry of the options table must appear in --help as its variable name, three spaces,
    // "as " and the option.
    for (const gc::web::EnvironmentOption& e : gc::web::webEnvironment)
        EXPECT_NE(text.find(std::string(e.variable) + "   as " + e.option), std::string::npos) << e.variable;
}

TEST(WebProcess, SighupIsLoggedAndIgnoredAndEachRequestLogsAJsonLine) {
    Started s = start({"--port", "0", "--jobs", "1"});
    ASSERT_GT(s.port, 0) << s.line;
    // The pid is taken from QProcess so the test can send signals itself.
    const auto pid = static_cast<pid_t>(s.process->processId());
    ::kill(pid, SIGHUP);
    // The first SIGHUP must produce a JSON line with a UTC time to the millisecond, not an exit.
    const std::string event = nextLine(*s.process);
    EXPECT_TRUE(std::regex_match(event, std::regex(R"(\{"time":"\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z","event":"SIGHUP received and ignored[^"]*"\}\n)")))
        << event;
    ::kill(pid, SIGHUP);
    // A second SIGHUP is logged too, so the handling holds beyond the first signal.
    EXPECT_NE(nextLine(*s.process).find("SIGHUP"), std::string::npos);

    httplib::Client client("127.0.0.1", s.port);
    // With encoding off, '+' reaches the server as it is, and the server reads it as a space.
    client.set_url_encode(false);
    const auto res = client.Get("/info.json?name=ana&greeting=a+private+wish");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 200);
    // The request's log line shows the greeting's value as "-", "bytes" equal to the body actually
    // received, a duration with six decimals and a cache miss, since this is the server's first
    // request.
    const std::string line = nextLine(*s.process);
    EXPECT_TRUE(std::regex_match(
        line, std::regex(R"(\{"time":"[-0-9T:.]+Z","method":"GET","path":"/info\.json\?name=ana&greeting=-","route":"/info\.json","status":200,"bytes":)" +
                         std::to_string(res->body.size()) + R"(,"duration_seconds":\d+\.\d{6},"cache_hit":false\}\n)")))
        << line;
    // The greeting's text must not reach the log anywhere in the line.
    EXPECT_EQ(line.find("private"), std::string::npos);

    EXPECT_EQ(s.process->state(), QProcess::Running) << "SIGHUP stopped it";
    ::kill(pid, SIGTERM);
    ASSERT_TRUE(s.process->waitForFinished(10000));
    EXPECT_EQ(s.process->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(s.process->exitCode(), 0);
}

TEST(WebProcess, APortInUseIsReportedAndExits1) {
    Started first = start({"--port", "0", "--jobs", "1"});
    ASSERT_GT(first.port, 0) << first.line;
    QProcess second;
    // The port the first server holds, so the second cannot bind it and must exit with code 1 and
    // say why.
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
    // After the listening line, nothing more is written until a request arrives.
    EXPECT_FALSE(s.process->canReadLine()) << "nothing before the first request";

    // The request runs on its own thread so the signal can be sent while the card is painting. The
    // 20 s read timeout keeps the client waiting through the shutdown.
    auto inFlight = std::async(std::launch::async, [port = s.port] {
        httplib::Client client("127.0.0.1", port);
        client.set_read_timeout(20);
        client.set_url_encode(false);
        auto res = client.Get("/card.png?name=stopping+now&scale=2");
        // A missing response becomes status -1 and size 0, so the checks below fail instead of
        // dereferencing.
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
    // Finishing the card in progress must still leave the exit within 5 s of the signal.
    EXPECT_LT(took, std::chrono::seconds(5));
    const auto [status, size] = inFlight.get();
    EXPECT_EQ(status, 200);
    // A complete scale-2 card, not a cut-off body, must have been sent before the exit.
    EXPECT_GT(size, 100000u);

    // Nothing listens any more.
    httplib::Client late("127.0.0.1", s.port);
    // A 2 s connect timeout keeps the check short; the request must fail because the port is
    // closed.
    late.set_connection_timeout(2);
    EXPECT_FALSE(late.Get("/healthz"));
}

}  // namespace
