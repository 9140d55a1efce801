// Global atoms on Windows: the system's own global atom table.
#include "platform/Atoms.h"

#include <windows.h>

#include <algorithm>
#include <cstring>
#include <string>

namespace platform {

uint16_t globalAddAtom(std::string_view name) {
    if (name.empty() || name.size() > maxAtomName)
        return 0;
    return ::GlobalAddAtomA(std::string(name).c_str());
}

uint16_t globalDeleteAtom(uint16_t atom) { return ::GlobalDeleteAtom(atom); }

uint16_t globalFindAtom(std::string_view name) {
    if (name.empty() || name.size() > maxAtomName)
        return 0;
    return ::GlobalFindAtomA(std::string(name).c_str());
}

unsigned globalGetAtomName(uint16_t atom, char* buffer, int size) {
    if (size < 1)
        return 0;
    buffer[0] = '\0';
    // Read whole, then clipped: implementations differ on a buffer too small for the name
    // (some give nothing), and the hand-off reads names with a buffer of its own size.
    char name[maxAtomName + 1];
    UINT length = ::GlobalGetAtomNameA(atom, name, sizeof name);
    if (length == 0)
        return 0;
    length = std::min<UINT>(length, static_cast<UINT>(size - 1));
    std::memcpy(buffer, name, length);
    buffer[length] = '\0';
    return length;
}

} // namespace platform
