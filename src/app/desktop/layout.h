#pragma once
// Where Form1's controls sit: pixels in the client area, listed in tab order
// (app/form1_layout.h, which the Windows program shares).
#include <QRect>
#include <QSize>
#include <array>

#include "app/form1_layout.h"

namespace gc::desktop {

struct ControlPlace {
    const char* name;
    const char* caption;  // empty for the picture
    QRect rect;
};

// Picture2 (tab index 3) is never shown, so it has no place here.
inline const std::array<ControlPlace, 4> form1Controls = [] {
    std::array<ControlPlace, 4> shown{};
    std::size_t k = 0;
    for (const Form1Control& c : form1Layout)
        if (c.shown) shown[k++] = {c.name, c.caption, QRect(c.left, c.top, c.width, c.height)};
    return shown;
}();

// The client area of the restored (not maximized) window.
inline constexpr QSize restoredClientSize(restoredClientWidth, restoredClientHeight);

}  // namespace gc::desktop
