#include "runtime/text_raster.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include <hb-ft.h>
#include <hb.h>

#include <algorithm>
#include <mutex>
#include <stdexcept>
#include <vector>

#include "runtime/utf8.h"

namespace gc {

// The bytes of DejaVuSans.ttf from fonts-dejavu-core, generated at build
// time by cmake/embed_file.cmake. The font's licence (in that package's
// copyright file) lets it be copied and distributed with a program, embedded
// or not, as long as its notices go along: the package installs them as
// share/doc/greetcard/copyright-caption-font (packaging/CMakeLists.txt).
extern const unsigned char captionFontData[];
extern const std::size_t captionFontData_size;

namespace {

// Hinted as the caption always was: the font's own instructions, whole-pixel
// metrics, 8-bit coverage.
constexpr FT_Int32 loadFlags = FT_LOAD_DEFAULT | FT_LOAD_TARGET_NORMAL;

class Font {
public:
    Font() {
        if (FT_Init_FreeType(&library_) != 0) throw std::runtime_error("the text library cannot start");
        if (FT_New_Memory_Face(library_, captionFontData, static_cast<FT_Long>(captionFontData_size), 0, &face_) != 0)
            throw std::runtime_error("the caption font cannot be read");
        font_ = hb_ft_font_create_referenced(face_);
        hb_ft_font_set_load_flags(font_, loadFlags);
    }
    ~Font() {
        hb_font_destroy(font_);
        FT_Done_Face(face_);
        FT_Done_FreeType(library_);
    }
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    void setPixelSize(int pixels) {
        if (pixels == pixels_) return;
        FT_Set_Pixel_Sizes(face_, 0, static_cast<FT_UInt>(pixels));
        hb_ft_font_changed(font_);
        pixels_ = pixels;
    }
    FT_Face face() { return face_; }
    hb_font_t* font() { return font_; }

private:
    FT_Library library_ = nullptr;
    FT_Face face_ = nullptr;
    hb_font_t* font_ = nullptr;
    int pixels_ = 0;
};

std::mutex fontMutex;

Font& font() {
    static Font shared;
    return shared;
}

// Scripts written right to left: Hebrew, Arabic, Syriac, Thaana, NKo,
// Samaritan, Mandaic, their presentation forms, and the historic ones.
bool rightToLeft(char32_t c) {
    return (c >= 0x0590 && c <= 0x08FF) || (c >= 0xFB1D && c <= 0xFDFF) || (c >= 0xFE70 && c <= 0xFEFF) ||
           (c >= 0x10800 && c <= 0x10FFF) || (c >= 0x1E800 && c <= 0x1EFFF);
}

// Spaces and punctuation take the direction of what surrounds them.
bool neutral(char32_t c) {
    return (c < 0x80 && !((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))) || (c >= 0x2000 && c <= 0x206F) ||
           c == 0xA0;
}

bool combining(char32_t c) {
    return (c >= 0x0300 && c <= 0x036F) || (c >= 0x1AB0 && c <= 0x1AFF) || (c >= 0x1DC0 && c <= 0x1DFF) ||
           (c >= 0x20D0 && c <= 0x20FF) || (c >= 0xFE20 && c <= 0xFE2F);
}

bool europeanDigit(char32_t c) { return c >= '0' && c <= '9'; }
bool arabicDigit(char32_t c) { return (c >= 0x0660 && c <= 0x0669) || (c >= 0x06F0 && c <= 0x06F9); }

// How a character reads: 0 left to right, 1 right to left, 2 a number
// inside right-to-left text (its digits still left to right).
enum Level : std::uint8_t { leftToRightLevel = 0, rightToLeftLevel = 1, numberLevel = 2 };

struct Run {
    std::size_t begin, end;
    bool rtl;
};

// The line's runs in the order they stand, left to right. A line reads left
// to right; a stretch of right-to-left script reads right to left in its
// place, with the spaces and punctuation between its words and the numbers
// in it, which keep their digits in order (European digits after
// right-to-left script, Arabic-Indic digits always). Combining marks go with
// the character they follow.
std::vector<Run> directionRuns(const std::vector<char32_t>& text) {
    const std::size_t n = text.size();
    std::vector<Level> level(n, leftToRightLevel);
    std::vector<bool> isNeutral(n, false);
    bool afterRightToLeft = false;  // the last strong character read right to left
    for (std::size_t k = 0; k < n; ++k) {
        const char32_t c = text[k];
        if (combining(c) && k > 0) {
            level[k] = level[k - 1];
            isNeutral[k] = isNeutral[k - 1];
        } else if (arabicDigit(c) || (europeanDigit(c) && afterRightToLeft)) {
            level[k] = numberLevel;
        } else if (rightToLeft(c)) {
            level[k] = rightToLeftLevel;
            afterRightToLeft = true;
        } else if (neutral(c) && !europeanDigit(c)) {
            isNeutral[k] = true;
        } else {
            afterRightToLeft = europeanDigit(c) ? afterRightToLeft : false;
        }
    }
    // Neutrals between two right-to-left characters or numbers join them.
    for (std::size_t k = 0; k < n;) {
        if (!isNeutral[k]) {
            ++k;
            continue;
        }
        std::size_t end = k;
        while (end < n && isNeutral[end]) ++end;
        const bool joined = k > 0 && level[k - 1] != leftToRightLevel && end < n && level[end] != leftToRightLevel;
        for (std::size_t m = k; m < end; ++m) level[m] = joined ? rightToLeftLevel : leftToRightLevel;
        k = end;
    }
    std::vector<Run> runs;
    for (std::size_t k = 0; k < n;) {
        std::size_t end = k + 1;
        if (level[k] == leftToRightLevel) {
            while (end < n && level[end] == leftToRightLevel) ++end;
            runs.push_back({k, end, false});
        } else {
            // A right-to-left stretch: its pieces stand in reverse order.
            while (end < n && level[end] != leftToRightLevel) ++end;
            std::vector<Run> pieces;
            for (std::size_t m = k; m < end; ++m) {
                const bool rtl = level[m] == rightToLeftLevel;
                if (pieces.empty() || pieces.back().rtl != rtl) pieces.push_back({m, m, rtl});
                pieces.back().end = m + 1;
            }
            runs.insert(runs.end(), pieces.rbegin(), pieces.rend());
        }
        k = end;
    }
    return runs;
}

struct PlacedGlyph {
    hb_codepoint_t glyph;
    FT_Pos x, y;  // the glyph's origin from the line's start on the baseline, 26.6, y up
};

// Shapes the text at the font's current size; `advance` gets the whole line's.
std::vector<PlacedGlyph> shape(Font& f, std::string_view utf8, FT_Pos& advance) {
    const std::vector<char32_t> text = decodeUtf8(utf8);
    std::vector<PlacedGlyph> out;
    FT_Pos pen = 0;
    hb_buffer_t* buffer = hb_buffer_create();
    for (const Run& run : directionRuns(text)) {
        hb_buffer_clear_contents(buffer);
        hb_buffer_add_utf32(buffer, reinterpret_cast<const std::uint32_t*>(text.data()), static_cast<int>(text.size()),
                            static_cast<unsigned>(run.begin), static_cast<int>(run.end - run.begin));
        hb_buffer_set_direction(buffer, run.rtl ? HB_DIRECTION_RTL : HB_DIRECTION_LTR);
        hb_buffer_guess_segment_properties(buffer);
        hb_shape(f.font(), buffer, nullptr, 0);
        unsigned count = 0;
        const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buffer, &count);
        const hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buffer, &count);
        for (unsigned k = 0; k < count; ++k) {
            out.push_back({info[k].codepoint, pen + pos[k].x_offset, pos[k].y_offset});
            pen += pos[k].x_advance;
        }
    }
    hb_buffer_destroy(buffer);
    advance = pen;
    return out;
}

