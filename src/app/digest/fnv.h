#pragma once
// FNV-1a, 64 bits: a digest any target computes the same way, with no
// library behind it. Pixels go in as four bytes each, lowest byte first, so
// the digest does not depend on the machine's byte order.
#include <cstdint>
#include <string>
#include <string_view>

namespace gc {

class Fnv1a {
public:
    void add(std::string_view bytes) {
        for (const char c : bytes) byte(static_cast<unsigned char>(c));
    }
    void add(std::uint32_t word) {
        for (int k = 0; k < 4; ++k) byte(static_cast<unsigned char>(word >> (8 * k)));
    }
    std::string hex() const {
        std::string out(16, '0');
        for (int k = 0; k < 16; ++k) out[15 - k] = "0123456789abcdef"[(h_ >> (4 * k)) & 0xF];
        return out;
    }

private:
    void byte(unsigned char b) {
        h_ ^= b;
        h_ *= 0x100000001b3ull;
    }
    std::uint64_t h_ = 0xcbf29ce484222325ull;
};

}  // namespace gc
