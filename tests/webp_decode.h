#pragma once
// Reads an animated WebP back with the library's own demuxer and decoder:
// every frame as the canvas a viewer shows, and each frame's stored
// rectangle and duration as the file says them.
#include <webp/demux.h>

#include <cstring>
#include <string_view>
#include <vector>

#include "output/webp_file.h"
#include "runtime/pixel_image.h"

namespace gc::test {

struct DecodedAnimation {
    bool ok = false;
    int width = 0, height = 0;  // the canvas
    int loops = -1;
    std::vector<PixelImage> frames;  // the whole canvas after each frame, opaque
    std::vector<int> endMs;          // when each frame stops showing
    std::vector<WebpRect> rects;     // what each frame stores
    std::vector<int> durations;
};

inline DecodedAnimation decodeAnimation(std::string_view bytes) {
    DecodedAnimation out;
    WebPData data{reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()};
    WebPAnimDecoderOptions options;
    if (!WebPAnimDecoderOptionsInit(&options)) return out;
    options.color_mode = MODE_BGRA;  // a 0xAARRGGBB word's bytes on a little-endian machine
    WebPAnimDecoder* decoder = WebPAnimDecoderNew(&data, &options);
    if (!decoder) return out;
    WebPAnimInfo info;
    if (WebPAnimDecoderGetInfo(decoder, &info)) {
        out.width = static_cast<int>(info.canvas_width);
        out.height = static_cast<int>(info.canvas_height);
        out.loops = static_cast<int>(info.loop_count);
        out.ok = true;
        while (WebPAnimDecoderHasMoreFrames(decoder)) {
            std::uint8_t* pixels = nullptr;
            int timestamp = 0;
            if (!WebPAnimDecoderGetNext(decoder, &pixels, &timestamp)) {
                out.ok = false;
                break;
            }
            PixelImage frame(out.width, out.height);
            std::memcpy(frame.bits(), pixels, frame.byteCount());
            for (int y = 0; y < frame.height(); ++y)
                for (int x = 0; x < frame.width(); ++x) frame.row(y)[x] |= 0xFF000000u;
            out.frames.push_back(std::move(frame));
            out.endMs.push_back(timestamp);
        }
    }
    WebPAnimDecoderDelete(decoder);
    if (WebPDemuxer* demux = WebPDemux(&data)) {
        WebPIterator it;
        if (WebPDemuxGetFrame(demux, 1, &it)) {
            do {
                out.rects.push_back({it.x_offset, it.y_offset, it.width, it.height});
                out.durations.push_back(it.duration);
            } while (WebPDemuxNextFrame(&it));
            WebPDemuxReleaseIterator(&it);
        }
        WebPDemuxDelete(demux);
    }
    return out;
}

}  // namespace gc::test
