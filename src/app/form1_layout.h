#pragma once
// Where Form1's controls sit, for every desktop front end: pixels in the
// client area at 96 dots per inch, listed in tab order, and the size of the
// restored window's client area.
#include <array>

namespace gc {

struct Form1Control {
    const char* name;
    const char* caption;  // empty for a picture
    int left, top, width, height;
    bool shown;  // Picture2 is a control that is never shown
};

inline constexpr std::array<Form1Control, 5> form1Layout{{
    {"Picture1", "", 32, 24, 700, 525, true},
    {"Command2", "exit", 696, 624, 33, 17, true},
    {"Command5", "repeat", 656, 576, 73, 17, true},
    {"Picture2", "", 48, 8, 700, 525, false},
    {"Command3", "save on C:\\wimgx", 616, 600, 113, 17, true},
}};

inline constexpr int restoredClientWidth = 312;
inline constexpr int restoredClientHeight = 213;

// The name dialog's top-left corner on the screen, in twips, and twips to a
// pixel at 96 dots per inch.
inline constexpr int nameDialogLeftTwips = 500;
inline constexpr int nameDialogTopTwips = 8700;
inline constexpr int twipsPerPixel = 15;

}  // namespace gc
