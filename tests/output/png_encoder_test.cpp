// The program's own PNG writer: what any reader decodes must be the very
// pixels, whether the rows are packed whole or in pieces; the notes
// read back exactly; the same image always gives the same bytes.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>
#include <QImageReader>

#include "output/png_encoder.h"
#include "output/png_notes.h"

namespace gc {
namespace {

// Pixels that no filter or packer can treat as one run.
QImage noise(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    std::uint32_t state = 12345;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            state = state * 1664525u + 1013904223u;
            image.setPixel(x, y, 0xFF000000u | (state >> 8));
        }
    return image;
}

QByteArray encoded(const QImage& image, const ImageNotes& notes = {}) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(writePng(buffer, image, notes));
    return bytes;
}

TEST(PngEncoder, DecodesToTheSamePixels) {
    // Packed whole: 1 x 1, a card, very wide rows. Packed in pieces: a
    // print larger than the writer holds at once.
    const struct {
        int width, height;
    } sizes[] = {{1, 1}, {700, 525}, {90000, 3}, {2400, 2400}};
    for (const auto& size : sizes) {
        const QImage image = noise(size.width, size.height);
        QByteArray bytes = encoded(image);
        QBuffer in(&bytes);
        QImageReader reader(&in, "png");
        const QImage back = reader.read().convertToFormat(QImage::Format_RGB32);
        ASSERT_FALSE(back.isNull()) << size.width << "x" << size.height << ": " << reader.errorString().toStdString();
        EXPECT_EQ(back, image) << size.width << "x" << size.height;
    }
}

TEST(PngEncoder, NotesReadBackExactlyAndTheBytesRepeat) {
    const ImageNotes notes = {{"greetcard-name", "ana novak"},
                              {"greetcard-params", "tip1=7 tip2=1"},
                              {"greetcard-greeting", "srečno in zdravo, ßüñł"}};
    const QImage image = noise(300, 200);
    QByteArray bytes = encoded(image, notes);
    EXPECT_EQ(bytes, encoded(image, notes));
    QBuffer in(&bytes);
    in.open(QIODevice::ReadOnly);
    const std::string_view wanted[] = {"greetcard-name", "greetcard-params", "greetcard-greeting"};
    const PngNotes read = readPngNotes(in, wanted);
    EXPECT_EQ(read.problem, "");
    EXPECT_EQ(read.notes, notes);
    // Another reader sees the same texts.
    QBuffer again(&bytes);
    const QImage back = QImageReader(&again, "png").read();
    EXPECT_EQ(back.text("greetcard-greeting").toStdString(), notes[2].second);
}

// A device that takes the first `room` bytes and refuses the rest.
class FullDevice : public QIODevice {
public:
    explicit FullDevice(qint64 room) : room_(room) { open(QIODevice::WriteOnly); }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char*, qint64 len) override {
        if (len > room_) return -1;
        room_ -= len;
        return len;
    }

private:
    qint64 room_;
};

TEST(PngEncoder, ARefusedWriteFails) {
    const QImage image = noise(700, 525);
    const qint64 whole = encoded(image).size();
    for (const qint64 room : {qint64{0}, qint64{40}, whole / 2, whole - 1}) {
        FullDevice device(room);
        EXPECT_FALSE(writePng(device, image, {})) << room;
    }
    QBuffer empty;
    empty.open(QIODevice::WriteOnly);
    EXPECT_FALSE(writePng(empty, QImage(), {}));
}

}  // namespace
}  // namespace gc
