// The freedesktop.org texts for declaring a file type; the rules are those of desktop
// entry files (quoting of Exec, string escapes) and shared-mime-info's package format.
#include "XdgText.h"

#include <optional>

#include "platform/IniText.h"

namespace platform::posix {

namespace {

// Characters that make an Exec argument need its double quotes.
constexpr std::string_view kReserved = " \t\n\"'\\><~|&;$*?#()`";

std::string xmlEscaped(std::string_view text) {
    std::string out;
    for (char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        default: out += c;
        }
    }
    return out;
}

} // namespace

std::string desktopExecArgument(std::string_view argument) {
    const bool quoted = argument.empty() || argument.find_first_of(kReserved) != std::string_view::npos;
    std::string out = quoted ? "\"" : "";
    for (char c : argument) {
        if (c == '%')
            out += "%%";
        else if (quoted && (c == '"' || c == '`' || c == '$' || c == '\\'))
            out += std::string("\\") + c;
        else
            out += c;
    }
    if (quoted)
        out += '"';
    return out;
}

std::string desktopValue(std::string_view text) {
    std::string out;
    for (char c : text) {
        switch (c) {
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default: out += c;
        }
    }
    return out;
}

std::string desktopEntryText(std::string_view name, std::string_view program, std::string_view mimeType,
                             std::string_view icon) {
    std::string text = "[Desktop Entry]\n"
                       "Type=Application\n";
    text += "Name=" + desktopValue(name) + "\n";
    text += "Exec=" + desktopValue(desktopExecArgument(program) + " %f") + "\n";
    if (!icon.empty())
        text += "Icon=" + desktopValue(icon) + "\n";
    text += "MimeType=" + desktopValue(mimeType) + ";\n";
    // A handler of files, not a program to pick from a menu. The window class lets a taskbar
    // tie the viewer's window to this entry; the viewer ends the startup notification the
    // desktop begins for it, so the launch shows until the window is there, and the window
    // manager can tell the start's own click from a later one.
    text += "NoDisplay=true\n"
            "Terminal=false\n"
            "StartupNotify=true\n"
            "StartupWMClass=Orvana\n";
    return text;
}

std::string mimePackageText(std::string_view mimeType, std::string_view description,
                            const std::vector<std::string>& globs, std::string_view icon) {
    std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                       "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n";
    text += "  <mime-type type=\"" + xmlEscaped(mimeType) + "\">\n";
    text += "    <comment>" + xmlEscaped(description) + "</comment>\n";
    if (!icon.empty())
        text += "    <icon name=\"" + xmlEscaped(icon) + "\"/>\n";
    // Descriptors are INI text: an editor may open them too.
    text += "    <sub-class-of type=\"text/plain\"/>\n";
    for (const std::string& glob : globs)
        text += "    <glob pattern=\"" + xmlEscaped(glob) + "\"/>\n";
    text += "  </mime-type>\n"
            "</mime-info>\n";
    return text;
}

std::string withDefaultApplication(std::string_view mimeappsText, std::string_view mimeType,
                                   std::string_view entryFile, const std::vector<std::string>& formerTypes) {
    // IniText keeps every line it does not change byte for byte and adds lines with the
    // file's own line ends; a new file gets Linux ones.
    IniText ini(mimeappsText.empty() ? std::string_view("[Default Applications]\n") : mimeappsText);
    const std::string handler = std::string(entryFile) + ";";
    (void)ini.setValue("Default Applications", mimeType, handler);
    for (const std::string& former : formerTypes) {
        std::optional<std::string> value = ini.value("Default Applications", former);
        if (value && (*value == handler || *value == entryFile))
            ini.removeKey("Default Applications", former);
    }
    return ini.text();
}

} // namespace platform::posix
