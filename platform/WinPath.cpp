// Windows path rules: extension, name and folder parts, drive letters, command-line splitting.
#include "platform/WinPath.h"

#include "platform/CodePage.h"

namespace platform::winpath {
namespace {

// Position of the last "\" or ":", or npos.
size_t lastDelimiter(std::string_view path) { return path.find_last_of("\\:"); }

bool isBlank(char c) { return c == ' ' || c == '\t'; }

} // namespace

std::string extractFileExt(std::string_view path) {
    size_t dot = path.rfind('.');
    if (dot == std::string_view::npos)
        return {};
    size_t delim = lastDelimiter(path);
    if (delim != std::string_view::npos && delim > dot)
        return {};
    return std::string(path.substr(dot));
}

bool hasFileExtension(std::string_view path) { return !extractFileExt(path).empty(); }

std::string extractFileName(std::string_view path) {
    size_t delim = lastDelimiter(path);
    return std::string(delim == std::string_view::npos ? path : path.substr(delim + 1));
}

std::string extractFilePath(std::string_view path) {
    size_t delim = lastDelimiter(path);
    return delim == std::string_view::npos ? std::string() : std::string(path.substr(0, delim + 1));
}

std::string includeTrailingBackslash(std::string_view path) {
    std::string out(path);
    if (out.empty() || out.back() != '\\')
        out += '\\';
    return out;
}

std::string excludeTrailingBackslash(std::string_view path) {
    std::string out(path);
    if (!out.empty() && out.back() == '\\')
        out.pop_back();
    return out;
}

char driveOf(std::string_view path) {
    if (path.size() < 2 || path[1] != ':')
        return 0;
    char c = path[0];
    if (c >= 'A' && c <= 'Z')
        return static_cast<char>(c - 'A' + 'a');
    if (c >= 'a' && c <= 'z')
        return c;
    return 0;
}

std::string normaliseRoot(std::string_view root) {
    std::string out = includeTrailingBackslash(root);
    if (out.front() != '\\')
        out.insert(out.begin(), '\\');
    return out;
}

bool liesInside(std::string_view path, std::string_view folder) {
    const std::string inside = upperCase(includeTrailingBackslash(path));
    const std::string outer = upperCase(includeTrailingBackslash(folder));
    return inside.starts_with(outer);
}

std::string virtualStorePath(std::string_view path, std::string_view windowsDirectory,
                             std::string_view localAppData) {
    if (localAppData.empty() || !driveOf(path) || path.size() < 3 || path[2] != '\\' ||
        !liesInside(path, windowsDirectory))
        return "";
    return excludeTrailingBackslash(localAppData) + "\\VirtualStore" + std::string(path.substr(2));
}

// The rules of the usual Windows start-up code: blanks outside quotes separate arguments;
// a quote toggles quoting; 2n backslashes before a quote give n backslashes and the quote
// toggles, 2n+1 give n backslashes and a literal quote; other backslashes stand as they are.
std::vector<std::string> splitCommandLine(std::string_view text) {
    std::vector<std::string> args;
    std::string current;
    bool inArgument = false;
    bool quoted = false;
    size_t i = 0;
    while (i < text.size()) {
        char c = text[i];
        if (isBlank(c) && !quoted) {
            if (inArgument)
                args.push_back(std::move(current));
            current.clear();
            inArgument = false;
            ++i;
            continue;
        }
        inArgument = true;
        if (c == '\\') {
            size_t run = 0;
            while (i < text.size() && text[i] == '\\') {
                ++run;
                ++i;
            }
            if (i < text.size() && text[i] == '"') {
                current.append(run / 2, '\\');
                if (run % 2 == 1) {
                    current += '"';
                    ++i;
                }
            } else {
                current.append(run, '\\');
            }
        } else if (c == '"') {
            quoted = !quoted;
            ++i;
        } else {
            current += c;
            ++i;
        }
    }
    if (inArgument)
        args.push_back(std::move(current));
    return args;
}

} // namespace platform::winpath
