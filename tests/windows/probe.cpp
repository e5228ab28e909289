// greetcard-probe: starts greetcard.exe and plays a user's part through
// Win32 messages, printing what it finds as "key value" lines for the test
// script to check:
//   greetcard-probe full PROGRAM OUTDIR NAME   the window, its controls, the
//       name dialog (a rejected name, then NAME), the picture seen growing
//       and finished by a click, a save, the restored size, "repeat" with
//       Cancel, its picture finished by Esc, and a save, "exit"
//   greetcard-probe picture PROGRAM OUTDIR NAME   NAME, the picture shown
//       without the painting's waits, every frame, "exit"
//   greetcard-probe close PROGRAM              closed from outside at the
//       name dialog
// The picture shown is captured from the screen as OUTDIR/window*.bmp; the
// saves are moved from C:\wimgx to OUTDIR/save*.bmp. Every wait is bounded.
#include <windows.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "app/frame_pacer.h"
#include "output/image_file.h"

namespace {

using Clock = std::chrono::steady_clock;

std::string utf8(const std::wstring& w) {
    if (w.empty()) return {};
    const int n = WideCharToMultiByte(CP_UTF8, 0, w.data(), static_cast<int>(w.size()), nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<std::size_t>(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, w.data(), static_cast<int>(w.size()), out.data(), n, nullptr, nullptr);
    return out;
}

std::wstring wide(const std::string& s) {
    if (s.empty()) return {};
    const int n = MultiByteToWideChar(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), nullptr, 0);
    std::wstring out(static_cast<std::size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), out.data(), n);
    return out;
}

// The program started, ended when the probe gives up.
HANDLE started = nullptr;

[[noreturn]] void fail(const std::string& why) {
    if (started) TerminateProcess(started, 99);
    std::printf("error %s\n", why.c_str());
    std::fflush(stdout);
    std::exit(1);
}

// Waits up to seconds for found() to give something.
template <typename T>
T waitFor(const char* what, double seconds, const std::function<T()>& found) {
    const auto end = Clock::now() + std::chrono::duration<double>(seconds);
    while (Clock::now() < end) {
        if (T v = found()) return v;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    fail(std::string("timed out waiting for ") + what);
}

std::wstring textOf(HWND w) {
    std::wstring t(512, L'\0');
    t.resize(static_cast<std::size_t>(GetWindowTextW(w, t.data(), static_cast<int>(t.size()))));
    return t;
}

// The text a control holds now (an edit's as typed): asked of the control
// itself, since GetWindowText answers a window of another process from
// what was set as its title.
std::wstring controlText(HWND w) {
    std::wstring t(1024, L'\0');
    DWORD_PTR n = 0;
    if (!SendMessageTimeoutW(w, WM_GETTEXT, t.size(), reinterpret_cast<LPARAM>(t.data()), SMTO_ABORTIFHUNG, 5000, &n))
        fail("the control does not answer");
    t.resize(n);
    return t;
}

std::wstring classOf(HWND w) {
    wchar_t name[256] = {};
    GetClassNameW(w, name, 256);
    return name;
}

struct Search {
    DWORD pid;
    std::wstring cls;
    HWND found = nullptr;
};

// A visible top-level window of the process, of the given class.
HWND topWindow(DWORD pid, const wchar_t* cls) {
    Search s{pid, cls};
    EnumWindows(
        [](HWND w, LPARAM l) -> BOOL {
            auto* s = reinterpret_cast<Search*>(l);
            DWORD owner = 0;
            GetWindowThreadProcessId(w, &owner);
            if (owner == s->pid && IsWindowVisible(w) && classOf(w) == s->cls) {
                s->found = w;
                return FALSE;
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&s));
    return s.found;
}

RECT clientRectOf(HWND child, HWND parent) {
    RECT r;
    GetWindowRect(child, &r);
    MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&r), 2);
    return r;
}

long picturesFinished(HWND form) {
    return static_cast<long>(reinterpret_cast<INT_PTR>(GetPropW(form, L"greetcard.pictures")));
}

long framesShown(HWND form) {
    return static_cast<long>(reinterpret_cast<INT_PTR>(GetPropW(form, L"greetcard.frames")));
}

struct Program {
    PROCESS_INFORMATION info{};
    HWND form = nullptr;
};

