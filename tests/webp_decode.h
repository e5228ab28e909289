#pragma once
// Reads an animated WebP back with the library's own demuxer and decoder:
// every frame as the canvas a viewer shows, and each frame's stored
// rectangle and duration as the file says them.
#include <webp/demux.h>

#include <QByteArray>
#include <QImage>
#include <QRect>
#include <vector>

namespace gc::test {

struct DecodedAnimation {
    bool ok = false;
    QSize canvas;
    int loops = -1;
    std::vector<QImage> frames;  // the whole canvas after each frame, RGB32
    std::vector<int> endMs;      // when each frame stops showing
    std::vector<QRect> rects;    // what each frame stores
    std::vector<int> durations;
};

inline DecodedAnimation decodeAnimation(const QByteArray& bytes) {
    DecodedAnimation out;
    WebPData data{reinterpret_cast<const std::uint8_t*>(bytes.constData()), static_cast<std::size_t>(bytes.size())};
    WebPAnimDecoderOptions options;
    if (!WebPAnimDecoderOptionsInit(&options)) return out;
    options.color_mode = MODE_BGRA;  // a 32-bit image's bytes on a little-endian machine
    WebPAnimDecoder* decoder = WebPAnimDecoderNew(&data, &options);
    if (!decoder) return out;
    WebPAnimInfo info;
    if (WebPAnimDecoderGetInfo(decoder, &info)) {
        out.canvas = QSize(static_cast<int>(info.canvas_width), static_cast<int>(info.canvas_height));
        out.loops = static_cast<int>(info.loop_count);
        out.ok = true;
        while (WebPAnimDecoderHasMoreFrames(decoder)) {
            std::uint8_t* pixels = nullptr;
            int timestamp = 0;
            if (!WebPAnimDecoderGetNext(decoder, &pixels, &timestamp)) {
                out.ok = false;
                break;
            }
            const QImage view(pixels, out.canvas.width(), out.canvas.height(), QImage::Format_ARGB32);
            out.frames.push_back(view.convertToFormat(QImage::Format_RGB32));
            out.endMs.push_back(timestamp);
        }
    }
    WebPAnimDecoderDelete(decoder);
    if (WebPDemuxer* demux = WebPDemux(&data)) {
        WebPIterator it;
        if (WebPDemuxGetFrame(demux, 1, &it)) {
            do {
                out.rects.emplace_back(it.x_offset, it.y_offset, it.width, it.height);
                out.durations.push_back(it.duration);
            } while (WebPDemuxNextFrame(&it));
            WebPDemuxReleaseIterator(&it);
        }
        WebPDemuxDelete(demux);
    }
    return out;
}

}  // namespace gc::test
