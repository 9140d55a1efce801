// ISO 9660 images written byte for byte, so a test can give a record any name, extent and
// size: a primary volume with one sector per folder, its files' data after the folders.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace testsupport {

class IsoImage {
public:
    static constexpr int kRoot = 0;
    static constexpr uint32_t kSector = 2048;

    // A folder named `name` (the record's exact bytes) in `parent`; its number.
    int folder(int parent, const std::string& name) {
        entries_.push_back({parent, name, true, {}, -1, 0, 0});
        return static_cast<int>(entries_.size());
    }
    // A file with its own data.
    int file(int parent, const std::string& name, const std::string& data) {
        entries_.push_back({parent, name, false, data, -1, 0, 0});
        return static_cast<int>(entries_.size());
    }
    // A file whose record points into the data of file `other`, `skip` sectors in, and
    // claims `size` bytes, whatever the image holds there.
    void fileAt(int parent, const std::string& name, int other, uint32_t skip, uint32_t size) {
        entries_.push_back({parent, name, false, {}, other, skip, size});
    }

    // The volume size the primary volume descriptor claims, in sectors, whatever it holds.
    void claimSectors(uint32_t sectors) { claimed_ = sectors; }

    std::vector<unsigned char> bytes() const {
        // Sectors: 16 system area, 16 primary volume, 17 terminator, 18 path table, then one
        // per folder (the root first), then each file's data.
        std::vector<uint32_t> extent(entries_.size() + 1), size(entries_.size() + 1);
        uint32_t next = 19;
        for (size_t f = 0; f <= entries_.size(); ++f) {
            if (f > 0 && !entries_[f - 1].folder)
                continue;
            extent[f] = next;
            size[f] = sectorsOf(static_cast<int>(f)) * kSector;
            next += size[f] / kSector;
        }
        for (size_t i = 0; i < entries_.size(); ++i) {
            const Entry& e = entries_[i];
            if (e.folder || e.other >= 0)
                continue;
            extent[i + 1] = next;
            size[i + 1] = static_cast<uint32_t>(e.data.size());
            next += static_cast<uint32_t>((e.data.size() + kSector - 1) / kSector);
        }
        for (size_t i = 0; i < entries_.size(); ++i)
            if (entries_[i].other >= 0) {
                extent[i + 1] = extent[entries_[i].other] + entries_[i].skip;
                size[i + 1] = entries_[i].size;
            }
        // A reader looks at the first 24 sectors before it takes an image for ISO 9660.
        next = std::max<uint32_t>(next, 32);
        std::vector<unsigned char> image(static_cast<size_t>(next) * kSector);
        unsigned char* pvd = &image[16 * kSector];
        pvd[0] = 1;
        std::copy_n("CD001", 5, pvd + 1);
        pvd[6] = 1;
        both32(pvd + 80, claimed_ ? claimed_ : next);
        both16(pvd + 120, 1);
        both16(pvd + 124, 1);
        both16(pvd + 128, kSector);
        both32(pvd + 132, 10);
        le32(pvd + 140, 18);
        record(pvd + 156, extent[0], size[0], true, std::string(1, '\0'));
        pvd[881] = 1;
        unsigned char* end = &image[17 * kSector];
        end[0] = 255;
        std::copy_n("CD001", 5, end + 1);
        end[6] = 1;
        unsigned char* table = &image[18 * kSector];
        table[0] = 1;
        le32(table + 2, extent[0]);
        table[6] = 1;
        for (size_t f = 0; f <= entries_.size(); ++f) {
            if (f > 0 && !entries_[f - 1].folder)
                continue;
            unsigned char* start = &image[static_cast<size_t>(extent[f]) * kSector];
            size_t at = 0;
            const int parent = f == 0 ? 0 : entries_[f - 1].parent;
            const auto put = [&](uint32_t where, uint32_t bytes, bool folder, const std::string& name) {
                if (at % kSector + recordLength(name) > kSector)
                    at = (at / kSector + 1) * kSector;  // a record never crosses a sector
                at += record(start + at, where, bytes, folder, name);
            };
            put(extent[f], size[f], true, std::string(1, '\0'));
            put(extent[parent], size[parent], true, std::string(1, '\1'));
            for (size_t i = 0; i < entries_.size(); ++i)
                if (entries_[i].parent == static_cast<int>(f))
                    put(extent[i + 1], size[i + 1], entries_[i].folder, entries_[i].name);
        }
        for (size_t i = 0; i < entries_.size(); ++i)
            if (!entries_[i].folder && entries_[i].other < 0)
                std::copy(entries_[i].data.begin(), entries_[i].data.end(),
                          image.begin() + static_cast<long>(extent[i + 1]) * kSector);
        return image;
    }

private:
    struct Entry {
        int parent;
        std::string name;
        bool folder;
        std::string data;
        int other;
        uint32_t skip, size;
    };

    static size_t recordLength(const std::string& name) { return 33 + name.size() + (name.size() % 2 == 0 ? 1 : 0); }
    // The sectors of folder f's records.
    uint32_t sectorsOf(int f) const {
        size_t at = 2 * 34;
        for (const Entry& e : entries_)
            if (e.parent == f) {
                if (at % kSector + recordLength(e.name) > kSector)
                    at = (at / kSector + 1) * kSector;
                at += recordLength(e.name);
            }
        return static_cast<uint32_t>((at + kSector - 1) / kSector);
    }
    static void le32(unsigned char* p, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            p[i] = static_cast<unsigned char>(v >> (8 * i));
    }
    static void both32(unsigned char* p, uint32_t v) {
        le32(p, v);
        for (int i = 0; i < 4; ++i)
            p[4 + i] = static_cast<unsigned char>(v >> (8 * (3 - i)));
    }
    static void both16(unsigned char* p, uint32_t v) {
        p[0] = static_cast<unsigned char>(v);
        p[1] = static_cast<unsigned char>(v >> 8);
        p[2] = static_cast<unsigned char>(v >> 8);
        p[3] = static_cast<unsigned char>(v);
    }
    // Writes one directory record; its length.
    static size_t record(unsigned char* p, uint32_t extent, uint32_t size, bool folder, const std::string& name) {
        const size_t length = recordLength(name);
        p[0] = static_cast<unsigned char>(length);
        both32(p + 2, extent);
        both32(p + 10, size);
        p[18] = 100;  // 2000
        p[19] = 1;
        p[20] = 1;
        p[25] = folder ? 2 : 0;
        both16(p + 28, 1);
        p[32] = static_cast<unsigned char>(name.size());
        std::copy(name.begin(), name.end(), p + 33);
        return length;
    }

    std::vector<Entry> entries_;
    uint32_t claimed_ = 0;
};

} // namespace testsupport
