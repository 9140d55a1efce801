// A table of names and 16-bit numbers kept in a file of the runtime folder, shared by the
// processes of one machine folder: the global atoms and the registered message names.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform::posix {

class AtomTable {
public:
    // `fileName` within the runtime folder, e.g. "atoms".
    explicit AtomTable(std::string fileName) : fileName_(std::move(fileName)) {}

    // The number of the name, added when missing. A counted add counts one more reference
    // to an existing name; an uncounted one leaves the table as it is. 0 on failure.
    uint16_t add(std::string_view name, bool counted);
    uint16_t find(std::string_view name) const;
    std::optional<std::string> name(uint16_t atom) const;
    // One reference less; the entry goes with the last. False for an unknown number.
    bool release(uint16_t atom);

    static constexpr uint16_t first = 0xC000;

private:
    struct Entry {
        uint16_t atom = 0;
        uint32_t count = 0;
        std::string name;
    };
    using Entries = std::vector<Entry>;

    std::optional<std::string> path() const;
    static Entries load(const std::string& path);
    static bool save(const std::string& path, const Entries& entries);
    static Entry* lookup(Entries& entries, std::string_view name);

    std::string fileName_;
};

} // namespace platform::posix
