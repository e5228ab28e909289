#include "output/png_notes.h"

#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "runtime/utf8.h"

namespace gc {

namespace {

// The longest chunk data a wanted note may have: its keyword, iTXt's flags,
// language and translated keyword, and the text, compressed or not (zlib
// adds only a few bytes even to text it cannot shrink).
constexpr std::size_t maxNoteChunk = 2 * maxNoteBytes;

// The longest keyword is 79 bytes, then its terminating zero.
constexpr std::size_t keywordSpan = 80;

std::uint32_t bigEndian(const unsigned char* p) {
    return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 | std::uint32_t{p[3]};
}

std::string latin1ToUtf8(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (const char ch : s) {
        const auto b = static_cast<unsigned char>(ch);
        if (b < 0x80) {
            out += ch;
        } else {
            out += static_cast<char>(0xC0 | b >> 6);
            out += static_cast<char>(0x80 | (b & 0x3F));
        }
    }
    return out;
}

std::string tooLong() { return "is longer than " + std::to_string(maxNoteBytes) + " bytes"; }

// Unpacks a zlib stream into at most maxNoteBytes; empty on success, else
// what is wrong with the note.
std::string inflateNote(std::string_view packed, std::string& text) {
    z_stream z{};
    if (inflateInit(&z) != Z_OK) return "cannot be unpacked";
    text.assign(maxNoteBytes + 1, '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(packed.data()));
    z.avail_in = static_cast<uInt>(packed.size());
    z.next_out = reinterpret_cast<Bytef*>(text.data());
    z.avail_out = static_cast<uInt>(text.size());
    const int status = inflate(&z, Z_FINISH);
    const std::size_t produced = text.size() - z.avail_out;
    inflateEnd(&z);
    if (produced > maxNoteBytes) return tooLong();
    if (status != Z_STREAM_END) return "is damaged (its packed text does not unpack)";
    text.resize(produced);
    return {};
}

// The text of a note from its chunk data after the keyword's zero; empty on
// success, else what is wrong.
std::string noteText(std::string_view type, std::string_view rest, std::string& text) {
    if (type == "tEXt") {
        if (rest.size() > maxNoteBytes) return tooLong();
        text = latin1ToUtf8(rest);
        return {};
    }
    if (type == "zTXt") {
        if (rest.empty() || rest[0] != 0) return "is packed in an unknown way";
        std::string latin1;
        if (std::string why = inflateNote(rest.substr(1), latin1); !why.empty()) return why;
        text = latin1ToUtf8(latin1);
        return {};
    }
    // iTXt: compression flag, method, language, translated keyword, text.
    if (rest.size() < 2 || rest[0] > 1 || rest[1] != 0) return "is packed in an unknown way";
    const bool packed = rest[0] == 1;
    rest.remove_prefix(2);
    for (int field = 0; field < 2; ++field) {
        const std::size_t zero = rest.find('\0');
        if (zero == std::string_view::npos) return "is damaged (a field has no end)";
        rest.remove_prefix(zero + 1);
    }
    if (packed) {
        if (std::string why = inflateNote(rest, text); !why.empty()) return why;
    } else {
        if (rest.size() > maxNoteBytes) return tooLong();
        text.assign(rest);
    }
    if (!isValidUtf8(text)) return "is not UTF-8 text";
    return {};
}

bool isTextChunk(std::string_view type) { return type == "tEXt" || type == "zTXt" || type == "iTXt"; }

// A stream as the walk needs it: its size, reads that say how much arrived,
// and the position kept here, so that a message can name it after a failure.
class Input {
public:
    explicit Input(std::istream& in) : in_(in) {
        in_.seekg(0, std::ios::end);
        const std::streamoff end = in_.tellg();
        size_ = end < 0 ? 0 : end;
        in_.seekg(0, std::ios::beg);
    }
    std::int64_t size() const { return size_; }
    std::int64_t pos() const { return pos_; }
    std::int64_t read(char* p, std::int64_t n) {
        in_.read(p, n);
        const std::int64_t got = in_.gcount();
        pos_ += got;
        return got;
    }
    bool seek(std::int64_t to) {
        if (to > size_ || !in_.seekg(to)) return false;
        pos_ = to;
        return true;
    }

private:
    std::istream& in_;
    std::int64_t size_ = 0;
    std::int64_t pos_ = 0;
};

}  // namespace

PngNotes readPngNotes(std::istream& stream, std::span<const std::string_view> wanted) {
    Input in(stream);
    PngNotes out;
    const auto fail = [&out](std::string why) {
        out.problem = std::move(why);
        return out;
    };
    char signature[8];
    if (in.read(signature, 8) != 8 || std::memcmp(signature, pngSignature, 8) != 0) return fail("it is not a PNG file");
    const std::int64_t size = in.size();
    for (;;) {
        unsigned char head[8];
        const std::int64_t at = in.pos();
        if (in.read(reinterpret_cast<char*>(head), 8) != 8) return fail("the file ends before its last chunk");
        const std::uint32_t length = bigEndian(head);
        const std::string_view type(reinterpret_cast<const char*>(head + 4), 4);
        // The chunk's data and its checksum must lie within the file: this,
        // not what the chunk claims, bounds everything read below.
        const std::int64_t left = size - in.pos();
        if (length > 0x7FFFFFFFu || static_cast<std::int64_t>(length) + 4 > left)
            return fail("the file ends inside the chunk at byte " + std::to_string(at) + " (it claims " +
                        std::to_string(length) + " bytes and a checksum; " + std::to_string(left) + " are left)");
        const std::int64_t next = in.pos() + length + 4;
        if (type == "IEND") return out;
        if (!isTextChunk(type)) {
            if (!in.seek(next)) return fail("the file cannot be read past byte " + std::to_string(in.pos()));
            continue;
        }
        std::string data(std::min<std::size_t>(length, keywordSpan), '\0');
        if (in.read(data.data(), static_cast<std::int64_t>(data.size())) != static_cast<std::int64_t>(data.size()))
            return fail("the file cannot be read at byte " + std::to_string(in.pos()));
        const std::size_t zero = data.find('\0');
        const std::string keyword = data.substr(0, zero);
        if (zero == std::string::npos || std::find(wanted.begin(), wanted.end(), keyword) == wanted.end()) {
            if (!in.seek(next)) return fail("the file cannot be read past byte " + std::to_string(in.pos()));
            continue;
        }
        const std::string note = "the note " + keyword + ' ';
        if (length > maxNoteChunk) return fail(note + tooLong());
        const std::size_t peeked = data.size();
        data.resize(length + 4);
        const auto rest = static_cast<std::int64_t>(data.size() - peeked);
        if (in.read(data.data() + peeked, rest) != rest)
            return fail("the file cannot be read at byte " + std::to_string(in.pos()));
        uLong crc = crc32(0, reinterpret_cast<const Bytef*>(type.data()), 4);
        crc = crc32(crc, reinterpret_cast<const Bytef*>(data.data()), length);
        if (crc != bigEndian(reinterpret_cast<const unsigned char*>(data.data() + length)))
            return fail(note + "is damaged (its checksum does not match)");
        std::string text;
        const std::string_view body(data.data() + zero + 1, length - zero - 1);
        if (std::string why = noteText(type, body, text); !why.empty()) return fail(note + why);
        // A second note of a keyword already decides the card (it cannot be
        // read back), so nothing after it is unpacked: a file of a million
        // copies costs no more than two.
        const bool again =
            std::any_of(out.notes.begin(), out.notes.end(), [&](const auto& n) { return n.first == keyword; });
        out.notes.emplace_back(keyword, std::move(text));
        if (again) return out;
    }
}

}  // namespace gc
