// Texts at the Windows boundary. The programs' texts are code page 1250 whatever the machine's
// ANSI code page is, so everything that carries a name or a text goes to the system as UTF-16
// through the wide calls, converted here by the layer's own code page table.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>

#include "platform/CodePage.h"

namespace platform::win32 {

inline std::wstring wideOfUtf8(std::string_view utf8) {
    if (utf8.empty())
        return {};
    int n = ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), int(utf8.size()), nullptr, 0);
    std::wstring text(size_t(n > 0 ? n : 0), L'\0');
    if (n > 0)
        ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), int(utf8.size()), text.data(), n);
    return text;
}

inline std::string utf8Of(std::wstring_view utf16) {
    if (utf16.empty())
        return {};
    int n = ::WideCharToMultiByte(CP_UTF8, 0, utf16.data(), int(utf16.size()), nullptr, 0, nullptr, nullptr);
    std::string text(size_t(n > 0 ? n : 0), '\0');
    if (n > 0)
        ::WideCharToMultiByte(CP_UTF8, 0, utf16.data(), int(utf16.size()), text.data(), n, nullptr, nullptr);
    return text;
}

// UTF-16 of a code page 1250 text.
inline std::wstring wide(std::string_view cp1250) {
    if (isAscii(cp1250))
        return std::wstring(cp1250.begin(), cp1250.end());
    return wideOfUtf8(toUtf8(cp1250));
}

// Code page 1250 text of a UTF-16 text; a character the code page lacks becomes "?".
inline std::string narrow(std::wstring_view utf16) { return fromUtf8(utf8Of(utf16)); }

} // namespace platform::win32
