// The OS layer on the Windows API, run under Wine: each service against the system's own
// behaviour (profile files, registry, files and listings, atoms, window messages).
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <stdexcept>

#include "platform/Atoms.h"
#include "platform/Disk.h"
#include "platform/File.h"
#include "platform/Files.h"
#include "platform/Machine.h"
#include "platform/Profile.h"
#include "platform/Program.h"
#include "platform/Registry.h"
#include "platform/Wait.h"
#include "platform/WindowMessages.h"
#include "support/WinTempFolder.h"

using namespace platform;
using testsupport::WinTempFolder;

namespace {

TEST(Win32Profile, ReadsByTheWindowsRulesAndWritesKeys) {
    WinTempFolder folder;
    const std::string ini = folder.path() + "test.ini";
    WinTempFolder::writeFile(ini, "[Sec]\r\nkey = \"quoted value\" \r\nlong=abcdefgh\r\n");
    EXPECT_EQ(getPrivateProfileString("sec", "KEY", "def", 100, ini), "quoted value");
    EXPECT_EQ(getPrivateProfileString("Sec", "long", "", 4, ini), "abc");
    EXPECT_EQ(getPrivateProfileString("Sec", "long", "x", 0, ini), "");
    EXPECT_EQ(getPrivateProfileString("Sec", "missing", "def", 100, ini), "def");
    EXPECT_EQ(getPrivateProfileString("Sec", "key", "def", 100, folder.path() + "none.ini"), "def");

    ASSERT_FALSE(writePrivateProfileString("Sec", "key", "new", ini));
    ASSERT_FALSE(writePrivateProfileString("Other", "added", "1", ini));
    EXPECT_EQ(getPrivateProfileString("Sec", "key", "", 100, ini), "new");
    EXPECT_EQ(getPrivateProfileString("Sec", "long", "", 100, ini), "abcdefgh");
    EXPECT_EQ(getPrivateProfileString("Other", "added", "", 100, ini), "1");
}

TEST(Win32Profile, TextThatWouldAddLinesIsRefused) {
    WinTempFolder folder;
    const std::string ini = folder.path() + "test.ini";
    WinTempFolder::writeFile(ini, "[Sec]\r\nkey=1\r\n");
    EXPECT_EQ(writePrivateProfileString("Sec", "key", "2\r\n[Evil]\r\nx=y", ini), std::errc::invalid_argument);
    EXPECT_EQ(writePrivateProfileString("Sec", "k=v", "1", ini), std::errc::invalid_argument);
    EXPECT_EQ(writePrivateProfileString("S]x", "k", "1", ini), std::errc::invalid_argument);
    EXPECT_EQ(WinTempFolder::readFile(ini), "[Sec]\r\nkey=1\r\n");
}

TEST(Win32Profile, WinIniLiesInTheWindowsDirectory) {
    ASSERT_FALSE(writeProfileString("OrvanaTest", "Drive", "E"));
    EXPECT_EQ(getProfileString("orvanatest", "drive", "", 3), "E");
    EXPECT_EQ(getPrivateProfileString("OrvanaTest", "Drive", "", 3, windowsDirectory() + "win.ini"), "E");
    ASSERT_FALSE(writeProfileString("OrvanaTest", "Drive", ""));
}

TEST(Win32Registry, ValuesKeepTheirTypesAndData) {
    const std::string path = "Software\\OrvanaTest\\Values";
    auto key = RegistryKey::create(RegistryRoot::CurrentUser, path);
    ASSERT_TRUE(key) << key.error().message();
    EXPECT_TRUE(RegistryKey::exists(RegistryRoot::CurrentUser, "SOFTWARE\\orvanatest\\VALUES"));
    ASSERT_FALSE(key->setString("", "kdxfile"));
    ASSERT_FALSE(key->setString("Name", "text"));
    ASSERT_FALSE(key->setBinary("EditFlags", {0, 0, 1, 0}));
    ASSERT_FALSE(key->setDword("Number", 0x01020304));

    EXPECT_EQ(*key->readString(""), "kdxfile");
    EXPECT_EQ(*key->readString("name"), "text");
    auto text = key->readValue("Name");
    ASSERT_TRUE(text);
    EXPECT_EQ(text->type, regString);
    EXPECT_EQ(text->data, std::string("text", 5));  // the terminating zero counts
    auto flags = key->readValue("EditFlags");
    ASSERT_TRUE(flags);
    EXPECT_EQ(flags->type, regBinary);
    EXPECT_EQ(flags->data, std::string("\0\0\1\0", 4));
    EXPECT_EQ(key->readString("Number").error(), RegistryError::WrongType);
    EXPECT_EQ(key->readString("Missing").error(), RegistryError::ValueNotFound);
    EXPECT_TRUE(key->valueExists("EditFlags"));
    EXPECT_FALSE(key->valueExists("Missing"));

    auto values = key->values();
    ASSERT_TRUE(values);
    std::vector<std::string> names;
    for (const RegistryValue& v : *values)
        names.push_back(v.name);
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"", "EditFlags", "Name", "Number"}));
}

