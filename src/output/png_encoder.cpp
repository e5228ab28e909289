#include "output/png_encoder.h"

#include <libdeflate.h>
#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <future>
#include <memory>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "output/card_notes.h"
#include "runtime/core_count.h"

namespace gc {

namespace {

// Measured on cards (ana novak, zoe): the Sub filter packs them smaller than
// the others at the fastest level. One call of libdeflate at level 1 packs a
// card in 4.6 ms to 294 KB; zlib's level 1 takes 11 ms of processor time to
// 324 KB, and the toolkit's writer 16 ms to 331 KB.
constexpr std::uint8_t subFilter = 1;
constexpr int level = 1;
// libdeflate packs only whole buffers. Up to this many filtered bytes (a card
// at scale 2 has 4.4 MB) the rows are held at once; a larger print is packed
// by zlib in pieces, so its bytes are never all held.
constexpr std::size_t wholeLimit = std::size_t{16} << 20;
// Raw bytes a zlib piece holds at most: large enough that restarting the
// window at each piece costs next to nothing.
constexpr std::size_t pieceBytes = 256 * 1024;
// A card is 96 dots per inch, the toolkit's default resolution, which its
// writer recorded; a print N times larger records N times that, so that it
// prints at the size of the card, only sharper.
std::uint32_t pixelsPerMetre(const ImageNotes& notes) {
    int scale = 1;
    for (const auto& [key, value] : notes)
        if (key == noteScale) scale = std::clamp(std::atoi(value.c_str()), 1, maxNotedScale);
    return static_cast<std::uint32_t>(std::lround(scale * 96 / 0.0254));
}

void putBig(std::string& out, std::uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>(v >> shift & 0xFF);
}

bool writeChunk(ByteSink& out, const char (&type)[5], std::string_view data) {
    std::string chunk;
    chunk.reserve(data.size() + 12);
    putBig(chunk, static_cast<std::uint32_t>(data.size()));
    chunk.append(type, 4);
    chunk.append(data);
    const auto* typed = reinterpret_cast<const Bytef*>(chunk.data() + 4);
    putBig(chunk, static_cast<std::uint32_t>(crc32(crc32(0, nullptr, 0), typed, static_cast<uInt>(data.size() + 4))));
    return out.write(chunk);
}

bool isAscii(std::string_view s) {
    return std::all_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

std::string noteChunkData(const std::string& key, const std::string& value, bool international) {
    std::string data = key;
    data += '\0';
    // iTXt: not compressed, method 0, no language, no translated keyword.
    if (international) data.append("\0\0\0\0", 4);
    data += value;
    return data;
}

std::size_t rowBytesOf(const PixelImage& image) { return 1 + 3 * static_cast<std::size_t>(image.width()); }

// A row as PNG stores it: its filter, then each byte of red, green and blue
// less the same byte of the pixel to its left.
void filterRow(const PixelImage& image, int y, std::uint8_t* out) {
    const std::uint32_t* pixels = image.row(y);
    out[0] = subFilter;
    std::uint8_t left[3] = {0, 0, 0};
    for (int x = 0; x < image.width(); ++x) {
        const std::uint8_t rgb[3] = {static_cast<std::uint8_t>(pixels[x] >> 16),
                                     static_cast<std::uint8_t>(pixels[x] >> 8), static_cast<std::uint8_t>(pixels[x])};
        for (int c = 0; c < 3; ++c) {
            out[1 + 3 * x + c] = static_cast<std::uint8_t>(rgb[c] - left[c]);
            left[c] = rgb[c];
        }
    }
}

bool writeWhole(ByteSink& out, const PixelImage& image) {
    const std::size_t rowBytes = rowBytesOf(image);
    std::vector<std::uint8_t> raw(rowBytes * static_cast<std::size_t>(image.height()));
    for (int y = 0; y < image.height(); ++y) filterRow(image, y, raw.data() + rowBytes * static_cast<std::size_t>(y));
    const std::unique_ptr<libdeflate_compressor, decltype(&libdeflate_free_compressor)> compressor(
        libdeflate_alloc_compressor(level), libdeflate_free_compressor);
    if (!compressor) return false;
    std::string packed(libdeflate_zlib_compress_bound(compressor.get(), raw.size()), '\0');
    const std::size_t size =
        libdeflate_zlib_compress(compressor.get(), raw.data(), raw.size(), packed.data(), packed.size());
    if (size == 0) return false;
    packed.resize(size);
    return writeChunk(out, "IDAT", packed);
}

struct Piece {
    std::string packed;  // raw deflate data, ending on a byte boundary
    uLong adler = 1;     // of the piece's filtered rows
    std::size_t rawSize = 0;
    bool ok = false;
};

// Filters rows [first, end) and packs them. Every piece but the last ends
// with a sync flush, so the pieces join into one deflate stream.
Piece packRows(const PixelImage& image, int first, int end, bool last) {
    Piece piece;
    const std::size_t rowBytes = rowBytesOf(image);
    std::vector<std::uint8_t> row(rowBytes);
    z_stream z{};
    if (deflateInit2(&z, level, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK) return piece;
    piece.packed.resize(deflateBound(&z, static_cast<uLong>(rowBytes * static_cast<std::size_t>(end - first))) + 16);
    z.next_out = reinterpret_cast<Bytef*>(piece.packed.data());
    z.avail_out = static_cast<uInt>(piece.packed.size());
    bool ok = true;
    for (int y = first; y < end && ok; ++y) {
        filterRow(image, y, row.data());
        piece.adler = adler32(piece.adler, row.data(), static_cast<uInt>(rowBytes));
        z.next_in = row.data();
        z.avail_in = static_cast<uInt>(rowBytes);
        const bool lastRow = y + 1 == end;
        const int flush = !lastRow ? Z_NO_FLUSH : last ? Z_FINISH : Z_SYNC_FLUSH;
        const int status = deflate(&z, flush);
        ok = z.avail_in == 0 && (flush == Z_FINISH ? status == Z_STREAM_END : status == Z_OK);
    }
    piece.packed.resize(piece.packed.size() - z.avail_out);
    piece.rawSize = rowBytes * static_cast<std::size_t>(end - first);
    piece.ok = ok;
    deflateEnd(&z);
    return piece;
}

// Pieces are packed on every core, a few ahead of the one written next, and
// written in order, each as an IDAT chunk of its own. They are fixed by the
// picture alone, so the bytes do not depend on the machine.
bool writePieces(ByteSink& out, const PixelImage& image) {
    const int rowsPerPiece = static_cast<int>(std::max<std::size_t>(1, pieceBytes / rowBytesOf(image)));
    const int rows = image.height();
    const std::size_t window = static_cast<std::size_t>(coreCount());
    std::deque<std::future<Piece>> packing;
    int next = 0;
    bool first = true;
    uLong adler = 1;
    try {
        while (next < rows || !packing.empty()) {
            while (next < rows && packing.size() < window) {
                const int end = std::min(rows, next + rowsPerPiece);
                packing.push_back(std::async(std::launch::async, packRows, std::cref(image), next, end, end == rows));
                next = end;
            }
            Piece piece = packing.front().get();
            packing.pop_front();
            if (!piece.ok) return false;
            adler = adler32_combine(adler, piece.adler, static_cast<z_off_t>(piece.rawSize));
            std::string data;
            if (first) data.append("\x78\x01", 2);  // zlib header: deflate, 32 KB window, fastest
            first = false;
            data += piece.packed;
            if (packing.empty() && next == rows) putBig(data, static_cast<std::uint32_t>(adler));
            if (!writeChunk(out, "IDAT", data)) return false;
        }
    } catch (const std::system_error&) {
        return false;  // no thread to pack on
    }
    return true;
}

}  // namespace

bool writePng(ByteSink& out, const PixelImage& image, const ImageNotes& notes) {
    if (image.empty()) return false;
    if (!out.write(pngSignature, 8)) return false;
    std::string header;
    putBig(header, static_cast<std::uint32_t>(image.width()));
    putBig(header, static_cast<std::uint32_t>(image.height()));
    header.append("\x08\x02\x00\x00\x00", 5);  // 8 bits, RGB, deflate, filtered per row, not interlaced
    std::string resolution;
    putBig(resolution, pixelsPerMetre(notes));
    putBig(resolution, pixelsPerMetre(notes));
    resolution += '\x01';  // per metre
    if (!writeChunk(out, "IHDR", header) || !writeChunk(out, "pHYs", resolution)) return false;
    for (const auto& [key, value] : notes) {
        const bool ascii = isAscii(value);
        if (!writeChunk(out, ascii ? "tEXt" : "iTXt", noteChunkData(key, value, !ascii))) return false;
    }

    const std::size_t raw = rowBytesOf(image) * static_cast<std::size_t>(image.height());
    if (!(raw <= wholeLimit ? writeWhole(out, image) : writePieces(out, image))) return false;
    return writeChunk(out, "IEND", {});
}

}  // namespace gc
