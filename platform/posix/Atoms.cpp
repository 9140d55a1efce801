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

uint16_t globalAddAtom(std::string_view name) {
    return table().add(name, true);
}

uint16_t globalDeleteAtom(uint16_t atom) {
    return table().release(atom) ? 0 : atom;
}

uint16_t globalFindAtom(std::string_view name) {
    return table().find(name);
}

unsigned globalGetAtomName(uint16_t atom, char* buffer, int size) {
    if (!buffer || size < 1)
        return 0;
    buffer[0] = '\0';
    auto name = table().name(atom);
    if (!name)
        return 0;
    size_t length = std::min(name->size(), static_cast<size_t>(size) - 1);
    std::memcpy(buffer, name->data(), length);
    buffer[length] = '\0';
    return static_cast<unsigned>(length);
}

} // namespace platform
