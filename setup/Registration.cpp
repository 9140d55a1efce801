// Browser registration of the descriptor type: two INI blocks for the 16-bit browsers, two
// registry blocks for the 32-bit ones, run in this order.
#include "setup/Registration.h"

#include <cstdio>
#include <map>
#include <optional>

#include "platform/CodePage.h"
#include "platform/Exceptions.h"
#include "platform/Files.h"
#include "platform/MessageBox.h"
#include "platform/Profile.h"
#include "platform/Registry.h"

using platform::RegistryError;
using platform::RegistryKey;
using platform::RegistryRoot;

namespace {

const std::string MimeType = "text/x-orvana";
// Last index the INI scan reads, and the registry scan's bound (TYPE999 itself is not read).
constexpr int IniScanLast = 1000;
constexpr int RegistryScanBound = 999;
// Buffer of the INI reads of this unit, as the class library's INI object uses.
constexpr size_t IniBuffer = 2048;

const std::string NetscapeKey = "SOFTWARE\\Netscape\\Netscape Navigator";

std::string TypeKey(int n) { return "TYPE" + std::to_string(n); }

void WriteIni(const std::string& file, const std::string& section, const std::string& key,
              const std::string& value) {
    if (platform::writePrivateProfileString(section, key, value, file))
        throw EIniFileException("Unable to write to " + file);
}

// A list full up to the scan's bound ends the scan on an entry that is taken; that entry
// belongs to another type and must not be lost, so the type is left out and the user told.
void ReportFullList(const std::string& where) {
    // Standard error is the UTF-8 edge: only the path needs converting.
    std::string line = platform::toUtf8(where) + ": seznam typů je plný, typ " + MimeType +
                       " nebyl přidán.\n";
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
}

// Index at which the type is to be added to the INI list, or nothing when the list holds it
// (or is full). The scan ends at the first TYPEn that is missing or holds "Error"; a match
// does not end it.
std::optional<int> IniTypeSlot(const std::string& file) {
    bool found = false;
    bool full = false;
    int n = -1;
    std::string v;
    while (v != "Error") {
        ++n;
        v = platform::getPrivateProfileString("Viewers", TypeKey(n), "Error", IniBuffer, file);
        if (v == MimeType)
            found = true;
        if (n >= IniScanLast) {
            full = v != "Error";
            v = "Error";
        }
    }
    if (found)
        return std::nullopt;
    if (full) {
        ReportFullList(file + " [Viewers]");
        return std::nullopt;
    }
    return n;
}

// The viewer entry and the type list entry of an INI file's Viewers section.
void AddIniViewer(const std::string& file, const std::string& viewer) {
    WriteIni(file, "Viewers", MimeType, viewer);
    if (std::optional<int> n = IniTypeSlot(file))
        WriteIni(file, "Viewers", TypeKey(*n), MimeType);
}

// Block 1: the 16-bit Internet Explorer.
void RegisterExplorerIni(const std::string& windowsDir, const std::string& prefix) {
    const std::string file = windowsDir + "iexplore.ini";
    if (!platform::fileExists(file))
        return;
    AddIniViewer(file, prefix + "data\\orv16.exe %s");
    WriteIni(file, "Suffixes", MimeType, ".kdx");
    WriteIni(file, "Encodings", MimeType, "8bit");
    WriteIni(file, "MIME Descriptions", MimeType, "TavoCD extend file");
    WriteIni(file, "SDI_Viewers", MimeType, "");
}

// Block 2: the 16-bit Netscape, whose INI file win.ini names.
void RegisterNetscapeIni(const std::string& windowsDir, const std::string& prefix) {
    const std::string file =
        platform::getPrivateProfileString("Netscape", "ini", "Error", IniBuffer, windowsDir + "win.ini");
    if (file == "Error" || !platform::fileExists(file))
        return;
    AddIniViewer(file, prefix + "data\\orv16.exe");
    WriteIni(file, "Suffixes", MimeType, "kdx");
}

// Registry failures of rights and the like go unreported; a store that cannot be parsed is
// another matter: nothing can be registered there, and the user must learn of it.
void ThrowIfUnparsable(const std::error_code& error) {
    if (error == RegistryError::Unparsable)
        throw ERegistryException(error.message());
}

bool KeyExists(RegistryRoot root, const std::string& path) {
    auto key = RegistryKey::open(root, path);
    if (!key)
        ThrowIfUnparsable(key.error());
    return key.ok();
}

// Creates or opens a key and sets one string value; a key that cannot be made gets nothing.
// Whether the value was written.
bool SetString(RegistryRoot root, const std::string& path, const std::string& name, const std::string& value) {
    auto key = RegistryKey::create(root, path);
    if (!key) {
        ThrowIfUnparsable(key.error());
        return false;
    }
    std::error_code error = key->setString(name, value);
    ThrowIfUnparsable(error);
    return !error;
}

// The descriptor class below `classes` (a root's "Classes" key); whether every part of it was
// written.
bool WriteDescriptorClass(RegistryRoot root, const std::string& classes, const std::string& openCommand) {
    bool written = SetString(root, classes + "\\.kdx", "", "kdxfile");
    auto kdxfile = RegistryKey::create(root, classes + "\\kdxfile");
    if (kdxfile) {
        std::error_code error = kdxfile->setString("", "TavoCD extend file");
        ThrowIfUnparsable(error);
        written = written && !error;
        // 0x00010000 little-endian: opening a file of this type counts as safe.
        error = kdxfile->setBinary("EditFlags", {0x00, 0x00, 0x01, 0x00});
        ThrowIfUnparsable(error);
        written = written && !error;
    } else {
        ThrowIfUnparsable(kdxfile.error());
        written = false;
    }
    return SetString(root, classes + "\\kdxfile\\Shell\\open\\command", "", openCommand) && written;
}

// Block 3: the 32-bit Internet Explorer and the Windows shell. The test looks under
// HKEY_CURRENT_USER although the entries go to HKEY_LOCAL_MACHINE. A standard user of today's
// Windows may not write the machine's classes: then the same class goes to the user's own,
// which the shell and the browsers read as well.
void RegisterExplorerRegistry(const std::string& openCommand) {
    if (!KeyExists(RegistryRoot::CurrentUser, "SOFTWARE\\Microsoft\\Internet Explorer"))
        return;
    if (!WriteDescriptorClass(RegistryRoot::LocalMachine, "SOFTWARE\\Classes", openCommand))
        WriteDescriptorClass(RegistryRoot::CurrentUser, "Software\\Classes", openCommand);
}

// The text of a string value as the registry reads it: up to its terminating zero, "" for a
// value without data of any type. A value of another type with data cannot be read as a string.
std::string StringOf(const platform::RegistryValue& value) {
    if (value.data.empty())
        return {};
    if (value.type != platform::regString && value.type != platform::regExpandString)
        throw ERegistryException("TYPE value " + value.name + " is no string");
    return value.data.substr(0, value.data.find('\0'));
}

// The registry TYPE scan on Netscape Navigator's Viewers key. The key is read once: each
// read of a single value would parse the whole store again, which a long list makes slow.
void AddRegistryType(RegistryKey& viewers) {
    auto values = viewers.values();
    if (!values)
        throw ERegistryException(values.error().message());
    std::map<std::string, const platform::RegistryValue*> byName;
    for (const platform::RegistryValue& v : *values)
        byName.emplace(platform::upperCase(v.name), &v);
    auto find = [&](int n) {
        auto it = byName.find(TypeKey(n));
        return it == byName.end() ? nullptr : it->second;
    };
    bool found = false;
    int n = 0;
    while (find(n) && n < RegistryScanBound) {
        if (StringOf(*find(n)) == MimeType)
            found = true;
        ++n;
    }
    if (found)
        return;
    if (find(n)) {
        ReportFullList("HKEY_CURRENT_USER\\" + viewers.path());
        return;
    }
    ThrowIfUnparsable(viewers.setString(TypeKey(n), MimeType));
}

// Block 4: the 32-bit Netscape Navigator.
void RegisterNetscapeRegistry(const std::string& prefix) {
    const RegistryRoot hkcu = RegistryRoot::CurrentUser;
    if (!KeyExists(hkcu, NetscapeKey))
        return;
    const std::string viewer32 = prefix + "data\\orv32.exe";
    SetString(hkcu, NetscapeKey + "\\Suffixes", MimeType, "kdx");
    SetString(hkcu, NetscapeKey + "\\User Trusted External Applications", viewer32, "Yes");
    SetString(hkcu, NetscapeKey + "\\Viewers", MimeType, viewer32);
    auto viewers = RegistryKey::create(hkcu, NetscapeKey + "\\Viewers");
    if (!viewers) {
        ThrowIfUnparsable(viewers.error());
        return;
    }
    AddRegistryType(*viewers);
}

} // namespace

