// greetcard.exe: the desktop program on Windows.
#include <windows.h>

#include <commctrl.h>

#include "app/windows/form1.h"

namespace {

// The tests set it to see every frame of the painting without its waits.
bool pacedPainting() { return GetEnvironmentVariableW(L"GREETCARD_UNPACED_PAINTING", nullptr, 0) == 0; }

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
    // The manifest says so too; this holds where it is not read.
    SetProcessDpiAwarenessContext(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2);
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_WIN95_CLASSES};
    InitCommonControlsEx(&controls);

    gc::windows::Form1 form(instance, pacedPainting());
    form.Form_Load();
    // "exit" during the first picture ends the program before the loop.
    if (form.ended()) return 0;
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        if (form.preTranslate(msg)) continue;
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    return static_cast<int>(msg.wParam);
}
