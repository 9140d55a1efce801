// A walk over the directory records of an ISO 9660 image: volume descriptors from sector 16,
// each tree from its root record, System Use entries (Rock Ridge NM, continued through CE).
#include "RecordNames.h"

#include <cstdio>
#include <deque>
#include <set>
#include <utility>
#include <vector>

namespace orvcd {

namespace {

constexpr uint64_t kSector = 2048;

uint32_t le32(const unsigned char* p) {
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

bool isJoliet(const unsigned char* descriptor) {
    // The escape sequence of UCS-2 levels 1 to 3: %/@, %/C, %/E.
    const unsigned char* escape = descriptor + 88;
    return escape[0] == '%' && escape[1] == '/' && (escape[2] == '@' || escape[2] == 'C' || escape[2] == 'E');
}

std::string badName(std::string_view name, bool joliet) {
    std::string shown;
    if (joliet) {
        for (size_t i = 0; i + 1 < name.size(); i += 2) {
            const unsigned unit = (static_cast<unsigned char>(name[i]) << 8) | static_cast<unsigned char>(name[i + 1]);
            shown += unit < 0x80 ? static_cast<char>(unit) : '?';
        }
    } else {
        shown = name;
    }
    return "the image holds a name with \"/\" or a NUL in it: " + printableName(shown);
}

// Whether the name holds "/" or a NUL: as bytes, or as UTF-16BE units in a Joliet tree.
bool holdsSlash(std::string_view name, bool joliet) {
    if (!joliet)
        return name.find_first_of(std::string_view("/\0", 2)) != std::string_view::npos;
    for (size_t i = 0; i + 1 < name.size(); i += 2)
        if (name[i] == 0 && (name[i + 1] == '/' || name[i + 1] == 0))
            return true;
    return false;
}

class Walk {
public:
    Walk(const ImageRead& read, uint64_t size) : read_(read), size_(size) {}

    std::string tree(uint32_t extent, uint32_t length, bool joliet) {
        std::deque<std::pair<uint32_t, uint32_t>> folders = {{extent, length}};
        while (!folders.empty()) {
            auto [at, bytes] = folders.front();
            folders.pop_front();
            if (!seen_.insert({at, joliet}).second)
                continue;
            std::vector<unsigned char> data;
            if (!load(at * kSector, bytes, data))
                return "the image's folders claim more than the image holds";
            if (std::string e = records(data, joliet, folders); !e.empty())
                return e;
        }
        return {};
    }

private:
    // Reads a folder's extent, as far as the image reaches; false past the budget.
    bool load(uint64_t offset, uint64_t bytes, std::vector<unsigned char>& data) {
        if (offset >= size_)
            return true;
        bytes = std::min(bytes, size_ - offset);
        // Honest folders are read once per tree; overlapping ones could make this quadratic.
        read_total_ += bytes;
        if (read_total_ > 4 * size_ + kSector)
            return false;
        data.resize(bytes);
        if (!read_(offset, data.data(), data.size()))
            data.clear();  // cut short: the reader refuses the image itself
        return true;
    }

    std::string records(const std::vector<unsigned char>& data, bool joliet,
                        std::deque<std::pair<uint32_t, uint32_t>>& folders) {
        size_t at = 0;
        while (at < data.size()) {
            const unsigned length = data[at];
            if (length == 0) {  // the rest of this sector is padding
                at = (at / kSector + 1) * kSector;
                continue;
            }
            if (length < 34 || at + length > data.size())
                return {};  // a broken record: the reader refuses the image itself
            const unsigned char* r = data.data() + at;
            const unsigned nameLength = r[32];
            if (33 + nameLength > length)
                return {};
            std::string_view name(reinterpret_cast<const char*>(r + 33), nameLength);
            const bool dotOrDotDot = nameLength == 1 && (r[33] == 0 || r[33] == 1);
            if (!dotOrDotDot) {
                if (holdsSlash(name, joliet))
                    return badName(name, joliet);
                size_t use = 33 + nameLength + (nameLength % 2 == 0 ? 1 : 0);
                if (!joliet && use < length)
                    if (std::string e = systemUse(r + use, length - use, 0); !e.empty())
                        return e;
                if (r[25] & 2)
                    folders.push_back({le32(r + 2), le32(r + 10)});
            }
            at += length;
        }
        return {};
    }

    // Rock Ridge NM entries of a System Use area and of its continuation areas (CE).
    std::string systemUse(const unsigned char* p, size_t size, int depth) {
        size_t at = 0;
        while (at + 4 <= size) {
            const unsigned length = p[at + 2];
            if (length < 4 || at + length > size)
                return {};
            const unsigned char* e = p + at;
            if (e[0] == 'N' && e[1] == 'M' && length > 5) {
                std::string_view part(reinterpret_cast<const char*>(e + 5), length - 5);
                if (holdsSlash(part, false))
                    return badName(part, false);
            } else if (e[0] == 'C' && e[1] == 'E' && length >= 28 && depth < 16) {
                const uint64_t offset = static_cast<uint64_t>(le32(e + 4)) * kSector + le32(e + 12);
                std::vector<unsigned char> more;
                if (!load(offset, le32(e + 20), more))
                    return "the image's folders claim more than the image holds";
                if (std::string err = systemUse(more.data(), more.size(), depth + 1); !err.empty())
                    return err;
            } else if (e[0] == 'S' && e[1] == 'T') {
                return {};
            }
            at += length;
        }
        return {};
    }

    const ImageRead& read_;
    uint64_t size_;
    uint64_t read_total_ = 0;
    std::set<std::pair<uint32_t, bool>> seen_;
};

} // namespace

std::string checkRecordNames(const ImageRead& read, uint64_t imageSize) {
    Walk walk(read, imageSize);
    // Volume descriptors follow the 16 sectors of the system area, up to the terminator.
    for (uint64_t sector = 16; sector < 16 + 64 && (sector + 1) * kSector <= imageSize; ++sector) {
        unsigned char d[kSector];
        if (!read(sector * kSector, d, sizeof d))
            break;
        if (std::string_view(reinterpret_cast<const char*>(d + 1), 5) != "CD001" || d[0] == 255)
            break;
        if (d[0] != 1 && d[0] != 2)
            continue;
        const unsigned char* root = d + 156;
        if (std::string e = walk.tree(le32(root + 2), le32(root + 10), d[0] == 2 && isJoliet(d)); !e.empty())
            return e;
    }
    return {};
}

std::string printableName(std::string_view name) {
    std::string out;
    char escape[8];
    for (size_t i = 0; i < name.size();) {
        const unsigned char c = static_cast<unsigned char>(name[i]);
        // The length of a well-formed UTF-8 sequence starting here, or 0.
        size_t length = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        for (size_t k = 1; k < length; ++k)
            if (i + k >= name.size() || (static_cast<unsigned char>(name[i + k]) & 0xC0) != 0x80)
                length = 0;
        const bool c1 = length == 2 && c == 0xC2 && static_cast<unsigned char>(name[i + 1]) < 0xA0;
        if (length == 0 || c1 || c < 0x20 || c == 0x7F || c == '\\') {
            const size_t bytes = c1 ? 2 : 1;
            for (size_t k = 0; k < bytes; ++k) {
                std::snprintf(escape, sizeof escape, "\\x%02X", static_cast<unsigned char>(name[i + k]));
                out += escape;
            }
            i += bytes;
            continue;
        }
        out.append(name, i, length);
        i += length;
    }
    return out;
}

} // namespace orvcd
