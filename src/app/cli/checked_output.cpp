/*
 * Collects output in a 64 KiB buffer and hands it to files::writeAll on one descriptor, keeping
 * the reason for the first failed write; overflow and sync drain the buffer, and finish drains
 * what is left and returns that reason.
 */
#include "app/cli/checked_output.h"

#include "runtime/os_files.h"

namespace gc::cli {

CheckedOutput::CheckedOutput(int fd) : fd_(fd) { setp(buffer_.data(), buffer_.data() + buffer_.size()); }

bool CheckedOutput::drain() {
    const char* p = pbase();
    const char* end = pptr();
    // After a failure the rest is dropped: only the first reason is told.
    if (error_.empty() && p < end) error_ = files::writeAll(fd_, p, static_cast<std::size_t>(end - p));
    // The buffer is reset even after a failure, so later output is discarded instead of piling up.
    setp(buffer_.data(), buffer_.data() + buffer_.size());
    return error_.empty();
}

CheckedOutput::int_type CheckedOutput::overflow(int_type c) {
    // On a failed drain, eof makes the stream set its bad bit and c is not stored.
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
    return error_;
}

}  // namespace gc::cli
