// greetcard: the desktop program.
#include <QApplication>
#include <cstdio>
#include <cstring>

#include "app/desktop/destroyed_windows.h"
#include "app/desktop/form1.h"
#include "app/version.h"

int main(int argc, char** argv) {
    // Answered before the toolkit starts, so it works without a display, and
    // wherever it stands among the toolkit's own options.
    for (int k = 1; k < argc; ++k) {
        if (std::strcmp(argv[k], "--version") == 0) {
            std::printf("greetcard %s\n", gc::version);
            return std::fflush(stdout) == 0 && !std::ferror(stdout) ? 0 : 1;
        }
    }
    QApplication app(argc, argv);
    gc::desktop::DestroyedWindowCloser closer;
    gc::desktop::Form1 form;
    form.Form_Load();
    // "exit" during the first picture ends the program before the event
    // loop has started.
    if (form.ended()) return 0;
    return app.exec();
}
