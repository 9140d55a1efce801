// Global atoms: a table of names shared by every process of one machine folder, which the
// viewer's hand-off uses to pass a descriptor path along with a window message.
#pragma once

#include <cstdint>
#include <string_view>

namespace platform {

// Longest name the table takes; a longer one gives no atom. A name ends at its first NUL.
constexpr size_t maxAtomName = 255;

// Adds a reference to `name` (code page 1250) and returns its atom, 0xC000-0xFFFF. Names are
// compared without regard to letter case; adding a name that is already there returns its
// atom and counts one more reference. 0 for an empty name, a name over 255 characters, a
// full table, or a table that cannot be reached.
uint16_t globalAddAtom(std::string_view name);

// Drops one reference; the atom disappears with the last one. Returns 0 when done and the
// atom itself when it is no atom of the table (the Windows convention).
uint16_t globalDeleteAtom(uint16_t atom);

// The atom of `name` without adding a reference, or 0.
uint16_t globalFindAtom(std::string_view name);

// Copies the atom's name into `buffer`: at most size - 1 characters and a terminating zero.
// Returns the number of characters copied; 0 for an unknown atom or a size below 1 (the
// buffer then holds an empty string when size is at least 1).
unsigned globalGetAtomName(uint16_t atom, char* buffer, int size);

} // namespace platform
