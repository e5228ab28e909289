#include "app/windows/card_print.h"

#include <algorithm>
#include <exception>
#include <memory>

#include "app/headless.h"
#include "app/windows/gdi_image.h"
#include "app/windows/win_text.h"

namespace gc::windows {

namespace {
// The command-line tool's largest scale: a 5600 x 4200 card, about 94 MB.
constexpr int maxPrintScale = 8;
}  // namespace

int printScale(SIZE target, SIZE card, int maxScale) {
    if (card.cx <= 0 || card.cy <= 0) return 1;
    const LONG across = (target.cx + card.cx - 1) / card.cx;
    const LONG down = (target.cy + card.cy - 1) / card.cy;
    return static_cast<int>(std::clamp<LONG>(std::max(across, down), 1, maxScale));
}

RECT fittedCardRect(const RECT& area, SIZE card) {
    const LONG w = area.right - area.left, h = area.bottom - area.top;
    LONG fw = w, fh = static_cast<LONG>(static_cast<long long>(w) * card.cy / card.cx);
    if (fh > h) {
        fh = h;
        fw = static_cast<LONG>(static_cast<long long>(h) * card.cx / card.cy);
    }
    const LONG x = area.left + (w - fw) / 2, y = area.top + (h - fh) / 2;
    return {x, y, x + fw, y + fh};
}

std::string printCard(HDC printer, const std::string& name, const std::string& title) {
    // Device pixels of the printable area, at the printer's resolution.
    const RECT page{0, 0, GetDeviceCaps(printer, HORZRES), GetDeviceCaps(printer, VERTRES)};
    const SIZE card{pictureWidth, pictureHeight};
    const RECT target = fittedCardRect(page, card);
    const SIZE size{target.right - target.left, target.bottom - target.top};
    if (size.cx <= 0 || size.cy <= 0) return "the page has no room for the card";
    std::unique_ptr<HeadlessCard> headless;
    try {
        headless =
            std::make_unique<HeadlessCard>(name, std::vector<ParamSetting>{}, printScale(size, card, maxPrintScale));
        headless->card().newpicture();
    } catch (const std::exception& e) {
        return e.what();
    }
    const std::wstring document = wide(title);
    DOCINFOW doc{};
    doc.cbSize = sizeof doc;
    doc.lpszDocName = document.c_str();
    if (StartDocW(printer, &doc) <= 0) return "the printer could not be started";
    if (StartPage(printer) <= 0) {
        AbortDoc(printer);
        return "the printer did not take the page";
    }
    // Reduced smoothly here, so the page holds the card at the printer's own
    // resolution; a printer finer than the largest scale enlarges it itself.
    drawImage(printer, headless->image(), target.left, target.top, size.cx, size.cy);
    if (EndPage(printer) <= 0 || EndDoc(printer) <= 0) return "the printer did not take the page";
    return {};
}

}  // namespace gc::windows
