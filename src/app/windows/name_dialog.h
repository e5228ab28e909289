#pragma once
// The modal text-input dialog that asks for the name: the prompt's lines,
// an empty field, OK and Cancel, at its place in twips from the screen's
// top-left corner.
#include <windows.h>

#include <string>

#include "seed/name.h"

namespace gc::windows {

// Where a dialog of the given size goes on a screen of the given resolution
// whose free area is work: at its place in twips, moved up and left only as
// far as it takes to stay whole.
POINT nameDialogPlace(SIZE dialog, const RECT& work, int dpi);

class ModalNameDialog final : public NameDialog {
public:
    explicit ModalNameDialog(HWND owner) : owner_(owner) {}
    void setOwner(HWND owner) { owner_ = owner; }

    std::string ask(const std::string& prompt) override;
    // Cancels the dialog if it is open.
    void cancel();

private:
    static INT_PTR CALLBACK proc(HWND dialog, UINT message, WPARAM w, LPARAM l);

    HWND owner_;
    HWND open_ = nullptr;
    std::wstring prompt_;
    std::wstring typed_;
};

}  // namespace gc::windows
