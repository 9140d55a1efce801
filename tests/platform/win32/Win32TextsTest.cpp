// Texts at the Windows boundary on a machine whose ANSI code page is not 1250 (the tests run
// in Wine's default locale, code page 1252): INI files keep their code page 1250 bytes, names
// with Czech letters are found, a name the code page lacks is copied under its own name, and
// registry texts are the system's UTF-16.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/CodePage.h"
#include "platform/File.h"
#include "platform/Files.h"
#include "platform/Folder.h"
#include "platform/Profile.h"
#include "platform/Registry.h"
#include "support/WinTempFolder.h"

using namespace platform;
using testsupport::WinTempFolder;

namespace {

std::string cp(const char* utf8) { return fromUtf8(utf8); }

// An ASCII path as UTF-16.
std::wstring wideAscii(const std::string& path) { return std::wstring(path.begin(), path.end()); }

TEST(Win32Texts, IniFilesKeepTheirCodePage1250BytesAndOtherLines) {
    WinTempFolder folder;
    const std::string ini = folder.path() + "test.ini";
    const std::string before = cp("; poznámka\r\n\r\n[Sec]\r\nname = Ukázkový kůň\r\n\r\n[Další]\r\nx=1\r\n");
    WinTempFolder::writeFile(ini, before);
    EXPECT_EQ(getPrivateProfileString("sec", "NAME", "", 100, ini), cp("Ukázkový kůň"));
    EXPECT_EQ(getPrivateProfileString(cp("DALŠÍ"), "x", "", 100, ini), "1");

    ASSERT_FALSE(writePrivateProfileString(cp("Další"), "x", cp("E:\\Čeština\\data"), ini));
    EXPECT_EQ(WinTempFolder::readFile(ini),
              cp("; poznámka\r\n\r\n[Sec]\r\nname = Ukázkový kůň\r\n\r\n[Další]\r\nx=E:\\Čeština\\data\r\n"));
    // Writing what is there already leaves the file as it is.
    ASSERT_FALSE(writePrivateProfileString(cp("Další"), "x", cp("E:\\Čeština\\data"), ini));
    ASSERT_FALSE(writePrivateProfileString("New", cp("klíč"), cp("ů"), folder.path() + "new.ini"));
    EXPECT_EQ(WinTempFolder::readFile(folder.path() + "new.ini"), cp("[New]\r\nklíč=ů\r\n"));

    // A read-only file is not written; a file too large to be an INI file is neither read nor written.
    ASSERT_FALSE(setFileAttributes(ini, faReadOnly));
    EXPECT_TRUE(writePrivateProfileString("Sec", "name", "x", ini));
    EXPECT_EQ(getPrivateProfileString("sec", "NAME", "", 100, ini), cp("Ukázkový kůň"));
    const std::string large = folder.path() + "large.ini";
    WinTempFolder::writeFile(large, "[Sec]\r\nkey=1\r\n" + std::string(5 * 1024 * 1024, ';'));
    EXPECT_EQ(getPrivateProfileString("Sec", "key", "none", 100, large), "none");
    EXPECT_TRUE(writePrivateProfileString("Sec", "key", "2", large));
}

// Only the system's calls write INI files in UTF-16; such a file is left to them.
TEST(Win32Texts, Utf16IniFileStaysUtf16) {
    WinTempFolder folder;
    const std::string ini = folder.path() + "wide.ini";
    const std::wstring text = L"\xFEFF[Sec]\r\nkey=star\u00FD\r\n";
    WinTempFolder::writeFile(ini, std::string(reinterpret_cast<const char*>(text.data()), text.size() * 2));
    EXPECT_EQ(getPrivateProfileString("Sec", "key", "", 100, ini), cp("starý"));
    ASSERT_FALSE(writePrivateProfileString("Sec", "key", cp("nový"), ini));
    EXPECT_EQ(getPrivateProfileString("Sec", "key", "", 100, ini), cp("nový"));
    EXPECT_EQ(WinTempFolder::readFile(ini).substr(0, 2), "\xFF\xFE");
}

TEST(Win32Texts, CzechNamesAreFoundListedAndRead) {
    WinTempFolder folder;
    const std::string dir = folder.path() + cp("Čeština");
    ASSERT_FALSE(createDirectory(dir));
    const std::string kdx = dir + cp("\\kůň.kdx");
    {
        auto out = File::create(kdx);
        ASSERT_TRUE(out) << out.error().message();
        const std::string text = cp("[install]\r\nname=Kůň\r\n");
        ASSERT_EQ(out->write(text.data(), text.size()), int64_t(text.size()));
    }
    EXPECT_TRUE(fileExists(kdx));
    EXPECT_TRUE(directoryExists(dir));
    EXPECT_EQ(getPrivateProfileString("install", "name", "", 100, kdx), cp("Kůň"));
    std::vector<FolderEntry> entries;
    ASSERT_FALSE(listFolder(dir, faArchive | faReadOnly, false, entries));
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].name, cp("kůň.kdx"));
    // The system holds the name in UTF-16, not in the machine's code page.
    EXPECT_NE(::GetFileAttributesW((wideAscii(folder.path()) + L"\u010Ce\u0161tina\\k\u016F\u0148.kdx").c_str()),
              INVALID_FILE_ATTRIBUTES);
}

