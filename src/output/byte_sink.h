#pragma once
// Where an encoder puts a file's bytes: a string in memory, or a file as it
// is written (image_file.cpp), so that a large print's bytes are never all
// held.
#include <cstddef>
#include <string>
#include <string_view>

namespace gc {

class ByteSink {
public:
    virtual ~ByteSink() = default;
    // False when the bytes could not be taken; an encoder then stops.
    virtual bool write(const void* data, std::size_t size) = 0;
    bool write(std::string_view bytes) { return write(bytes.data(), bytes.size()); }
};

class StringSink final : public ByteSink {
public:
    explicit StringSink(std::string& out) : out_(out) {}
    bool write(const void* data, std::size_t size) override {
        out_.append(static_cast<const char*>(data), size);
        return true;
    }

private:
    std::string& out_;
};

}  // namespace gc
