/*
 * Builds PNG files byte by byte from the signature, a fixed header chunk, chunks with computed
 * checksums and zlib-packed text, and reads them with readPngNotes for the two wanted keywords.
 * Each test checks either the notes that come back or a phrase in the problem the reader names.
 * The cases cover the program's own writer, the three text chunk kinds, lengths and checksums that
 * do not add up, chunks that are not asked for, and a keyword that repeats.
 */
#include <gtest/gtest.h>
#include <zlib.h>

#include <sstream>

#include "output/image_file.h"
#include "output/png_notes.h"

namespace gc {
namespace {

const std::string_view wanted[] = {"greetcard-name", "greetcard-params"};

// PNG stores lengths and checksums with the most significant byte first, so 13 becomes the bytes
// 00 00 00 0D.
std::string bigEndian(std::uint32_t v) {
    const char b[4] = {static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8),
                       static_cast<char>(v)};
    return std::string(b, 4);
}

// One chunk with its true checksum; `claimed` overrides the length field.
std::string chunk(const char* type, const std::string& data, std::optional<std::uint32_t> claimed = {}) {
    // The checksum covers the type and the data but not the length field, so a false `claimed`
    // length still leaves a correct checksum.
    const std::string body = std::string(type, 4) + data;
    const uLong crc = crc32(0, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size()));
    return bigEndian(claimed.value_or(static_cast<std::uint32_t>(data.size()))) + body +
           bigEndian(static_cast<std::uint32_t>(crc));
}

std::string packed(const std::string& text) {
    // compressBound gives the most room compress can need; compress then sets `size` to what it
    // wrote, and the string is cut to that.
    uLongf size = compressBound(static_cast<uLong>(text.size()));
    std::string out(static_cast<std::size_t>(size), '\0');
    compress(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(text.data()),
             static_cast<uLong>(text.size()));
    out.resize(static_cast<std::size_t>(size));
    return out;
}

const std::string signature(pngSignature, 8);
// A 13-byte header chunk for a one-pixel image; the notes tests only need it to be present and
// well formed.
const std::string header = chunk("IHDR", std::string("\x00\x00\x00\x01\x00\x00\x00\x01\x08\x02\x00\x00\x00", 13));
const std::string end = chunk("IEND", {});

// The reader takes a stream, so bytes built in memory are read through an istringstream.
PngNotes readBytes(const std::string& bytes) {
    std::istringstream in(bytes);
    return readPngNotes(in, wanted);
}

// Goes through encodeImage, so the test sees whichever chunk kind the program's writer picks for
// each text.
PngNotes readCard(const ImageNotes& notes) {
    const PixelImage image(4, 4, 0xFFFF0000u);
    return readBytes(encodeImage(image, ImageFormat::Png, notes));
}

// The writer chooses the chunk: ASCII text as tEXt, anything else as iTXt.
// Each comes back byte for byte.
TEST(PngNotes, WhatTheImageWriterStoresComesBackExactly) {
    const std::string longParams =
        "tip1=3 tip2=1 tip3=4 pozic0=139 fi0=-0.25 r0=0.10000000149011612 korakfi1=3.0000000000000001e-05 "
        "fak1=17.329999923706055 fak2=11.5 fak3=19.25";
    // Leading, trailing and doubled spaces, an empty text, non-ASCII, a tab and 300 spaces must
    // all come back unchanged, with nothing trimmed.
    const std::string texts[] = {
        "a  b",
        " ana ",
        "ana novak ",
        "",
        longParams,
        "\xC5\xA1"
        "ana \xE2\x9C\xA8",
        "tab\there",
        std::string(300, ' '),
    };
    for (const std::string& text : texts) {
        SCOPED_TRACE(text);
        // "Software" is not among the wanted keywords, so only one note comes back.
        const PngNotes got = readCard({{"greetcard-name", text}, {"Software", "not wanted"}});
        EXPECT_FALSE(got.problem) << got.problem;
        ASSERT_EQ(got.notes.size(), 1u);
        EXPECT_EQ(got.notes[0].first, "greetcard-name");
        EXPECT_EQ(got.notes[0].second, text);
    }
}

TEST(PngNotes, EveryKindOfTextChunkAndLatin1) {
    // The tEXt data is the keyword, a zero, then Latin-1 text that holds a zero of its own; the
    // zTXt data is the keyword, a zero, method byte 0, then packed text.
    const std::string body = signature + header + chunk("tEXt", std::string("greetcard-name\0caf\xE9 a\0b", 23)) +
                             chunk("zTXt", std::string("greetcard-params\0\0", 18) + packed("tip1=2")) +
                             chunk("IDAT", std::string(100, 'x')) + end;
    const PngNotes got = readBytes(body);
    EXPECT_FALSE(got.problem) << got.problem;
    ASSERT_EQ(got.notes.size(), 2u);
    // A zero inside a note does not cut it; Latin-1 becomes UTF-8.
    EXPECT_EQ(got.notes[0].second, std::string("caf\xC3\xA9 a\0b", 9));
    EXPECT_EQ(got.notes[1].second, "tip1=2");

    // The iTXt fields add up to 25 bytes: the keyword and its zero (15), the packed flag 1, method
    // 0, "en" and its zero, "name" and its zero, then the packed UTF-8 text.
    const std::string itxt = signature + header +
                             chunk("iTXt", std::string("greetcard-name\0\1\0en\0name\0", 25) + packed("\xC5\xA1"
                                                                                                      "a")) +
                             end;
    const PngNotes i = readBytes(itxt);
    EXPECT_FALSE(i.problem) << i.problem;
    ASSERT_EQ(i.notes.size(), 1u);
    EXPECT_EQ(i.notes[0].second,
              "\xC5\xA1"
              "a");
}