TEST(Win32Registry, MissingKeysAndBadNames) {
    EXPECT_EQ(RegistryKey::open(RegistryRoot::LocalMachine, "SOFTWARE\\NoSuchKey\\Below").error(),
              RegistryError::KeyNotFound);
    EXPECT_FALSE(RegistryKey::exists(RegistryRoot::LocalMachine, "SOFTWARE\\NoSuchKey"));
    EXPECT_EQ(RegistryKey::create(RegistryRoot::CurrentUser, "Software\\\\Empty").error(), RegistryError::InvalidName);
    auto key = RegistryKey::create(RegistryRoot::LocalMachine, "SOFTWARE\\Classes\\.orvanatest");
    ASSERT_TRUE(key);
    EXPECT_EQ(key->setString("a\nb", "x"), RegistryError::InvalidName);
}

TEST(Win32Files, AttributesListingsAndReplacing) {
    WinTempFolder folder;
    const std::string dir = folder.path() + "Sub";
    ASSERT_FALSE(createDirectory(dir));
    EXPECT_TRUE(directoryExists(dir));
    EXPECT_FALSE(fileExists(dir));
    EXPECT_TRUE(createDirectory(dir));  // exists already

    const std::string file = dir + "\\data.bin";
    {
        auto out = File::create(file);
        ASSERT_TRUE(out) << out.error().message();
        ASSERT_EQ(out->write("12345", 5), 5);
        EXPECT_FALSE(out->close());
    }
    EXPECT_TRUE(fileExists(file));
    EXPECT_EQ(fileSize(file), 5u);
    WinTempFolder::writeFile(dir + "\\hidden.txt", "h");
    ASSERT_FALSE(setFileAttributes(dir + "\\hidden.txt", faHidden));
    EXPECT_EQ(getFileAttributes(dir + "\\hidden.txt").value_or(0) & faHidden, faHidden);
    EXPECT_FALSE(getFileAttributes(dir + "\\none"));

    std::vector<FolderEntry> entries;
    ASSERT_FALSE(listFolder(dir + "\\", faArchive | faReadOnly, true, entries));
    std::vector<std::string> names;
    for (const FolderEntry& e : entries) {
        names.push_back(e.name);
        if (e.name == "data.bin") {
            EXPECT_EQ(e.size, 5u);
        }
    }
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, std::vector<std::string>{"data.bin"});
    ASSERT_FALSE(listFolder(dir, faDirectory | faHidden, false, entries));
    EXPECT_EQ(entries.size(), 4u);  // ".", "..", and both files
    EXPECT_TRUE(listFolder(dir + "\\none", faDirectory, false, entries));

    // A read-only or hidden file is not replaced, and a rename does not overwrite.
    ASSERT_FALSE(setFileAttributes(file, faReadOnly));
    EXPECT_FALSE(File::create(file));
    EXPECT_FALSE(File::create(dir + "\\hidden.txt"));
    EXPECT_TRUE(renameFile(dir + "\\hidden.txt", file));
    ASSERT_FALSE(renameFile(dir + "\\hidden.txt", dir + "\\moved.txt"));
    EXPECT_TRUE(fileExists(dir + "\\moved.txt"));
}

TEST(Win32Files, BlocksCopyWhole) {
    WinTempFolder folder;
    std::string bytes(20000, '\0');
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<char>(i * 7);
    WinTempFolder::writeFile(folder.path() + "src.bin", bytes);
    auto in = File::openRead(folder.path() + "src.bin");
    auto out = File::create(folder.path() + "dst.bin");
    ASSERT_TRUE(in && out);
    EXPECT_EQ(*in->size(), bytes.size());
    std::vector<char> buffer(8192);
    int64_t total = 0;
    for (;;) {
        BlockCopy block = out->copyBlockFrom(*in, buffer);
        ASSERT_TRUE(block);
        total += block.bytes;
        if (block.bytes < static_cast<int64_t>(buffer.size()))
            break;
    }
    EXPECT_EQ(total, 20000);
    out->close();
    EXPECT_EQ(WinTempFolder::readFile(folder.path() + "dst.bin"), bytes);
    EXPECT_FALSE(File::openRead(folder.path() + "none.bin"));
}

