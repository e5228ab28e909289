/*
 * Builds the program's top-level window and its child controls from form1Layout, places them at
 * the window's DPI, and turns window messages into the card's procedures. The constructor connects
 * the drawing layer, the message host and the card through lambdas that call back into this
 * object. It then registers both window classes and creates the window, whose proc binds it to
 * this object on WM_NCCREATE, and finally adds the controls and the accelerator table. Form_Load
 * and the button commands run card procedures that yield to the message loop, so a command can
 * arrive while another is still running. For that reason ending_ is checked again after every call
 * that can yield. The main window paints the layer image and a black margin; Picture1 paints the
 * screen surface's shown image.
 */
#include "app/windows/form1.h"

#include <commctrl.h>

#include <algorithm>
#include <cstring>

#include "app/form1_layout.h"
#include "app/windows/dpi.h"
#include "app/windows/gdi_image.h"
#include "app/windows/win_text.h"
#include "output/image_file.h"

namespace gc::windows {

namespace {

// Registered in the constructor; pictureClass is also used for every layout control that has no
// caption.
constexpr const wchar_t* formClass = L"GreetcardForm1";
constexpr const wchar_t* pictureClass = L"GreetcardPicture";
// The icon's resource number (greetcard.rc).
constexpr int iconResource = 1;
// The logical height of the button text; layOut turns it into device pixels, negated so that it is
// the character height.
constexpr int buttonTextPixels = 11;

// Looks a layout control's name up by linear comparison; a name missing from the table gives 0.
WORD controlId(const Form1Control& c) {
    static constexpr struct {
        const char* name;
        WORD id;
    } ids[] = {{"Picture1", idPicture1},
               {"Command2", idCommand2},
               {"Command5", idCommand5},
               {"Picture2", idPicture2},
               {"Command3", idCommand3}};
    for (const auto& k : ids)
        if (std::strcmp(k.name, c.name) == 0) return k.id;
    return 0;
}

// The part of the window the controls take up: what the drawing layer covers.
SIZE controlsExtent() {
    // Only shown controls count, so the hidden Picture2 does not widen the layer. For example, a
    // control at left 10 with width 100 makes cx at least 110.
    SIZE all{0, 0};
    for (const Form1Control& c : form1Layout) {
        if (!c.shown) continue;
        all.cx = std::max<LONG>(all.cx, c.left + c.width);
        all.cy = std::max<LONG>(all.cy, c.top + c.height);
    }
    return all;
}

// The keys of the commands that have no button, in the order the tips list
// them.
struct KeyCommand {
    // what and keys supply the tip text; id, modifiers and key supply the accelerator that the
    // constructor builds.
    const char* what;
    const char* keys;
    WORD id;
    BYTE modifiers;
    WORD key;
};
// Feeds both buttonTip and the accelerator table, so adding a row adds its key and its line in
// every button tip.
constexpr KeyCommand keyCommands[] = {
    {"show the painting finished at once (or click the picture)", "Esc", idFinishPainting, 0, VK_ESCAPE},
    {"print", "Ctrl+P", idPrint, FCONTROL, 'P'},
    {"copy the picture", "Ctrl+C", idCopy, FCONTROL, 'C'},
    {"save as...", "Ctrl+Shift+S", idSaveAs, FCONTROL | FSHIFT, 'S'},
};

// Gives the button's own text, a blank line, then one line per key command, e.g. "End the
// program\n\nEsc: show the painting...\nCtrl+P: print...".
std::wstring buttonTip(const std::string& does) {
    std::string tip = does + "\n";
    for (const KeyCommand& k : keyCommands) tip += std::string("\n") + k.keys + ": " + k.what;
    return wide(tip);
}

// Loads the program icon at the given square size; the constructor uses it for both the large and
// the small icon.
HICON programIcon(HINSTANCE instance, int size) {
    return static_cast<HICON>(LoadImageW(instance, MAKEINTRESOURCEW(iconResource), IMAGE_ICON, size, size, 0));
}

}  // namespace

// The member initialisers rely on declaration order. layer_ is sized to the controls' extent, and
// its two callbacks either mark an area for a later repaint or repaint it at once. host_ reads
// picture1_ through a lambda because picture1_ stays null until createControls runs. card_ is
// built last, from references to members declared before it.
Form1::Form1(HINSTANCE instance, bool pacedPainting)
    : instance_(instance),
      layer_(
          controlsExtent().cx, controlsExtent().cy, [this](const LogicalRect& r) { repaintLogical(r, false); },
          [this](const LogicalRect& r) { repaintLogical(r, true); }),
      host_([this] { return picture1_; }, [this](MSG& m) { return preTranslate(m); }, pacedPainting),
      card_(Platform{picture_, copy_, layer_, host_, dialog_, *clock_}) {
    WNDCLASSEXW form{};
    form.cbSize = sizeof form;
    form.lpfnWndProc = proc;
    form.hInstance = instance;
    form.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    form.hIcon = programIcon(instance, GetSystemMetrics(SM_CXICON));
    form.hIconSm = programIcon(instance, GetSystemMetrics(SM_CXSMICON));
    form.lpszClassName = formClass;
    RegisterClassExW(&form);
    WNDCLASSEXW picture{};
    picture.cbSize = sizeof picture;
    picture.lpfnWndProc = pictureProc;
    picture.hInstance = instance;
    picture.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    picture.lpszClassName = pictureClass;
    RegisterClassExW(&picture);

    // this goes in as the creation parameter so that proc can bind the window. The size given here
    // is in logical pixels and is corrected below, once the monitor's DPI is known.
    window_ =
        CreateWindowExW(0, formClass, L"Form1", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, CW_USEDEFAULT, CW_USEDEFAULT,
                        restoredClientWidth, restoredClientHeight, nullptr, nullptr, instance, this);
    dialog_.setOwner(window_);
    // Read only after creation, because the DPI depends on the monitor the window lands on.
    dpi_ = static_cast<int>(GetDpiForWindow(window_));
    // The restored window's client area at this screen's resolution.
    RECT outer{0, 0, toDevice(restoredClientWidth, dpi_), toDevice(restoredClientHeight, dpi_)};
    // Turns the client size into the outer size, frame included. At 144 dpi, for example, each
    // logical dimension is first multiplied by 1.5.
    AdjustWindowRectExForDpi(&outer, WS_OVERLAPPEDWINDOW, FALSE, 0, static_cast<UINT>(dpi_));
    SetWindowPos(window_, nullptr, 0, 0, outer.right - outer.left, outer.bottom - outer.top,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    // Controls are created at logical positions; layOut then moves them to device positions and
    // gives the buttons their font.
    createControls();
    layOut();

    // FVIRTKEY is added to each entry so that 'P', 'C' and 'S' are read as virtual-key codes.
    ACCEL accels[std::size(keyCommands)];
    for (std::size_t k = 0; k < std::size(keyCommands); ++k)
        accels[k] = {static_cast<BYTE>(FVIRTKEY | keyCommands[k].modifiers), keyCommands[k].key, keyCommands[k].id};
    keys_ = CreateAcceleratorTableW(accels, static_cast<int>(std::size(accels)));
}

Form1::~Form1() {
    // The font is deleted only after the window and its buttons are gone, because they may still
    // be using it.
    if (keys_) DestroyAcceleratorTable(keys_);
    if (window_) DestroyWindow(window_);
    if (buttonFont_) DeleteObject(buttonFont_);
}

void Form1::createControls() {
    for (const Form1Control& c : form1Layout) {
        const WORD id = controlId(c);
        // A control with a caption becomes a push button; every other control becomes a picture
        // window titled with its name.
        const bool button = *c.caption != '\0';
        const DWORD style = WS_CHILD | (c.shown ? WS_VISIBLE | WS_TABSTOP : 0) | (button ? BS_PUSHBUTTON : 0);
        // The child identifier goes in the menu slot; this goes in as the creation parameter, so
        // that pictureProc can find the form.
        const HWND w = CreateWindowExW(0, button ? L"BUTTON" : pictureClass, wide(button ? c.caption : c.name).c_str(),
                                       style, c.left, c.top, c.width, c.height, window_,
                                       reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), instance_, this);
        // Only Picture1's handle is kept; the other controls are reached with GetDlgItem.
        if (id == idPicture1) picture1_ = w;
    }
    // TTS_ALWAYSTIP shows tips even while the window is inactive; TTS_NOPREFIX keeps '&' from
    // being read as a mnemonic.
    tips_ =
        CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX, CW_USEDEFAULT,
                        CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, window_, nullptr, instance_, nullptr);
    // Setting a maximum width makes the tooltip break its text at each '\n'.
    SendMessageW(tips_, TTM_SETMAXTIPWIDTH, 0, 600);
    const struct {
        WORD id;
        std::string does;
    } tips[] = {
        {idCommand2, "End the program"}, {idCommand5, "Another name, another card"}, {idCommand3, outputFolder}};
    for (const auto& t : tips) {
        std::wstring text = buttonTip(t.does);
        TOOLINFOW tool{};
        tool.cbSize = sizeof tool;
        // With TTF_IDISHWND, uId is the control's handle; TTF_SUBCLASS lets the tooltip watch the
        // control's mouse messages itself.
        tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
        tool.hwnd = window_;
        tool.uId = reinterpret_cast<UINT_PTR>(GetDlgItem(window_, t.id));
        tool.lpszText = text.data();
        SendMessageW(tips_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
    }
    // Picture1's tip is plain text, without the list of keys.
    std::wstring pictureTip = L"Click the picture, or press Esc, to see the painting finished at once";
    TOOLINFOW tool{};
    tool.cbSize = sizeof tool;
    tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    tool.hwnd = window_;
    tool.uId = reinterpret_cast<UINT_PTR>(picture1_);
    tool.lpszText = pictureTip.data();
    SendMessageW(tips_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
}

void Form1::layOut() {
    // Hidden controls are moved as well, so all of them keep their logical layout at the new DPI.
    for (const Form1Control& c : form1Layout)
        SetWindowPos(GetDlgItem(window_, controlId(c)), nullptr, toDevice(c.left, dpi_), toDevice(c.top, dpi_),
                     toDevice(c.width, dpi_), toDevice(c.height, dpi_), SWP_NOZORDER | SWP_NOACTIVATE);
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof metrics;
    SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0);
    LOGFONTW face = metrics.lfMessageFont;
    // At 144 dpi, 11 logical pixels become lround(16.5) = 17, so lfHeight is -17.
    face.lfHeight = -toDevice(buttonTextPixels, dpi_);
    face.lfWidth = 0;
    const HFONT font = CreateFontIndirectW(&face);
    for (const WORD id : {idCommand2, idCommand5, idCommand3})
        SendMessageW(GetDlgItem(window_, id), WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
    // The old font is freed only after every button has been switched to the new one.
    if (buttonFont_) DeleteObject(buttonFont_);
    buttonFont_ = font;
}

void Form1::Form_Load() {
    // The window is shown and painted before the card starts, so the first dialog and frames have
    // somewhere to appear.
    ShowWindow(window_, SW_SHOWMAXIMIZED);
    UpdateWindow(window_);
    // A folder that exists already or cannot be made is not reported: the
    // save says so when it cannot write.
    CreateDirectoryW(wide(outputFolder).c_str(), nullptr);
    // Cleared before setup draws on it.
    layer_.clear();
    card_.setup();
    card_.askname();
    // askname can be cut short by endProgram, which cancels the name dialog; in that case no
    // palette or picture is made.
    if (ending_) return;
    card_.makepalette();
    newpicture();
}

void Form1::fitPictureToScreen() {
    // A pass started inside another's yield draws on at the scale that one
    // began with.
    if (passesRunning_ == 0) picture_.setScale(screenScale(dpi_));
}

void Form1::newpicture() {
    fitPictureToScreen();
    // passesRunning_ counts the passes in progress, including those nested inside another's yield,
    // so fitPictureToScreen can tell whether a pass is already under way.
    host_.beginPass();
    ++passesRunning_;
    const bool finished = card_.newpicture();
    --passesRunning_;
    // endProgram may have run during the pass's yields; then nothing more is drawn or counted.
    if (ending_) return;
    // On screen before the picture counts as finished: a painting finished at
    // once shows an early frame until now.
    RedrawWindow(picture1_, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    // The frame count is stored as a handle-sized integer in a window property.
    SetPropW(window_, framesShownProperty, reinterpret_cast<HANDLE>(static_cast<INT_PTR>(host_.framesTaken())));
    // The counter advances only for pictures that ran to the end.
    if (finished) SetPropW(window_, picturesFinishedProperty, reinterpret_cast<HANDLE>(++picturesFinished_));
}

void Form1::Command2_Click() { endProgram(); }

void Form1::Command3_Click() { saveimage(); }

// Runs the same sequence as Form_Load without setup, and checks ending_ again after the name
// dialog.
void Form1::Command5_Click() {
    if (ending_) return;
    card_.askname();
    if (ending_) return;
    card_.makepalette();
    newpicture();
}

void Form1::saveimage() {
    if (ending_) return;
    // copyForSave fills copy_, and the BMP is written from copy_. The file name is the card's
    // imeslike, inside outputFolder.
    card_.copyForSave();
    const std::string path = std::string(outputFolder) + '\\' + card_.state().imeslike + ".bmp";
    const Problem problem = writeImageFile(copy_.image(), path, ImageFormat::Bmp);
    if (problem)
        tellFailure("The picture could not be saved as\n" + path, *problem);
    else
        tellSaved(path);
}

void Form1::tellSaved(const std::string& path) {
    // Kept in the save button's tip, so the window's layout stays as it is.
    std::wstring text = buttonTip(std::string(outputFolder) + "\nlast saved: " + path);
    // uId must match the handle given when the tool was added, or the tip is not found.
    TOOLINFOW tool{};
    tool.cbSize = sizeof tool;
    tool.hwnd = window_;
    tool.uId = reinterpret_cast<UINT_PTR>(GetDlgItem(window_, idCommand3));
    tool.lpszText = text.data();
    SendMessageW(tips_, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&tool));
}

void Form1::tellFailure(const std::string& what, const std::string& why) {
    // The picture stays on screen and the program goes on; only this command
    // is lost, and no part of a file is left behind.
    MessageBoxW(window_, wide(what + "\n\n" + why).c_str(), L"Form1", MB_OK | MB_ICONWARNING);
}

void Form1::endProgram() {
    // ending_ makes repeated calls harmless; WM_CLOSE and then WM_DESTROY can both arrive here.
    if (ending_) return;
    ending_ = true;
    // Every scan on the stack stops at its next yield, so the commands they
    // are nested in unwind without drawing anything more.
    card_.abandonPasses();
    host_.finishNow();
    // A name dialog open now counts as cancelled: the command that opened it
    // sees the end and goes no further.
    dialog_.cancel();
    // Posted last, so the message loop ends only after the nested passes and the dialog have been
    // told to stop.
    PostQuitMessage(0);
}

bool Form1::preTranslate(MSG& msg) {
    // window_ is null after WM_NCDESTROY.
    if (!window_) return false;
    // Accelerators come first, so Esc becomes idFinishPainting before dialog handling can take it.
    if (keys_ && TranslateAcceleratorW(window_, keys_, &msg)) return true;
    // Tab moves between the controls as in a dialog.
    return IsDialogMessageW(window_, &msg) != 0;
}

void Form1::repaintLogical(const LogicalRect& r, bool now) {
    if (!window_) return;
    // Grown by one device pixel on each side to cover rounding. At 144 dpi, left 1 becomes
    // lround(1.5) - 1 = 1.
    const RECT device{toDevice(r.left, dpi_) - 1, toDevice(r.top, dpi_) - 1, toDevice(r.right, dpi_) + 1,
                      toDevice(r.bottom, dpi_) + 1};
    // FALSE skips erasing, since paint covers every pixel; with now set, UpdateWindow paints at
    // once instead of waiting for the queue.
    InvalidateRect(window_, &device, FALSE);
    if (now) UpdateWindow(window_);
}

void Form1::paint() {
    PAINTSTRUCT ps;
    const HDC dc = BeginPaint(window_, &ps);
    const PixelImage& layer = layer_.image();
    // The layer is stretched from logical to device size; the two strips below fill whatever of
    // the client area it does not reach.
    const int w = toDevice(layer.width(), dpi_), h = toDevice(layer.height(), dpi_);
    drawImage(dc, layer, 0, 0, w, h);
    // Beyond the controls the window is its black background.
    const HBRUSH blackBrush = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    RECT client;
    GetClientRect(window_, &client);
    const RECT right{w, 0, std::max<LONG>(client.right, w), std::max<LONG>(client.bottom, h)};
    const RECT below{0, h, w, std::max<LONG>(client.bottom, h)};
    FillRect(dc, &right, blackBrush);
    FillRect(dc, &below, blackBrush);
    if (picture1_ && GetFocus() == picture1_) {
        // The picture's keyboard focus, on the black margin around it.
        SetTextColor(dc, RGB(255, 255, 255));
        SetBkColor(dc, RGB(0, 0, 0));
        const RECT ring = focusRing();
        DrawFocusRect(dc, &ring);
    }
    EndPaint(window_, &ps);
}

RECT Form1::focusRing() const {
    RECT r;
    GetWindowRect(picture1_, &r);
    // Picture1's screen rectangle is mapped into the form's client coordinates and grown by two
    // logical pixels, so the ring sits on the margin outside the picture.
    MapWindowPoints(nullptr, window_, reinterpret_cast<POINT*>(&r), 2);
    const int margin = toDevice(2, dpi_);
    InflateRect(&r, margin, margin);
    return r;
}

void Form1::paintPicture(HWND picture) {
    PAINTSTRUCT ps;
    const HDC dc = BeginPaint(picture, &ps);
    RECT area;
    GetClientRect(picture, &area);
    // Picture1 shows the card at the screen's scale; the hidden Picture2
    // would show the copy a save makes.
    const PixelImage& image = picture == picture1_ ? picture_.shown() : copy_.image();
    // Stretched to the control's client area; drawImage chooses smoothing or blocks depending on
    // whether the image is reduced or enlarged.
    drawImage(dc, image, 0, 0, area.right, area.bottom);
    EndPaint(picture, &ps);
}

LRESULT Form1::handle(UINT message, WPARAM w, LPARAM l) {
    switch (message) {
    case WM_COMMAND:
        switch (LOWORD(w)) {
        case idCommand2: Command2_Click(); return 0;
        case idCommand3: Command3_Click(); return 0;
        case idCommand5: Command5_Click(); return 0;
        case idCopy: copyPicture(); return 0;
        case idSaveAs: saveAs(); return 0;
        case idPrint: print(); return 0;
        case idFinishPainting: finishPainting(); return 0;
        default: break;
        }
        break;
    // Returning 1 skips erasing, because paint draws everything and erasing first would flicker.
    case WM_ERASEBKGND: return 1;
    case WM_PAINT: paint(); return 0;
    case WM_DPICHANGED: {
        // wParam's high word is the new vertical DPI; lParam points to the window rectangle the
        // system suggests for it.
        dpi_ = HIWORD(w);
        const RECT* suggested = reinterpret_cast<const RECT*>(l);
        SetWindowPos(window_, nullptr, suggested->left, suggested->top, suggested->right - suggested->left,
                     suggested->bottom - suggested->top, SWP_NOZORDER | SWP_NOACTIVATE);
        layOut();
        // The picture on screen is resized until the next one is drawn at
        // the new screen's scale: a new scale would start it black.
        InvalidateRect(window_, nullptr, FALSE);
        return 0;
    }
    // Returning 0 for WM_CLOSE keeps DefWindowProc from destroying the window; the destructor
    // destroys it instead.
    case WM_CLOSE:
    case WM_DESTROY:
        // Closed by the user or by another program: the end, as "exit".
        endProgram();
        return 0;
    default: break;
    }
    return DefWindowProcW(window_, message, w, l);
}

LRESULT CALLBACK Form1::proc(HWND window, UINT message, WPARAM w, LPARAM l) {
    // Messages that arrive before WM_NCCREATE find no pointer yet and go to DefWindowProc.
    if (message == WM_NCCREATE) {
        auto* self = static_cast<Form1*>(reinterpret_cast<CREATESTRUCTW*>(l)->lpCreateParams);
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
        self->window_ = window;
    }
    auto* self = reinterpret_cast<Form1*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (!self || self->window_ != window) return DefWindowProcW(window, message, w, l);
    // Clearing the handles makes repaintLogical, preTranslate and focus repaints return early, and
    // stops the destructor from destroying the window a second time.
    if (message == WM_NCDESTROY) {
        self->window_ = nullptr;
        self->picture1_ = nullptr;
        return DefWindowProcW(window, message, w, l);
    }
    return self->handle(message, w, l);
}

LRESULT CALLBACK Form1::pictureProc(HWND window, UINT message, WPARAM w, LPARAM l) {
    // Every picture window stores the same Form1, taken from the creation parameter.
    if (message == WM_NCCREATE)
        SetWindowLongPtrW(window, GWLP_USERDATA,
                          reinterpret_cast<LONG_PTR>(reinterpret_cast<CREATESTRUCTW*>(l)->lpCreateParams));
    auto* self = reinterpret_cast<Form1*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (!self) return DefWindowProcW(window, message, w, l);
    const auto finishingKey = [](WPARAM key) { return key == VK_RETURN || key == VK_SPACE; };
    switch (message) {
    case WM_PAINT: self->paintPicture(window); return 0;
    case WM_ERASEBKGND: return 1;
    case WM_LBUTTONDOWN: self->finishPainting(); return 0;
    // Enter and Space reach the picture past the dialog keys that tab
    // between the controls.
    case WM_GETDLGCODE: {
        // lParam is the message being tested and can be null; only a key-down of Enter or Space is
        // claimed.
        const MSG* m = reinterpret_cast<const MSG*>(l);
        return m && m->message == WM_KEYDOWN && finishingKey(m->wParam) ? DLGC_WANTMESSAGE : 0;
    }
    case WM_KEYDOWN:
        if (!finishingKey(w)) break;
        self->finishPainting();
        return 0;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
        // The ring belongs to the form's painting, so the form's area under it is invalidated
        // whenever focus enters or leaves the picture.
        if (self->window_) {
            const RECT ring = self->focusRing();
            InvalidateRect(self->window_, &ring, FALSE);
        }
        break;
    default: break;
    }
    return DefWindowProcW(window, message, w, l);
}

}  // namespace gc::windows
