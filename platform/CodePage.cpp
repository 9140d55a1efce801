// Code page 1250 <-> UTF-8 conversion and the letter case of code page 1250 texts.
#include "platform/CodePage.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <utility>

namespace platform {
namespace {

// Unicode of the bytes 0x80..0xFF. The five bytes the code page leaves free map to the C1
// controls of the same number, as Windows maps them, so every byte survives a round trip.
constexpr std::array<uint16_t, 128> kHighHalf = {
    0x20AC, 0x0081, 0x201A, 0x0083, 0x201E, 0x2026, 0x2020, 0x2021,
    0x0088, 0x2030, 0x0160, 0x2039, 0x015A, 0x0164, 0x017D, 0x0179,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x0098, 0x2122, 0x0161, 0x203A, 0x015B, 0x0165, 0x017E, 0x017A,
    0x00A0, 0x02C7, 0x02D8, 0x0141, 0x00A4, 0x0104, 0x00A6, 0x00A7,
    0x00A8, 0x00A9, 0x015E, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x017B,
    0x00B0, 0x00B1, 0x02DB, 0x0142, 0x00B4, 0x00B5, 0x00B6, 0x00B7,
    0x00B8, 0x0105, 0x015F, 0x00BB, 0x013D, 0x02DD, 0x013E, 0x017C,
    0x0154, 0x00C1, 0x00C2, 0x0102, 0x00C4, 0x0139, 0x0106, 0x00C7,
    0x010C, 0x00C9, 0x0118, 0x00CB, 0x011A, 0x00CD, 0x00CE, 0x010E,
    0x0110, 0x0143, 0x0147, 0x00D3, 0x00D4, 0x0150, 0x00D6, 0x00D7,
    0x0158, 0x016E, 0x00DA, 0x0170, 0x00DC, 0x00DD, 0x0162, 0x00DF,
    0x0155, 0x00E1, 0x00E2, 0x0103, 0x00E4, 0x013A, 0x0107, 0x00E7,
    0x010D, 0x00E9, 0x0119, 0x00EB, 0x011B, 0x00ED, 0x00EE, 0x010F,
    0x0111, 0x0144, 0x0148, 0x00F3, 0x00F4, 0x0151, 0x00F6, 0x00F7,
    0x0159, 0x016F, 0x00FA, 0x0171, 0x00FC, 0x00FD, 0x0163, 0x02D9,
};

using Reverse = std::array<std::pair<uint16_t, uint8_t>, 128>;

const Reverse& reverseTable() {
    static const Reverse table = [] {
        Reverse t{};
        for (size_t i = 0; i < 128; ++i)
            t[i] = {kHighHalf[i], static_cast<uint8_t>(0x80 + i)};
        std::sort(t.begin(), t.end());
        return t;
    }();
    return table;
}

char byteOf(uint32_t codePoint) {
    if (codePoint < 0x80)
        return static_cast<char>(codePoint);
    const Reverse& t = reverseTable();
    auto it = std::lower_bound(t.begin(), t.end(), std::pair<uint16_t, uint8_t>(codePoint, 0));
    if (codePoint <= 0xFFFF && it != t.end() && it->first == codePoint)
        return static_cast<char>(it->second);
    return '?';
}

void appendUtf8(std::string& out, uint32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// Decodes one UTF-8 sequence at text[i]; returns its length, or 0 when it is not valid
// (bad lead byte, missing continuation, overlong form, surrogate or beyond U+10FFFF).
size_t decodeUtf8(std::string_view text, size_t i, uint32_t& cp) {
    auto b = static_cast<unsigned char>(text[i]);
    size_t len;
    uint32_t min;
    if (b < 0x80) { cp = b; return 1; }
    if ((b & 0xE0) == 0xC0) { len = 2; cp = b & 0x1F; min = 0x80; }
    else if ((b & 0xF0) == 0xE0) { len = 3; cp = b & 0x0F; min = 0x800; }
    else if ((b & 0xF8) == 0xF0) { len = 4; cp = b & 0x07; min = 0x10000; }
    else return 0;
    if (i + len > text.size())
        return 0;
    for (size_t k = 1; k < len; ++k) {
        auto c = static_cast<unsigned char>(text[i + k]);
        if ((c & 0xC0) != 0x80)
            return 0;
        cp = (cp << 6) | (c & 0x3F);
    }
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return 0;
    return len;
}

// Upper-case partner of each byte (itself when it has none).
using CaseTable = std::array<unsigned char, 256>;

const CaseTable& upperTable() {
    static const CaseTable table = [] {
        CaseTable t{};
        for (int i = 0; i < 256; ++i)
            t[i] = static_cast<unsigned char>(i);
        for (int c = 'a'; c <= 'z'; ++c)
            t[c] = static_cast<unsigned char>(c - 32);
        // Š Ś Ť Ž Ź and their small forms lie 0x10 apart.
        for (int c : {0x9A, 0x9C, 0x9D, 0x9E, 0x9F})
            t[c] = static_cast<unsigned char>(c - 0x10);
        const std::pair<int, int> pairs[] = {{0xB3, 0xA3}, {0xB9, 0xA5}, {0xBA, 0xAA},
                                             {0xBF, 0xAF}, {0xBE, 0xBC}};
        for (auto [small, capital] : pairs)
            t[small] = static_cast<unsigned char>(capital);
        // 0xE0..0xFE are the small forms of 0xC0..0xDE, except ÷ (0xF7); ß and ˙ have none.
        for (int c = 0xE0; c <= 0xFE; ++c)
            if (c != 0xF7)
                t[c] = static_cast<unsigned char>(c - 0x20);
        return t;
    }();
    return table;
}

const CaseTable& lowerTable() {
    static const CaseTable table = [] {
        CaseTable t{};
        for (int i = 0; i < 256; ++i)
            t[i] = static_cast<unsigned char>(i);
        const CaseTable& up = upperTable();
        for (int i = 0; i < 256; ++i)
            if (up[i] != i)
                t[up[i]] = static_cast<unsigned char>(i);
        return t;
    }();
    return table;
}

} // namespace

// Most names are ASCII alone, and need no conversion.
bool isAscii(std::string_view text) {
    for (char ch : text)
        if (static_cast<unsigned char>(ch) >= 0x80)
            return false;
    return true;
}

std::string toUtf8(std::string_view cp1250) {
    if (isAscii(cp1250))
        return std::string(cp1250);
    std::string out;
    out.reserve(cp1250.size() + cp1250.size() / 4);
    for (char ch : cp1250) {
        auto b = static_cast<unsigned char>(ch);
        if (b < 0x80)
            out += ch;
        else
            appendUtf8(out, kHighHalf[b - 0x80]);
    }
    return out;
}

std::string fromUtf8(std::string_view utf8) {
    if (isAscii(utf8))
        return std::string(utf8);
    std::string out;
    out.reserve(utf8.size());
    for (size_t i = 0; i < utf8.size();) {
        uint32_t cp = 0;
        size_t len = decodeUtf8(utf8, i, cp);
        if (len == 0) {
            out += '?';  // one "?" per byte that belongs to no valid sequence
            ++i;
            continue;
        }
        out += byteOf(cp);
        i += len;
    }
    return out;
}

char upperChar(char c) { return static_cast<char>(upperTable()[static_cast<unsigned char>(c)]); }
char lowerChar(char c) { return static_cast<char>(lowerTable()[static_cast<unsigned char>(c)]); }

std::string upperCase(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        c = upperChar(c);
    return out;
}

std::string lowerCase(std::string_view text) {
    std::string out(text);
    const CaseTable& lower = lowerTable();
    for (char& c : out)
        c = static_cast<char>(lower[static_cast<unsigned char>(c)]);
    return out;
}

bool sameText(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    const CaseTable& up = upperTable();
    for (size_t i = 0; i < a.size(); ++i)
        if (up[static_cast<unsigned char>(a[i])] != up[static_cast<unsigned char>(b[i])])
            return false;
    return true;
}

} // namespace platform
