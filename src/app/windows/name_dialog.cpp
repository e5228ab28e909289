/*
 * Builds the name dialog from a template assembled in memory, shows it modally and returns what
 * was typed. ask widens the prompt, fills the template with a static prompt, an edit field and OK
 * and Cancel buttons, and passes this object to DialogBoxIndirectParamW. proc keeps that pointer
 * in the dialog's DWLP_USER slot so that later messages reach the same object. On WM_INITDIALOG it
 * places the dialog by nameDialogPlace on the owner's monitor. OK copies the field into typed_
 * before the dialog ends, and open_ lets cancel end the dialog from outside while ask is blocked
 * in the call.
 */
#include "app/windows/name_dialog.h"

#include <algorithm>
#include <vector>

#include "app/form1_layout.h"
#include "app/windows/win_text.h"

namespace gc::windows {

namespace {

// The field is found again by fieldId when the dialog opens and when OK is pressed.
constexpr WORD promptId = 10, fieldId = 11;
// The dialog manager's predefined class atoms, written after a 0xFFFF word in place of a class
// name.
constexpr WORD buttonClass = 0x0080, editClass = 0x0081, staticClass = 0x0082;

// A dialog template in memory: the dialog's box and its controls, in dialog
// units, as a resource script would give them.
class DialogTemplate {
public:
    // The header is followed by the menu, class and title, then the point size and typeface, which
    // are read because ask passes DS_SETFONT; items must match the number of item calls, four in
    // ask.
    DialogTemplate(DWORD style, short cx, short cy, int items) {
        dword(style);
        dword(0);  // extended style
        words_.push_back(static_cast<WORD>(items));
        // The position is left at 0,0; WM_INITDIALOG moves the dialog to its place.
        for (const short v : {short(0), short(0), cx, cy}) words_.push_back(static_cast<WORD>(v));
        words_.push_back(0);  // no menu
        words_.push_back(0);  // the dialog's own class
        text(L"greetcard");
        words_.push_back(8);  // points
        text(L"MS Shell Dlg");
    }
    void item(DWORD style, short x, short y, short cx, short cy, WORD id, WORD atom, const std::wstring& title) {
        // Each item must start on a DWORD boundary, and the words are two bytes each, so one
        // padding word is added when the count is odd.
        if (words_.size() % 2) words_.push_back(0);  // DWORD aligned
        dword(style | WS_CHILD | WS_VISIBLE);
        dword(0);
        for (const short v : {x, y, cx, cy}) words_.push_back(static_cast<WORD>(v));
        words_.push_back(id);
        words_.push_back(0xFFFF);
        words_.push_back(atom);
        text(title.c_str());
        words_.push_back(0);  // no creation data
    }
    // The pointer holds only while this object lives and no more words are added, since push_back
    // may move the buffer.
    const DLGTEMPLATE* get() const { return reinterpret_cast<const DLGTEMPLATE*>(words_.data()); }

private:
    void dword(DWORD v) {
        words_.push_back(LOWORD(v));
        words_.push_back(HIWORD(v));
    }
    void text(const wchar_t* s) {
        for (; *s; ++s) words_.push_back(static_cast<WORD>(*s));
        words_.push_back(0);
    }
    std::vector<WORD> words_;
};

}  // namespace

// Twips are 1440 to the inch: at 144 dpi, 1440 twips give 144 pixels. Example: a work area from 0
// to 1920 and a dialog 400 wide at x 1700 give min(1700, 1520) = 1520; the max keeps the left edge
// inside when the dialog is wider than the area.
POINT nameDialogPlace(SIZE dialog, const RECT& work, int dpi) {
    const int x = MulDiv(nameDialogLeftTwips, dpi, 1440);
    const int y = MulDiv(nameDialogTopTwips, dpi, 1440);
    return {std::max<LONG>(work.left, std::min<LONG>(x, work.right - dialog.cx)),
            std::max<LONG>(work.top, std::min<LONG>(y, work.bottom - dialog.cy))};
}

std::string ModalNameDialog::ask(const std::string& prompt) {
    // The prompt's lines are separated by a bare carriage return, which a
    // static control does not break on.
    prompt_.clear();
    // For example, "a\rb" becomes "a\r\nb".
    for (const wchar_t c : wide(prompt)) {
        prompt_ += c;
        if (c == L'\r') prompt_ += L'\n';
    }
    typed_.clear();
    DialogTemplate t(DS_MODALFRAME | DS_SETFONT | WS_POPUP | WS_CAPTION | WS_SYSMENU, 236, 78, 4);
    t.item(SS_LEFT, 6, 6, 170, 44, promptId, staticClass, prompt_);
    t.item(ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, 6, 58, 224, 13, fieldId, editClass, L"");
    t.item(BS_DEFPUSHBUTTON | WS_TABSTOP, 182, 6, 48, 14, IDOK, buttonClass, L"OK");
    t.item(BS_PUSHBUTTON | WS_TABSTOP, 182, 24, 48, 14, IDCANCEL, buttonClass, L"Cancel");
    // This call blocks until EndDialog; this object reaches proc as the WM_INITDIALOG lParam.
    const INT_PTR answer =
        DialogBoxIndirectParamW(GetModuleHandleW(nullptr), t.get(), owner_, proc, reinterpret_cast<LPARAM>(this));
    // Once the dialog is gone, cancel has nothing to end.
    open_ = nullptr;
    // Cancel, closing and any other result give the same empty string as an OK with an empty
    // field.
    return answer == IDOK ? utf8(typed_) : std::string();
}

void ModalNameDialog::cancel() {
    if (open_) EndDialog(open_, IDCANCEL);
}

INT_PTR CALLBACK ModalNameDialog::proc(HWND dialog, UINT message, WPARAM w, LPARAM l) {
    // The pointer is null until WM_INITDIALOG stores it.
    auto* self = reinterpret_cast<ModalNameDialog*>(GetWindowLongPtrW(dialog, DWLP_USER));
    switch (message) {
    case WM_INITDIALOG: {
        self = reinterpret_cast<ModalNameDialog*>(l);
        SetWindowLongPtrW(dialog, DWLP_USER, l);
        self->open_ = dialog;
        RECT box{};
        GetWindowRect(dialog, &box);
        MONITORINFO monitor{};
        monitor.cbSize = sizeof monitor;
        // The owner's monitor is used, or the dialog's own when it has no owner.
        GetMonitorInfoW(MonitorFromWindow(self->owner_ ? self->owner_ : dialog, MONITOR_DEFAULTTOPRIMARY), &monitor);
        const POINT at = nameDialogPlace({box.right - box.left, box.bottom - box.top}, monitor.rcWork,
                                         static_cast<int>(GetDpiForWindow(dialog)));
        SetWindowPos(dialog, nullptr, at.x, at.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        SetFocus(GetDlgItem(dialog, fieldId));
        // Returning FALSE stops the dialog manager from moving the focus off the field.
        return FALSE;  // the focus is set
    }
    case WM_COMMAND:
        if (LOWORD(w) == IDOK) {
            const HWND field = GetDlgItem(dialog, fieldId);
            // One more than the length leaves room for the terminator GetWindowTextW writes; the
            // resize keeps only the characters copied.
            std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(field)) + 1, L'\0');
            text.resize(static_cast<std::size_t>(GetWindowTextW(field, text.data(), static_cast<int>(text.size()))));
            self->typed_ = std::move(text);
            EndDialog(dialog, IDOK);
            return TRUE;
        }
        if (LOWORD(w) == IDCANCEL) {
            EndDialog(dialog, IDCANCEL);
            return TRUE;
        }
        break;
    default: break;
    }
    return FALSE;
}

}  // namespace gc::windows