// paced: the painting waits for each frame's time, as for a user.
Program start(const std::string& program, bool paced) {
    Program p;
    SetEnvironmentVariableW(L"GREETCARD_UNPACED_PAINTING", paced ? nullptr : L"1");
    STARTUPINFOW si{};
    si.cb = sizeof si;
    std::wstring line = L"\"" + wide(program) + L"\"";
    if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &p.info))
        fail("cannot start " + program);
    started = p.info.hProcess;
    p.form = waitFor<HWND>("Form1", 30, [&] { return topWindow(p.info.dwProcessId, L"GreetcardForm1"); });
    return p;
}

HWND waitDialog(const Program& p, HWND notThis = nullptr) {
    return waitFor<HWND>("the name dialog", 30, [&]() -> HWND {
        const HWND d = topWindow(p.info.dwProcessId, L"#32770");
        return d != notThis ? d : nullptr;
    });
}

HWND fieldOf(HWND dialog) {
    for (HWND c = GetWindow(dialog, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
        if (classOf(c) == L"Edit") return c;
    fail("the dialog has no field");
}

// Types text into the dialog's field a character at a time, then presses
// OK (or Cancel).
void answer(HWND dialog, const std::string& text, int button) {
    const HWND field = fieldOf(dialog);
    std::printf("dialog.field_empty %d\n", controlText(field).empty() ? 1 : 0);
    for (const wchar_t c : wide(text)) PostMessageW(field, WM_CHAR, c, 0);
    PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(dialog, button)));
    waitFor<bool>("the dialog to close", 10, [&] { return !IsWindowVisible(dialog) || !IsWindow(dialog); });
}

void click(const Program& p, int id) {
    PostMessageW(p.form, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(p.form, id)));
}

double waitPicture(const Program& p, long count) {
    const auto begun = Clock::now();
    waitFor<bool>("the picture", 180, [&] { return picturesFinished(p.form) >= count; });
    return std::chrono::duration<double>(Clock::now() - begun).count();
}

// What the screen shows of a window (Picture1, or the given part of
// Form1's client area).
gc::PixelImage grab(HWND window, SIZE part = {0, 0}) {
    RECT r;
    GetWindowRect(window, &r);
    if (part.cx) {
        POINT corner{0, 0};
        ClientToScreen(window, &corner);
        r = {corner.x, corner.y, corner.x + part.cx, corner.y + part.cy};
    }
    const int w = r.right - r.left, h = r.bottom - r.top;
    const HDC screen = GetDC(nullptr);
    const HDC memory = CreateCompatibleDC(screen);
    BITMAPINFO info{};
    info.bmiHeader = {sizeof info.bmiHeader, w, -h, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    const HBITMAP dib = CreateDIBSection(memory, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    const HGDIOBJ old = SelectObject(memory, dib);
    BitBlt(memory, 0, 0, w, h, screen, r.left, r.top, SRCCOPY);
    GdiFlush();
    gc::PixelImage image(w, h);
    const auto* src = static_cast<const std::uint32_t*>(bits);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) image.setPixel(x, y, 0xFF000000u | src[static_cast<std::size_t>(y) * w + x]);
    SelectObject(memory, old);
    DeleteObject(dib);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    return image;
}

void capture(HWND window, const std::string& file, SIZE part = {0, 0}) {
    const gc::PixelImage image = grab(window, part);
    const int w = image.width(), h = image.height();
    if (const gc::Problem why = gc::writeImageFile(image, file, gc::ImageFormat::Bmp))
        fail("cannot write " + file + ": " + *why);
    std::printf("capture %s %dx%d\n", file.c_str(), w, h);
}

std::uint64_t digestOf(const gc::PixelImage& image) {
    std::uint64_t d = 14695981039346656037ull;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) d = (d ^ image.pixel(x, y)) * 1099511628211ull;
    return d;
}

// A paced painting, picture number count: the different pictures Picture1
// shows while it is painted (until three), then finish() and the frames it
// showed in all, of the frames a painting has.
void watchPaced(const Program& p, long count, const char* how, const std::function<void()>& finish) {
    const HWND picture = GetDlgItem(p.form, 101);
    std::set<std::uint64_t> seen;
    waitFor<bool>("the painting seen growing", 30, [&] {
        if (picturesFinished(p.form) >= count) return true;
        seen.insert(digestOf(grab(picture)));
        return seen.size() >= 3;
    });
    const bool painting = picturesFinished(p.form) < count;
    finish();
    waitPicture(p, count);
    std::printf("paced.%s %zu %d %ld %d\n", how, seen.size(), painting ? 1 : 0, framesShown(p.form),
                gc::FramePacer().framesPlanned());
}

std::vector<std::wstring> savedPictures() {
    std::vector<std::wstring> out;
    WIN32_FIND_DATAW found;
    const HANDLE h = FindFirstFileW(L"C:\\wimgx\\T*.bmp", &found);
    if (h == INVALID_HANDLE_VALUE) return out;
    do out.push_back(found.cFileName);
    while (FindNextFileW(h, &found));
    FindClose(h);
    return out;
}