// A name that code page 1250 lacks shows as "?" but is opened and copied under its own name.
TEST(Win32Texts, NameOutsideTheCodePageIsCopiedUnderItsOwnName) {
    WinTempFolder folder;
    const std::wstring base = wideAscii(folder.path());
    ASSERT_TRUE(::CreateDirectoryW((base + L"src").c_str(), nullptr));
    ASSERT_TRUE(::CreateDirectoryW((base + L"dst").c_str(), nullptr));
    HANDLE handle = ::CreateFileW((base + L"src\\\u03A9mega.txt").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(handle, INVALID_HANDLE_VALUE);
    DWORD written = 0;
    ::WriteFile(handle, "omega", 5, &written, nullptr);
    ::CloseHandle(handle);

    auto source = Folder::open(folder.path() + "src");
    auto target = Folder::open(folder.path() + "dst");
    ASSERT_TRUE(source && target);
    std::vector<FolderEntry> entries;
    ASSERT_FALSE(source->list(entries, true));
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].name, "?mega.txt");
    FileIdentity identity;
    auto in = source->openFile(entries[0].diskName, &identity);
    ASSERT_TRUE(in) << in.error().message();
    auto out = target->createFile(entries[0].diskName, identity);
    ASSERT_TRUE(out) << out.error().message();
    char buffer[16];
    ASSERT_EQ(out->write(buffer, size_t(in->read(buffer, sizeof buffer))), 5);
    out->close();
    EXPECT_NE(::GetFileAttributesW((base + L"dst\\\u03A9mega.txt").c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(windowsNameKey(entries[0].diskName), "?mega.txt");
}

TEST(Win32Texts, RegistryTextsAreTheSystemsUtf16) {
    auto key = RegistryKey::create(RegistryRoot::CurrentUser, cp("Software\\OrvanaTest\\Čeština"));
    ASSERT_TRUE(key) << key.error().message();
    ASSERT_FALSE(key->setString(cp("Název"), cp("E:\\Čeština\\data\\orv32.exe %1")));
    EXPECT_EQ(*key->readString(cp("název")), cp("E:\\Čeština\\data\\orv32.exe %1"));
    auto values = key->values();
    ASSERT_TRUE(values);
    ASSERT_EQ(values->size(), 1u);
    EXPECT_EQ((*values)[0].name, cp("Název"));
    EXPECT_EQ((*values)[0].data, cp("E:\\Čeština\\data\\orv32.exe %1") + '\0');

    wchar_t text[64] = {};
    DWORD size = sizeof text;
    ASSERT_EQ(::RegGetValueW(HKEY_CURRENT_USER, L"Software\\OrvanaTest\\\u010Ce\u0161tina", L"N\u00E1zev", RRF_RT_REG_SZ,
                             nullptr, text, &size),
              ERROR_SUCCESS);
    EXPECT_EQ(std::wstring(text), L"E:\\\u010Ce\u0161tina\\data\\orv32.exe %1");
    ::RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\OrvanaTest\\\u010Ce\u0161tina");
}

} // namespace
