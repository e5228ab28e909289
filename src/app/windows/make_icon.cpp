// greetcard-make-icon FILE.ico: the program's icon for its executable and
// window, cut from a card as the Linux icons are (the square of the picture
// above the caption, centred across it) and reduced to the sizes Windows
// shows, each stored as a PNG inside the icon file. The build runs it.
#include <cstdint>
#include <cstdio>
#include <exception>
#include <string>

#include "app/headless.h"
#include "output/greeting.h"
#include "output/image_file.h"

namespace {

// As app/icon/icon.h: the card the icon shows, and the margin that keeps the
// tops of tall letters out of the square.
constexpr const char* iconName = "ana novak";
constexpr int margin = 6;
constexpr int sizes[] = {16, 24, 32, 48, 64, 128, 256};

// The square reduced to size x size, each pixel the mean of the pixels it
// covers.
gc::PixelImage reduced(const gc::PixelImage& card, int left, int side, int size) {
    gc::PixelImage out(size, size);
    for (int oy = 0; oy < size; ++oy)
        for (int ox = 0; ox < size; ++ox) {
            const int x0 = left + ox * side / size, x1 = left + (ox + 1) * side / size;
            const int y0 = oy * side / size, y1 = (oy + 1) * side / size;
            std::uint64_t sum[3] = {0, 0, 0};
            for (int y = y0; y < y1; ++y)
                for (int x = x0; x < x1; ++x) {
                    const std::uint32_t p = card.pixel(x, y);
                    for (int c = 0; c < 3; ++c) sum[c] += (p >> (16 - 8 * c)) & 0xFF;
                }
            const std::uint64_t n = static_cast<std::uint64_t>(x1 - x0) * static_cast<std::uint64_t>(y1 - y0);
            std::uint32_t p = gc::opaqueBlack;
            for (int c = 0; c < 3; ++c) p |= static_cast<std::uint32_t>((sum[c] + n / 2) / n) << (16 - 8 * c);
            out.setPixel(ox, oy, p);
        }
    return out;
}

void little(std::string& out, std::uint32_t v, int bytes) {
    for (int k = 0; k < bytes; ++k) out.push_back(static_cast<char>(v >> (8 * k)));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: greetcard-make-icon FILE.ico\n");
        return 2;
    }
    std::string icon;
    try {
        gc::HeadlessCard card(iconName);
        card.card().newpicture();
        const int side = gc::captionTop - margin;
        const int left = (gc::pictureWidth - side) / 2;
        constexpr int count = static_cast<int>(std::size(sizes));
        std::string images;
        little(icon, 0, 2);  // reserved
        little(icon, 1, 2);  // an icon
        little(icon, count, 2);
        std::uint32_t offset = 6 + 16 * count;
        for (const int size : sizes) {
            const std::string png = gc::encodeImage(reduced(card.image(), left, side, size), gc::ImageFormat::Png);
            icon.push_back(static_cast<char>(size == 256 ? 0 : size));  // 0 stands for 256
            icon.push_back(static_cast<char>(size == 256 ? 0 : size));
            little(icon, 0, 2);   // no palette
            little(icon, 1, 2);   // planes
            little(icon, 32, 2);  // bits a pixel
            little(icon, static_cast<std::uint32_t>(png.size()), 4);
            little(icon, offset, 4);
            offset += static_cast<std::uint32_t>(png.size());
            images += png;
        }
        icon += images;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "greetcard-make-icon: %s\n", e.what());
        return 1;
    }
    if (const gc::Problem problem = gc::writeFileAtomically(argv[1], icon)) {
        std::fprintf(stderr, "greetcard-make-icon: cannot write %s: %s\n", argv[1], problem->c_str());
        return 1;
    }
    return 0;
}
