#include "app/cli/checked_output.h"

#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace gc::cli {

CheckedOutput::CheckedOutput(int fd) : fd_(fd) { setp(buffer_.data(), buffer_.data() + buffer_.size()); }

bool CheckedOutput::drain() {
    const char* p = pbase();
    const char* end = pptr();
    // After a failure the rest is dropped: only the first reason is told.
    while (error_ == 0 && p < end) {
        const ssize_t n = ::write(fd_, p, static_cast<std::size_t>(end - p));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            error_ = n < 0 ? errno : EIO;
            break;
        }
        p += n;
    }
    setp(buffer_.data(), buffer_.data() + buffer_.size());
    return error_ == 0;
}

CheckedOutput::int_type CheckedOutput::overflow(int_type c) {
    if (!drain()) return traits_type::eof();
    if (!traits_type::eq_int_type(c, traits_type::eof())) {
        *pptr() = traits_type::to_char_type(c);
        pbump(1);
    }
    return traits_type::not_eof(c);
}

int CheckedOutput::sync() { return drain() ? 0 : -1; }

std::string CheckedOutput::finish() {
    drain();
    return error_ ? std::strerror(error_) : std::string();
}

}  // namespace gc::cli
