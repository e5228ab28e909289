#pragma once
// The parts of a platform that a card without a window needs and that touch
// no pixels: a name dialog that answers with a name given in advance, and a
// hidden copy that keeps nothing. Only the engine's headers, so that a
// program linking the engine alone (greetcard-digest) shares them.
#include <string>
#include <string_view>

#include "app/card.h"

namespace gc {

class GivenName final : public NameDialog {
public:
    explicit GivenName(std::string name) : name_(std::move(name)) {}
    std::string ask(const std::string&) override { return name_; }

private:
    std::string name_;
};

// The hidden copy a save from the window fills. Without a window nothing is
// saved through it, so it holds no pixels: it reads black and ignores writes.
class NoCopy final : public Surface {
public:
    int width() const override { return pictureWidth; }
    int height() const override { return pictureHeight; }
    void clear(Rgb) override {}
    void drawLine(float, float, float, float, Rgb) override {}
    void print(int, int, int, Rgb, std::string_view) override {}
    Rgb point(int, int) const override { return black; }
    void setPoint(int, int, Rgb) override {}
};

}  // namespace gc