FT_Pos wholePixels(FT_Pos v) { return (v + 32) >> 6; }

// The colour times the coverage plus the picture times the rest, per channel,
// rounded to the nearest.
std::uint32_t blend(std::uint32_t below, std::uint32_t pixel, unsigned coverage) {
    if (coverage == 255) return pixel;
    std::uint32_t out = 0xFF000000u;
    for (int shift = 0; shift < 24; shift += 8) {
        const unsigned a = pixel >> shift & 0xFF, b = below >> shift & 0xFF;
        out |= static_cast<std::uint32_t>((a * coverage + b * (255 - coverage) + 127) / 255) << shift;
    }
    return out;
}

void paintGlyph(const PixelBuffer& buf, const ClipRect& clip, const FT_Bitmap& bitmap, int left, int top,
                std::uint32_t pixel) {
    if (bitmap.pixel_mode != FT_PIXEL_MODE_GRAY) return;
    for (int row = 0; row < static_cast<int>(bitmap.rows); ++row) {
        const int y = top + row;
        if (y < clip.top || y > clip.bottom) continue;
        const unsigned char* coverage = bitmap.buffer + static_cast<std::ptrdiff_t>(row) * bitmap.pitch;
        std::uint32_t* out = buf.bits + static_cast<std::ptrdiff_t>(y) * buf.stride;
        const int from = std::max(0, clip.left - left),
                  to = std::min(static_cast<int>(bitmap.width), clip.right - left + 1);
        for (int col = from; col < to; ++col)
            if (coverage[col]) out[left + col] = blend(out[left + col], pixel, coverage[col]);
    }
}

}  // namespace

void drawText(const PixelBuffer& buf, const ClipRect& given, int x, int y, int pixelSize, std::uint32_t pixel,
              std::string_view text) {
    const ClipRect clip{std::max(given.left, 0), std::max(given.top, 0), std::min(given.right, buf.width - 1),
                        std::min(given.bottom, buf.height - 1)};
    if (pixelSize <= 0 || clip.left > clip.right || clip.top > clip.bottom) return;
    const std::lock_guard lock(fontMutex);
    Font& f = font();
    f.setPixelSize(pixelSize);
    FT_Pos advance = 0;
    const std::vector<PlacedGlyph> glyphs = shape(f, text, advance);
    // The hinted ascent is whole pixels already; rounding up keeps it so.
    const FT_Pos baseline = y + ((f.face()->size->metrics.ascender + 63) >> 6);
    for (const PlacedGlyph& g : glyphs) {
        const FT_Pos originX = x + wholePixels(g.x);
        if (originX > clip.right) break;
        if (FT_Load_Glyph(f.face(), g.glyph, loadFlags) != 0) continue;
        if (FT_Render_Glyph(f.face()->glyph, FT_RENDER_MODE_NORMAL) != 0) continue;
        const FT_GlyphSlot slot = f.face()->glyph;
        paintGlyph(buf, clip, slot->bitmap, static_cast<int>(originX + slot->bitmap_left),
                   static_cast<int>(baseline - wholePixels(g.y) - slot->bitmap_top), pixel);
    }
}

int textWidth(std::string_view text, int pixelSize) {
    if (pixelSize <= 0) return 0;
    const std::lock_guard lock(fontMutex);
    Font& f = font();
    f.setPixelSize(pixelSize);
    FT_Pos advance = 0;
    shape(f, text, advance);
    return static_cast<int>(wholePixels(advance));
}

}  // namespace gc
