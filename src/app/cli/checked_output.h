#pragma once
// Standard output that remembers why a write failed. The stream classes keep
// only a failure bit, so a full disk or a closed descriptor would pass
// unnoticed and the tool would exit 0 after writing half its answer.
#include <array>
#include <streambuf>
#include <string>

namespace gc::cli {

class CheckedOutput final : public std::streambuf {
public:
    explicit CheckedOutput(int fd);
    CheckedOutput(const CheckedOutput&) = delete;
    CheckedOutput& operator=(const CheckedOutput&) = delete;

    // Writes what is buffered; empty when everything arrived, else the
    // system's reason for the first write that failed.
    std::string finish();

protected:
    int_type overflow(int_type c) override;
    int sync() override;

private:
    bool drain();

    int fd_;
    std::string error_;
    std::array<char, 1 << 16> buffer_;
};

}  // namespace gc::cli
