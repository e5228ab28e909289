/*
 * Converts between UTF-8 and UTF-16 with the Win32 code-page calls, each in two passes: the first
 * measures the result, the second fills it. Empty input returns empty at once, and a measure of
 * zero also gives an empty string. Lengths are passed explicitly, so no terminator is needed or
 * counted.
 */
#include "app/windows/win_text.h"

#include <windows.h>

namespace gc::windows {

std::wstring wide(std::string_view utf8) {
    if (utf8.empty()) return {};
    const int n = static_cast<int>(utf8.size());
    const int size = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), n, nullptr, 0);
    std::wstring out(static_cast<std::size_t>(size > 0 ? size : 0), L'\0');
    if (size > 0) MultiByteToWideChar(CP_UTF8, 0, utf8.data(), n, out.data(), size);
    return out;
}

std::string utf8(std::wstring_view text) {
    if (text.empty()) return {};
    const int n = static_cast<int>(text.size());
    const int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), n, nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<std::size_t>(size > 0 ? size : 0), '\0');
    if (size > 0) WideCharToMultiByte(CP_UTF8, 0, text.data(), n, out.data(), size, nullptr, nullptr);
    return out;
}

}  // namespace gc::windows
