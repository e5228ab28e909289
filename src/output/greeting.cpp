#include "output/greeting.h"

namespace gc {

std::string captionText(const std::string& name) {
    return name + ", zelim ti veliko srece v letu 2010" + "      " + makerHost;
}

void writegreeting(const PictureState& s, Surface& picture, Window& window) {
    constexpr int points = 12;
    const std::string text = captionText(s.t);
    picture.print(captionLeft, captionTop, points, black, text);
    picture.print(captionLeft + 1, captionTop + 1, points, brightWhite, text);
    window.print(1, 1, "*");
}

}  // namespace gc
