#pragma once
// Runs the command-line tool as a separate process and collects what it says.
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace gc::test {

struct CliResult {
    int status = -1;
    std::string out, err;
};

// Runs the tool from a shell command line in which "$0" is the tool and "$@"
// the arguments, to give it limits, redirections or a closed stream; with an
// empty shell command the tool runs directly.
// An argument as bash's $'...' quoting of each of its bytes.
inline std::string bashBytes(const std::string& arg) {
    std::string quoted = "$'";
    for (const char c : arg) {
        char hex[8];
        std::snprintf(hex, sizeof hex, "\\x%02X", static_cast<unsigned>(static_cast<unsigned char>(c)));
        quoted += hex;
    }
    return quoted + "'";
}

// An argument that is not UTF-8 would reach the tool changed by the process
// class, which takes text; such arguments go through bash as bytes.
inline CliResult runCliUnder(std::string shell, std::vector<std::string> args, const char* epoch = "1262527509") {
    const bool bytes = std::any_of(args.begin(), args.end(),
                                   [](const std::string& a) { return QString::fromStdString(a).toStdString() != a; });
    if (bytes) {
        std::string set = "set --";
        for (const std::string& a : args) set += ' ' + bashBytes(a);
        shell = set + "; " + (shell.empty() ? std::string("exec \"$0\" \"$@\"") : shell);
        args.clear();
    }
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (epoch) env.insert("SOURCE_DATE_EPOCH", epoch);
    else env.remove("SOURCE_DATE_EPOCH");
    p.setProcessEnvironment(env);
    QStringList list;
    if (!shell.empty()) list << "-c" << QString::fromStdString(shell) << QStringLiteral(GREETCARD_CLI);
    for (const auto& a : args) list << QString::fromStdString(a);
    p.start(shell.empty() ? QStringLiteral(GREETCARD_CLI) : QStringLiteral("bash"), list);
    p.waitForFinished(120000);
    CliResult r;
    r.status = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = p.readAllStandardOutput().toStdString();
    r.err = p.readAllStandardError().toStdString();
    return r;
}

inline CliResult runCli(const std::vector<std::string>& args, const char* epoch = "1262527509") {
    return runCliUnder({}, args, epoch);
}

}  // namespace gc::test
