#pragma once
// Form1 on Windows: the program's one top-level window with Picture1, the
// hidden Picture2 and the three buttons, and the card whose procedures they
// run. Laid out in logical pixels and drawn at the resolution of the screen
// it is on (per-monitor DPI aware).
#include <windows.h>

#include <memory>
#include <string>

#include "app/card.h"
#include "app/windows/message_host.h"
#include "app/windows/name_dialog.h"
#include "app/windows/window_layer.h"
#include "runtime/clock.h"
#include "runtime/image_surface.h"
#include "runtime/screen_surface.h"

namespace gc::windows {

// The folder the save button writes to, and the window properties that count
// the pictures finished and the frames the last painting showed (read by the
// test helper, and harmless elsewhere).
inline constexpr const char* outputFolder = "C:\\wimgx";
inline constexpr const wchar_t* picturesFinishedProperty = L"greetcard.pictures";
inline constexpr const wchar_t* framesShownProperty = L"greetcard.frames";

// Control identifiers, and the commands on keys. None is IDOK or IDCANCEL,
// which Enter and Escape send: no button is a default or cancel button.
enum : WORD {
    idCommand2 = 1002,
    idCommand3 = 1003,
    idCommand5 = 1005,
    idPicture1 = 101,
    idPicture2 = 102,
    idCopy = 201,
    idSaveAs = 202,
    idPrint = 203,
    idFinishPainting = 204,
};

class Form1 {
public:
    // pacedPainting: the painting is shown at the pace of the animated card;
    // tests that do not watch it grow turn the waiting off and still see
    // every frame.
    Form1(HINSTANCE instance, bool pacedPainting);
    ~Form1();
    Form1(const Form1&) = delete;
    Form1& operator=(const Form1&) = delete;

    // Shows the window and makes the first card; returns when its picture is
    // finished, or at once when the program is ending.
    void Form_Load();
    bool ended() const { return ending_; }
    // The program's keys and tabbing between the controls; true when the
    // message was taken.
    bool preTranslate(MSG& msg);

private:
    static LRESULT CALLBACK proc(HWND window, UINT message, WPARAM w, LPARAM l);
    static LRESULT CALLBACK pictureProc(HWND window, UINT message, WPARAM w, LPARAM l);
    LRESULT handle(UINT message, WPARAM w, LPARAM l);
    void createControls();
    void layOut();
    void paint();
    void paintPicture(HWND picture);
    void repaintLogical(const LogicalRect& r, bool now);
    // Around Picture1, on the window's margin, in device pixels.
    RECT focusRing() const;

    void Command2_Click();
    void Command3_Click();
    void Command5_Click();
    void newpicture();
    void saveimage();
    void endProgram();
    void fitPictureToScreen();
    // Shows the painting under way finished at once.
    void finishPainting() { host_.finishNow(); }

    // Beside the buttons, on keys only (key_commands.cpp).
    void copyPicture();
    void saveAs();
    void print();
    void tellFailure(const std::string& what, const std::string& why);
    void tellSaved(const std::string& path);

    HINSTANCE instance_;
    HWND window_ = nullptr;
    HWND picture1_ = nullptr;
    HACCEL keys_ = nullptr;
    HFONT buttonFont_ = nullptr;
    HWND tips_ = nullptr;
    int dpi_ = 96;
    bool ending_ = false;
    int passesRunning_ = 0;
    long picturesFinished_ = 0;

    std::unique_ptr<Clock> clock_ = std::make_unique<SystemClock>();
    ScreenSurface picture_{pictureWidth, pictureHeight};
    ImageSurface copy_{pictureWidth, pictureHeight};
    WindowLayer layer_;
    MessageHost host_;
    ModalNameDialog dialog_{nullptr};
    Card card_;
};

}  // namespace gc::windows