// A file object owns the system's handle: a move hands it on, an assignment closes the file it
// held (a file being written is shared with no one, so only a closed one can be read), and a
// new size, shorter or longer, leaves the position where it was.
TEST(Win32Files, HandleGoesWithTheObjectAndSizeKeepsThePosition) {
    WinTempFolder folder;
    const std::string first = folder.path() + "first.bin";
    const std::string second = folder.path() + "second.bin";
    auto a = File::create(first);
    auto b = File::create(second);
    ASSERT_TRUE(a && b);
    ASSERT_EQ(a->write("abcdef", 6), 6);
    EXPECT_FALSE(File::openRead(first));

    File held = std::move(*a);
    EXPECT_FALSE(a->isOpen());
    EXPECT_FALSE(a->close());
    ASSERT_TRUE(held.isOpen());
    held = std::move(*b);
    EXPECT_FALSE(b->isOpen());
    EXPECT_TRUE(File::openRead(first));
    EXPECT_EQ(WinTempFolder::readFile(first), "abcdef");
    EXPECT_FALSE(File::openRead(second));

    ASSERT_EQ(held.write("0123456789", 10), 10);
    ASSERT_FALSE(held.setSize(4));
    EXPECT_EQ(*held.size(), 4u);
    ASSERT_EQ(held.write("XY", 2), 2);
    ASSERT_FALSE(held.setSize(14));
    EXPECT_FALSE(held.close());
    EXPECT_EQ(WinTempFolder::readFile(second), std::string("0123\0\0\0\0\0\0XY\0\0", 14));
}

TEST(Win32Machine, DrivesAndFolders) {
    auto drives = driveLetters();
    EXPECT_NE(std::find(drives.begin(), drives.end(), 'c'), drives.end());
    EXPECT_GT(freeSpace('c'), 0);
    EXPECT_EQ(freeSpace('q'), -1);  // Wine's fresh machine has no Q:
    const std::string windows = windowsDirectory();
    ASSERT_FALSE(windows.empty());
    EXPECT_EQ(windows.back(), '\\');
    EXPECT_TRUE(directoryExists(windows));
    const std::string program = programFolder();
    ASSERT_FALSE(program.empty());
    EXPECT_EQ(program.back(), '\\');
    EXPECT_TRUE(fileExists(program + "test_platform.exe"));
    EXPECT_FALSE(currentDirectory().empty());
}

TEST(Win32Atoms, GlobalAtomsFindNamesWithoutRegardToCase) {
    const uint16_t atom = globalAddAtom("E:\\Items\\Demo.kdx");
    ASSERT_GE(atom, 0xC000);
    EXPECT_EQ(globalFindAtom("e:\\items\\demo.KDX"), atom);
    char name[300];
    EXPECT_EQ(globalGetAtomName(atom, name, sizeof name), 17u);
    EXPECT_STREQ(name, "E:\\Items\\Demo.kdx");
    EXPECT_EQ(globalGetAtomName(atom, name, 5), 4u);
    EXPECT_STREQ(name, "E:\\I");
    EXPECT_EQ(globalDeleteAtom(atom), 0);
    EXPECT_EQ(globalFindAtom("E:\\Items\\Demo.kdx"), 0);
    EXPECT_EQ(globalAddAtom(std::string(256, 'x')), 0);
    EXPECT_EQ(globalAddAtom(""), 0);
}

TEST(Win32WindowMessages, EndpointIsFoundAndReceivesPostedAndSentMessages) {
    const uint32_t next = registerWindowMessage("Next Instance");
    ASSERT_GE(next, 0xC000u);
    EXPECT_EQ(registerWindowMessage("next instance"), next);

    std::vector<std::pair<uint32_t, intptr_t>> received;
    WindowEndpoint window("TOrvanaTest", "Orvana Test", [&](uint32_t msg, uintptr_t, intptr_t lParam) -> intptr_t {
        received.push_back({msg, lParam});
        return msg == next ? 42 : 0;
    });
    ASSERT_TRUE(window.valid());
    EXPECT_TRUE(window.first());
    EXPECT_TRUE(window.eventSource().valid());
    auto found = findWindow("TOrvanaTest", "Orvana Test");
    ASSERT_TRUE(found);
    EXPECT_EQ(*found, window.handle());
    EXPECT_FALSE(findWindow("TOrvanaTest", "Other caption"));

    ASSERT_TRUE(postMessage(*found, wmKeyDown, 13, 0));
    EXPECT_EQ(readySources({window.eventSource()}, false).size(), 1u);
    window.dispatch();
    EXPECT_EQ(sendMessage(*found, next, 0, 7), 42);  // own thread: at once
    ASSERT_EQ(received.size(), 2u);
    EXPECT_EQ(received[0].first, wmKeyDown);
    EXPECT_EQ(received[1], (std::pair<uint32_t, intptr_t>{next, 7}));
    EXPECT_TRUE(readySources({window.eventSource()}, false).empty());

    // A second window of the class and caption is not the first.
    WindowEndpoint second("TOrvanaTest", "Orvana Test", [](uint32_t, uintptr_t, intptr_t) { return intptr_t(0); });
    EXPECT_FALSE(second.first());
}

