// Global atoms on Linux: one table file per machine folder in its runtime folder.
#include "platform/Atoms.h"

#include <algorithm>
#include <cstring>

#include "platform/posix/AtomTable.h"

namespace platform {

namespace {
posix::AtomTable& table() {
    static posix::AtomTable atoms("atoms");
    return atoms;
}
} // namespace

namespace {
// An atom name is a C string on Windows: it ends at its first NUL.
std::string_view upToNul(std::string_view name) { return name.substr(0, name.find('\0')); }
} // namespace

uint16_t globalAddAtom(std::string_view name) {
    return table().add(upToNul(name), true);
}

uint16_t globalDeleteAtom(uint16_t atom) {
    return table().release(atom) ? 0 : atom;
}

uint16_t globalFindAtom(std::string_view name) {
    return table().find(upToNul(name));
}

unsigned globalGetAtomName(uint16_t atom, char* buffer, int size) {
    if (!buffer || size < 1)
        return 0;
    buffer[0] = '\0';
    auto name = table().name(atom);
    if (!name)
        return 0;
    // The table file is shared with other processes: a NUL in it ends the name here too, so
    // that the count returned is the length of the string in the buffer.
    size_t length = std::min(upToNul(*name).size(), static_cast<size_t>(size) - 1);
    std::memcpy(buffer, name->data(), length);
    buffer[length] = '\0';
    return static_cast<unsigned>(length);
}

} // namespace platform
