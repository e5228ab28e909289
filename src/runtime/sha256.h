#pragma once
// SHA-256 (FIPS 180-4), for names that stand for a text (the web service's
// cache keys for a greeting) and for the digests of pictures in the tests.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace gc {

class Sha256 {
public:
    Sha256();
    void add(const void* data, std::size_t size);
    void add(std::string_view text) { add(text.data(), text.size()); }
    // The digest; the object is spent afterwards.
    std::array<std::uint8_t, 32> finish();
    // The digest in lowercase hex, the first `digits` of its 64.
    std::string finishHex(std::size_t digits = 64);

private:
    void block(const std::uint8_t* p);

    std::array<std::uint32_t, 8> h_;
    std::uint8_t pending_[64];
    std::size_t pendingSize_ = 0;
    std::uint64_t total_ = 0;
};

}  // namespace gc
