#pragma once
// How the core says that something asked of it cannot be done or did not
// get done: a Problem, which is either none or why, in words for the user.
// Every check and every result of the core that can fail says so this way,
// as the return value (a check: "nameProblem") or as the `problem` of a
// result that carries more. Two other ways remain on purpose: the
// picture's own statements run in skip-on-error mode (calc.h), and a caller
// that breaks a function's stated precondition (a name it should have
// checked) gets an exception.
#include <optional>
#include <ostream>
#include <string>
#include <utility>

namespace gc {

class [[nodiscard]] Problem {
public:
    Problem() = default;  // none
    Problem(std::nullopt_t) {}
    Problem(std::string why) : why_(std::move(why)) {}
    Problem(const char* why) : why_(why) {}

    explicit operator bool() const { return why_.has_value(); }
    // Why; only when there is a problem.
    const std::string& operator*() const { return *why_; }
    const std::string* operator->() const { return &*why_; }

    bool operator==(const Problem&) const = default;

private:
    std::optional<std::string> why_;
};

// For messages and test output: the reason, or "no problem".
inline std::ostream& operator<<(std::ostream& out, const Problem& p) { return out << (p ? *p : "no problem"); }

}  // namespace gc
