// Global atoms on Windows: the system's own global atom table.
#include "platform/Atoms.h"

#include <windows.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "Wide.h"

namespace platform {

uint16_t globalAddAtom(std::string_view name) {
    if (name.empty() || name.size() > maxAtomName)
        return 0;
    return ::GlobalAddAtomW(win32::wide(name).c_str());
}

uint16_t globalDeleteAtom(uint16_t atom) { return ::GlobalDeleteAtom(atom); }

uint16_t globalFindAtom(std::string_view name) {
    if (name.empty() || name.size() > maxAtomName)
        return 0;
    return ::GlobalFindAtomW(win32::wide(name).c_str());
}

unsigned globalGetAtomName(uint16_t atom, char* buffer, int size) {
    if (size < 1)
        return 0;
    buffer[0] = '\0';
    // Read whole, then clipped: implementations differ on a buffer too small for the name
    // (some give nothing), and the hand-off reads names with a buffer of its own size.
    wchar_t wideName[maxAtomName + 1];
    UINT wideLength = ::GlobalGetAtomNameW(atom, wideName, maxAtomName + 1);
    if (wideLength == 0)
        return 0;
    const std::string name = win32::narrow(std::wstring_view(wideName, wideLength));
    UINT length = std::min<UINT>(static_cast<UINT>(name.size()), static_cast<UINT>(size - 1));
    std::memcpy(buffer, name.data(), length);
    buffer[length] = '\0';
    return length;
}

} // namespace platform
