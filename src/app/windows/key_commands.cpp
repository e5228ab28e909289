// The commands on keys only: copy, save as and print.
#include <windows.h>

#include <commdlg.h>

#include <algorithm>
#include <cstring>
#include <exception>
#include <memory>

#include "app/card_order.h"
#include "app/headless.h"
#include "app/version.h"
#include "app/windows/card_print.h"
#include "app/windows/form1.h"
#include "app/windows/gdi_image.h"
#include "app/windows/win_text.h"
#include "output/card_notes.h"
#include "output/image_file.h"

namespace gc::windows {

namespace {

// The size of the bitmap file header, which a clipboard DIB starts after.
constexpr std::size_t bitmapFileHeaderBytes = 14;

// The formats of one picture as it stands: an animated one is the whole
// picture pass, which the window does not keep.
std::vector<const ImageFormatInfo*> stillFormats() {
    std::vector<const ImageFormatInfo*> out;
    for (const ImageFormatInfo& f : imageFormats())
        if (!f.animated) out.push_back(&f);
    return out;
}

// "PNG image (*.png)", then its pattern: one pair of the save dialog's filter.
std::wstring filterPair(const ImageFormatInfo& f) {
    std::string upper = f.extension;
    std::transform(upper.begin(), upper.end(), upper.begin(), [](unsigned char c) { return char(std::toupper(c)); });
    const std::string pattern = std::string("*.") + f.extension;
    return wide(upper + " image (" + pattern + ")") + L'\0' + wide(pattern) + L'\0';
}

}  // namespace

void Form1::copyPicture() {
    if (ending_) return;
    card_.bringPictureUpToDate();
    // A device-independent bitmap is a bitmap file without its first header.
    const std::string bmp = encodeImage(picture_.image(), ImageFormat::Bmp);
    // An encoding no longer than the header holds no bitmap. Both that and a clipboard that cannot
    // be opened end the copy silently.
    if (bmp.size() <= bitmapFileHeaderBytes || !OpenClipboard(window_)) return;
    EmptyClipboard();
    const std::size_t size = bmp.size() - bitmapFileHeaderBytes;
    if (const HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, size)) {
        std::memcpy(GlobalLock(memory), bmp.data() + bitmapFileHeaderBytes, size);
        GlobalUnlock(memory);
        // On success the clipboard owns the memory; it is freed here only when the hand-over
        // fails.
        if (!SetClipboardData(CF_DIB, memory)) GlobalFree(memory);
    }
    CloseClipboard();
}

void Form1::saveAs() {
    if (ending_) return;
    const std::vector<const ImageFormatInfo*> formats = stillFormats();
    std::wstring filter;
    // The filter index is one-based. If PNG is the second still format, k = 1 gives 2; if PNG is
    // missing, the first type is chosen.
    DWORD pngIndex = 1;
    for (std::size_t k = 0; k < formats.size(); ++k) {
        filter += filterPair(*formats[k]);
        if (formats[k]->format == ImageFormat::Png) pngIndex = static_cast<DWORD>(k + 1);
    }
    // Each pair ends in NUL, and the extra NUL ends the list.
    filter += L'\0';
    std::wstring file = wide(cardFileName(card_.state().t, formatInfo(ImageFormat::Png).extension));
    // The buffer is large enough for long paths and starts out holding the card's suggested file
    // name.
    file.resize(32768, L'\0');
    const std::wstring folder = wide(outputFolder);
    OPENFILENAMEW dialog{};
    dialog.lStructSize = sizeof dialog;
    dialog.hwndOwner = window_;
    dialog.lpstrFilter = filter.c_str();
    dialog.nFilterIndex = pngIndex;
    dialog.lpstrFile = file.data();
    dialog.nMaxFile = static_cast<DWORD>(file.size());
    dialog.lpstrInitialDir = folder.c_str();
    dialog.lpstrTitle = L"Save the picture as";
    // A name typed without an ending gets the one of the chosen type.
    dialog.lpstrDefExt = L"png";
    dialog.Flags = OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST | OFN_NOCHANGEDIR | OFN_EXPLORER;
    // The modal dialog runs its own message loop, during which the program may have ended.
    if (!GetSaveFileNameW(&dialog) || ending_) return;

    // c_str stops at the first NUL, so the unused rest of the buffer is dropped.
    const std::string path = utf8(file.c_str());
    const auto format = formatForPath(path);
    // The format comes from the name's ending, not from the type chosen in the filter.
    if (!format || formatInfo(*format).animated) {
        tellFailure("The picture could not be saved as\n" + path,
                    "the file name must end in " + formatChoices(".", true));
        return;
    }
    card_.bringPictureUpToDate();
    // Notes are written only into formats that keep them.
    const ImageNotes notes = formatInfo(*format).keepsNotes ? cardNotes(card_.state(), version) : ImageNotes{};
    const Problem problem = writeImageFile(picture_.image(), path, *format, notes);
    if (problem)
        tellFailure("The picture could not be saved as\n" + path, *problem);
    else
        tellSaved(path);
}

void Form1::print() {
    if (ending_) return;
    PRINTDLGW dialog{};
    dialog.lStructSize = sizeof dialog;
    dialog.hwndOwner = window_;
    dialog.Flags = PD_RETURNDC | PD_NOPAGENUMS | PD_NOSELECTION | PD_USEDEVMODECOPIESANDCOLLATE;
    // A cancelled dialog may still have allocated device settings, so they are freed here. A
    // device context is returned only on success.
    if (!PrintDlgW(&dialog) || ending_) {
        if (dialog.hDevMode) GlobalFree(dialog.hDevMode);
        if (dialog.hDevNames) GlobalFree(dialog.hDevNames);
        return;
    }
    // Painting at print scale takes a few seconds and runs without yielding.
    const HCURSOR previous = SetCursor(LoadCursorW(nullptr, IDC_WAIT));
    const std::string problem = printCard(dialog.hDC, card_.state().t, card_.state().imeslike);
    SetCursor(previous);
    // The printer's context and settings are released after printing, whether it succeeded or not.
    DeleteDC(dialog.hDC);
    if (dialog.hDevMode) GlobalFree(dialog.hDevMode);
    if (dialog.hDevNames) GlobalFree(dialog.hDevNames);
    if (!problem.empty()) tellFailure("The card could not be printed", problem);
}

}  // namespace gc::windows