TEST(PngNotes, DamagedAndHostileFilesAreRefusedWithinBounds) {
    std::string badCrc = chunk("tEXt", std::string("greetcard-name\0ana", 18));
    // Flipping the lowest bit of the checksum's last byte leaves the chunk's length and data as
    // they were.
    badCrc[badCrc.size() - 1] = static_cast<char>(badCrc[badCrc.size() - 1] ^ 1);
    // The byte in a message counts from the file's start: the 8-byte signature plus the 25-byte
    // header chunk puts the next chunk at byte 33. An empty IDAT is 12 bytes, so keeping 10 leaves
    // 2 checksum bytes. The iTXt that is not UTF-8 has empty language and translated keyword
    // fields before its two text bytes; the one without its fields stops after "en" with no
    // closing zeros.
    const struct {
        const char* why;
        std::string bytes;
        const char* says;
    } rows[] = {
        {"not a PNG", "BM and then some", "not a PNG"},
        // A 59-byte file whose note claims 2 GB.
        {"claims more than the file", signature + header + chunk("tEXt", "greetcard-name", 0x7FFFFFFF),
         "the file ends inside the chunk at byte 33 (it claims 2147483647 bytes"},
        {"length past 2^31", signature + chunk("tEXt", "x", 0xFFFFFFF0), "the file ends inside the chunk at byte 8"},
        // Fault: a file cut inside an empty chunk's checksum was said to hold
        // a chunk claiming "0 bytes, more than the file holds".
        {"cut inside a checksum", signature + header + chunk("IDAT", {}).substr(0, 10),
         "the file ends inside the chunk at byte 33 (it claims 0 bytes and a checksum; 2 are left)"},
        {"no end chunk", signature + header, "ends before its last chunk"},
        {"a note too long",
         signature + chunk("tEXt", "greetcard-name" + std::string(1, '\0') + std::string(5000, 'a')) + end,
         "greetcard-name is longer than 4096 bytes"},
        {"a packed note that unpacks to a megabyte",
         signature + chunk("zTXt", std::string("greetcard-name\0\0", 16) + packed(std::string(1 << 20, 'a'))) + end,
         "is longer than 4096 bytes"},
        {"a packed note that does not unpack",
         signature + chunk("zTXt", std::string("greetcard-name\0\0", 16) + "not zlib at all") + end, "does not unpack"},
        {"a packed note cut short",
         signature + chunk("zTXt", std::string("greetcard-name\0\0", 16) + packed(std::string(500, 'a')).substr(0, 8)) +
             end,
         "does not unpack"},
        {"an unknown packing", signature + chunk("zTXt", std::string("greetcard-name\0\7", 16) + packed("a")) + end,
         "unknown way"},
        {"a wrong checksum", signature + badCrc + end, "checksum"},
        {"UTF-8 that is not", signature + chunk("iTXt", std::string("greetcard-name\0\0\0\0\0\xC1\xA1", 21)) + end,
         "not UTF-8"},
        {"an iTXt without its fields", signature + chunk("iTXt", std::string("greetcard-name\0\0\0en", 19)) + end,
         "has no end"},
    };
    // Each row must be refused, and the message must hold the expected phrase, not just any
    // problem.
    for (const auto& r : rows) {
        SCOPED_TRACE(r.why);
        const PngNotes got = readBytes(r.bytes);
        EXPECT_TRUE(got.problem && got.problem->find(r.says) != std::string::npos) << got.problem;
    }
}

TEST(PngNotes, ChunksNotAskedForAreSteppedOverUnread) {
    // A large foreign comment, even one with a bad checksum, costs nothing.
    std::string foreign = chunk("tEXt", "Comment" + std::string(1, '\0') + std::string(100000, 'c'));
    foreign[foreign.size() - 1] = 0;
    // "greetcard-namex" only begins with a wanted keyword and must not be taken for it.
    const std::string body = signature + header + foreign + chunk("tEXt", std::string("greetcard-namex\0a", 17)) +
                             chunk("tEXt", std::string("greetcard-name\0ana", 18)) + end;
    const PngNotes got = readBytes(body);
    EXPECT_FALSE(got.problem) << got.problem;
    ASSERT_EQ(got.notes.size(), 1u);
    EXPECT_EQ(got.notes[0].second, "ana");
}

// Fault: every copy of a note was unpacked and kept, so a file of a million
// name notes took gigabytes before it was refused for carrying two.
TEST(PngNotes, TheWalkStopsAtASecondNoteOfAKeyword) {
    // 20000 copies of one packed note; the reader returns no problem and hands back only the first
    // two, which the caller can then see as a duplicate.
    const std::string note = chunk("zTXt", std::string("greetcard-name\0\0", 16) + packed("ana"));
    std::string body = signature + header;
    for (int k = 0; k < 20000; ++k) body += note;
    body += end;
    const PngNotes got = readBytes(body);
    EXPECT_FALSE(got.problem) << got.problem;
    ASSERT_EQ(got.notes.size(), 2u);
    EXPECT_EQ(got.notes[1], got.notes[0]);
}

}  // namespace
}  // namespace gc