// Presses "save on C:\wimgx" and moves the picture it writes to file.
void save(const Program& p, const std::string& file) {
    for (const std::wstring& f : savedPictures()) DeleteFileW((L"C:\\wimgx\\" + f).c_str());
    click(p, 1003);
    waitFor<bool>("the saved picture", 30, [] { return !savedPictures().empty(); });
    const std::wstring name = savedPictures().front();
    std::printf("saved %s\n", utf8(name).c_str());
    if (!MoveFileExW((L"C:\\wimgx\\" + name).c_str(), wide(file).c_str(), MOVEFILE_REPLACE_EXISTING))
        fail("cannot move the saved picture");
}

// Ctrl+C: the clipboard's device-independent bitmap, written as a bitmap
// file (its first header put back).
void copyToFile(const Program& p, const std::string& file) {
    if (OpenClipboard(nullptr)) {
        EmptyClipboard();
        CloseClipboard();
    }
    PostMessageW(p.form, WM_COMMAND, MAKEWPARAM(201, 1), 0);
    waitFor<bool>("the picture on the clipboard", 10, [] { return IsClipboardFormatAvailable(CF_DIB) != 0; });
    if (!OpenClipboard(nullptr)) fail("cannot open the clipboard");
    const HANDLE data = GetClipboardData(CF_DIB);
    const auto* dib = static_cast<const char*>(GlobalLock(data));
    const std::size_t size = GlobalSize(data);
    std::string bytes = "BM";
    const auto little = [&bytes](std::uint32_t v) {
        for (int k = 0; k < 4; ++k) bytes.push_back(static_cast<char>(v >> (8 * k)));
    };
    little(static_cast<std::uint32_t>(14 + size));
    little(0);
    little(14 + 40);
    bytes.append(dib, size);
    GlobalUnlock(data);
    CloseClipboard();
    if (const gc::Problem why = gc::writeFileAtomically(file, bytes)) fail("cannot write " + file + ": " + *why);
    std::printf("clipboard %zu bytes\n", size);
}

// Ctrl+Shift+S: the file name the save dialog proposes, then a save as file.
void saveAs(const Program& p, const std::string& file) {
    PostMessageW(p.form, WM_COMMAND, MAKEWPARAM(202, 1), 0);
    const HWND dialog = waitFor<HWND>("the save dialog", 30, [&]() -> HWND {
        const HWND d = topWindow(p.info.dwProcessId, L"#32770");
        return d && textOf(d) == L"Save the picture as" ? d : nullptr;
    });
    // The file name box of the common dialog (cmb13), or its older edit (edt1).
    HWND name = GetDlgItem(dialog, 0x47c);
    if (!name) name = GetDlgItem(dialog, 0x480);
    if (!name) fail("the save dialog has no file name box");
    std::printf("saveas.proposed %s\n", utf8(controlText(name)).c_str());
    SendMessageW(name, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(wide(file).c_str()));
    PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDOK)));
    waitFor<bool>("the saved file", 30,
                  [&] { return GetFileAttributesW(wide(file).c_str()) != INVALID_FILE_ATTRIBUTES; });
}