std::string OpenCommand(const std::string& viewer) {
    // A path with a blank is quoted, or the shell would take its first word for the program;
    // the descriptor's path likewise, or a download named "demo (1).kdx" would reach the
    // viewer as two arguments.
    const std::string program =
        viewer.find(' ') == std::string::npos ? viewer : "\"" + viewer + "\"";
    return program + " \"%1\"";
}

void RegisterDescriptorType(const std::string& drive, const std::string& root,
                            const std::string& windowsDir, const std::string& shellViewer) {
    const std::string prefix = drive + ":" + root;
    const std::string openCommand = OpenCommand(shellViewer.empty() ? prefix + "data\\orv32.exe" : shellViewer);
    RegisterExplorerIni(windowsDir, prefix);
    RegisterNetscapeIni(windowsDir, prefix);
    // Block 3 writes only to HKEY_LOCAL_MACHINE: a machine hive that cannot be parsed must
    // not cost the user's hive its entries. An error of block 4 ends the registry part, as
    // its TYPE scan is the last step; the message is shown once.
    // Both blocks are one run: each hive is read once and, when changed, written once.
    platform::RegistryRun run;
    bool failed = false;
    auto guarded = [&failed](auto&& block) {
        try {
            block();
        } catch (const ERegistryException&) {
            failed = true;
        }
    };
    guarded([&] { RegisterExplorerRegistry(openCommand); });
    guarded([&] { RegisterNetscapeRegistry(prefix); });
    // A hive that another program left unparsable meanwhile gets none of the changes.
    if (run.commit() == RegistryError::Unparsable)
        failed = true;
    if (failed)
        platform::messageBox(platform::fromUtf8("Problém při zápisu do registrů Windows"),
                             "Chyba", platform::MessageBoxButtons::Ok, platform::MessageBoxIcon::None);
}
