// greetcard: the desktop program.
#include <QApplication>
#include <cstdio>
#include <cstring>

#include "app/desktop/blocked_close.h"
#include "app/desktop/destroyed_windows.h"
#include "app/desktop/form1.h"
#include "app/version.h"

namespace {

constexpr const char* usage =
    "Usage: greetcard [--help | --version] [toolkit options]\n"
    "Opens a window, asks for a name and paints that name's New Year greeting\n"
    "card; the same name always gives the same card. The buttons below the\n"
    "picture paint another card, save the picture as a bitmap in ~/wimgx, or\n"
    "end the program.\n"
    "\n"
    "Keys:\n"
    "  Esc           show the painting finished at once (or click the picture)\n"
    "  Ctrl+C        copy the picture\n"
    "  Ctrl+Shift+S  save the picture as a PNG or bitmap file\n"
    "  Ctrl+P        print the card\n"
    "  Ctrl+Q        end the program, also while the name is asked for\n"
    "\n"
    "Options:\n"
    "  --help        print this text and exit\n"
    "  --version     print the program's name and version and exit\n"
    "Other arguments go to the window toolkit, for instance -platform NAME.\n";

int printAndExit(const char* text) {
    std::fputs(text, stdout);
    return std::fflush(stdout) == 0 && !std::ferror(stdout) ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    // Answered before the toolkit starts, so it works without a display, and
    // wherever it stands among the toolkit's own options.
    for (int k = 1; k < argc; ++k) {
        if (std::strcmp(argv[k], "--version") == 0) {
            std::printf("greetcard %s\n", gc::version);
            return printAndExit("");
        }
        if (std::strcmp(argv[k], "--help") == 0) return printAndExit(usage);
    }
    QApplication app(argc, argv);
    gc::desktop::DestroyedWindowCloser closer;
    gc::desktop::BlockedWindowCloser blockedCloser;
    gc::desktop::Form1 form;
    form.Form_Load();
    // "exit" during the first picture ends the program before the event
    // loop has started.
    if (form.ended()) return 0;
    return app.exec();
}