TEST(Win32WindowMessages, ErrorOfTheProcedureReachesTheDispatcher) {
    WindowEndpoint window("TOrvanaThrow", "Orvana Throw", [](uint32_t, uintptr_t, intptr_t) -> intptr_t {
        throw std::runtime_error("Cannot open file x");
    });
    ASSERT_TRUE(postMessage(window.handle(), wmKeyDown, 0, 0));
    EXPECT_THROW(window.dispatch(), std::runtime_error);
    {
        WindowEndpoint closing("TOrvanaGone", "Orvana Gone", {});
        EXPECT_TRUE(findWindow("TOrvanaGone", "Orvana Gone"));
    }
    EXPECT_FALSE(findWindow("TOrvanaGone", "Orvana Gone"));
    EXPECT_FALSE(postMessage({"0"}, wmKeyDown, 0, 0));
    EXPECT_EQ(sendMessage({"0"}, wmKeyDown, 0, 0), 0);
}

// The hand-off between two processes: the child (this program again, in the role below) takes
// the path from its command line, finds the window, passes the path in a global atom with a
// sent message and checks the answer.
TEST(Win32WindowMessages, SecondProcessHandsAPathOverThroughAnAtom) {
    const uint32_t next = registerWindowMessage("Next Instance");
    std::string received;
    WindowEndpoint window("TOrvanaHandOff", "Orvana HandOff", [&](uint32_t msg, uintptr_t, intptr_t lParam) -> intptr_t {
        if (msg != next)
            return 0;
        char name[255];
        globalGetAtomName(static_cast<uint16_t>(lParam), name, sizeof name);
        received = name;
        return 42;
    });
    ASSERT_TRUE(window.valid());

    char self[MAX_PATH];
    ASSERT_NE(::GetModuleFileNameA(nullptr, self, MAX_PATH), 0u);
    std::string commandLine = std::string("\"") + self + "\" --gtest_brief=1 --gtest_filter=Win32HandOffChild.* \"E:\\items\\a b.kdx\"";
    ::SetEnvironmentVariableA("ORVANA_HANDOFF_CHILD", "1");
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION child{};
    BOOL started = ::CreateProcessA(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                                    &startup, &child);
    ::SetEnvironmentVariableA("ORVANA_HANDOFF_CHILD", nullptr);
    ASSERT_TRUE(started);

    // The message loop of the window, until the child has ended or patience runs out.
    const DWORD deadline = ::GetTickCount() + 30000;
    while (::WaitForSingleObject(child.hProcess, 0) == WAIT_TIMEOUT && ::GetTickCount() < deadline) {
        if (!readySources({window.eventSource()}, false).empty())
            window.dispatch();
        ::MsgWaitForMultipleObjects(1, &child.hProcess, FALSE, 50, QS_ALLINPUT);
    }
    DWORD status = 0;
    ::GetExitCodeProcess(child.hProcess, &status);
    ::CloseHandle(child.hProcess);
    ::CloseHandle(child.hThread);
    EXPECT_EQ(status, 0u);
    EXPECT_EQ(received, "E:\\items\\a b.kdx");
    EXPECT_EQ(globalFindAtom("E:\\items\\a b.kdx"), 0);  // the child deleted its atom
}

TEST(Win32HandOffChild, SendsThePath) {
    if (!::GetEnvironmentVariableA("ORVANA_HANDOFF_CHILD", nullptr, 0))
        GTEST_SKIP() << "the child role of the hand-off test";
    auto window = findWindow("TOrvanaHandOff", "Orvana HandOff");
    ASSERT_TRUE(window);
    EXPECT_FALSE(WindowEndpoint("TOrvanaHandOff", "Orvana HandOff", {}).first());
    const std::vector<std::string> arguments = programArguments(0, nullptr);
    ASSERT_FALSE(arguments.empty());
    const uint16_t atom = globalAddAtom(arguments.back());
    ASSERT_NE(atom, 0);
    EXPECT_EQ(sendMessage(*window, registerWindowMessage("Next Instance"), 0, atom), 42);
    globalDeleteAtom(atom);
}

} // namespace