// "save on C:\wimgx" where C:\wimgx is a file: the message box that says
// why, closed; the folder is put back.
void failedSave(const Program& p) {
    const std::wstring folder = L"C:\\wimgx", aside = L"C:\\wimgx-aside";
    if (!MoveFileW(folder.c_str(), aside.c_str())) fail("cannot move C:\\wimgx aside");
    const HANDLE f = CreateFileW(folder.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
    CloseHandle(f);
    click(p, 1003);
    const HWND box = waitFor<HWND>("the message of a failed save", 30, [&]() -> HWND {
        const HWND d = topWindow(p.info.dwProcessId, L"#32770");
        return d && textOf(d) == L"Form1" ? d : nullptr;
    });
    std::string said;
    for (HWND c = GetWindow(box, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
        if (classOf(c) == L"Static") said += utf8(controlText(c));
    for (char& c : said)
        if (c == '\r' || c == '\n') c = ' ';
    std::printf("savefail.message %s\n", said.c_str());
    PostMessageW(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    waitFor<bool>("the message to close", 10, [&] { return !IsWindow(box); });
    DeleteFileW(folder.c_str());
    if (!MoveFileW(aside.c_str(), folder.c_str())) fail("cannot put C:\\wimgx back");
}

void describe(const Program& p) {
    std::printf("form.caption %s\n", utf8(textOf(p.form)).c_str());
    std::printf("form.maximized %d\n", IsZoomed(p.form) ? 1 : 0);
    std::printf("form.dpi %u\n", GetDpiForWindow(p.form));
    int tab = 0;
    for (HWND c = GetWindow(p.form, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
        const RECT r = clientRectOf(c, p.form);
        const LONG style = GetWindowLongW(c, GWL_STYLE);
        const bool button = classOf(c) == L"Button";
        std::printf("control %d %s \"%s\" %ld %ld %ld %ld visible=%d tabstop=%d default=%d\n", tab++,
                    button ? "button" : "picture", utf8(textOf(c)).c_str(), r.left, r.top, r.right - r.left,
                    r.bottom - r.top, IsWindowVisible(c) ? 1 : 0, (style & WS_TABSTOP) ? 1 : 0,
                    button && (style & 0x0F) == BS_DEFPUSHBUTTON ? 1 : 0);
    }
}

void describeDialog(HWND dialog) {
    RECT r;
    GetWindowRect(dialog, &r);
    std::printf("dialog.place %ld %ld\n", r.left, r.top);
    for (HWND c = GetWindow(dialog, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
        std::string text = utf8(textOf(c));
        for (std::size_t k = 0; (k = text.find_first_of("\r\n", k)) != std::string::npos;)
            text.replace(k, 1, text[k] == '\r' ? "\\r" : "\\n");
        std::printf("dialog.control %s \"%s\"\n", utf8(classOf(c)).c_str(), text.c_str());
    }
}

int waitExit(const Program& p) {
    if (WaitForSingleObject(p.info.hProcess, 15000) != WAIT_OBJECT_0) fail("the program did not end");
    DWORD code = 0;
    GetExitCodeProcess(p.info.hProcess, &code);
    std::printf("exit %lu\n", code);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string mode = argc > 1 ? argv[1] : "";
    if (!((mode == "full" || mode == "picture") && argc == 5) && !(mode == "close" && argc == 3)) {
        std::fprintf(stderr, "usage: greetcard-probe full|picture PROGRAM OUTDIR NAME | close PROGRAM\n");
        return 2;
    }
    const Program p = start(argv[2], mode == "full");
    HWND dialog = waitDialog(p);
    if (mode == "close") {
        PostMessageW(p.form, WM_CLOSE, 0, 0);
        return waitExit(p);
    }
    const std::string out = argv[3], name = argv[4];
    if (mode == "full") {
        describe(p);
        describeDialog(dialog);
        // A capital: the same dialog again, empty.
        answer(dialog, "Ana", IDOK);
        dialog = waitDialog(p, dialog);
        std::printf("dialog.again 1\n");
    }
    answer(dialog, name, IDOK);
    if (mode == "full") {
        watchPaced(p, 1, "click", [&] {
            const HWND picture = GetDlgItem(p.form, 101);
            PostMessageW(picture, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, 10));
            PostMessageW(picture, WM_LBUTTONUP, 0, MAKELPARAM(10, 10));
        });
    }
    std::printf("picture.seconds %.3f\n", waitPicture(p, 1));
    std::printf("picture.frames %ld %d\n", framesShown(p.form), gc::FramePacer().framesPlanned());
    capture(GetDlgItem(p.form, 101), out + "/window.bmp");
    if (mode == "full") {
        save(p, out + "/save.bmp");
        // The window as a user sees it (the picture, the tick, the buttons).
        capture(p.form, out + "/form.bmp", {760, 660});
        failedSave(p);
        copyToFile(p, out + "/clipboard.bmp");
        saveAs(p, out + "\\saveas.png");
        ShowWindowAsync(p.form, SW_RESTORE);
        waitFor<bool>("the restored window", 10, [&] { return !IsZoomed(p.form); });
        RECT client;
        GetClientRect(p.form, &client);
        std::printf("restored.client %ld %ld\n", client.right, client.bottom);
        ShowWindowAsync(p.form, SW_MAXIMIZE);
        waitFor<bool>("the maximized window", 10, [&] { return IsZoomed(p.form) != 0; });
        click(p, 1005);
        answer(waitDialog(p), "", IDCANCEL);
        watchPaced(p, 2, "esc", [&] {
            PostMessageW(p.form, WM_KEYDOWN, VK_ESCAPE, 1);
            PostMessageW(p.form, WM_KEYUP, VK_ESCAPE, 0xC0000001);
        });
        save(p, out + "/save-empty.bmp");
    }
    click(p, 1002);
    return waitExit(p);
}
