// The viewer's start: the argument check, the hand-off to an open viewer window, and the
// starts that need no window.
#include "viewer/Startup.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>
#include <vector>

#include "platform/Atoms.h"
#include "platform/CodePage.h"
#include "platform/posix/MachineFolder.h"
#include "platform/MessageBox.h"
#include "platform/Program.h"
#include "platform/Profile.h"
#include "platform/WindowMessages.h"
#include "support/EnvVar.h"
#include "support/TempMachine.h"
#include "ui/Application.h"

namespace fs = std::filesystem;
using testsupport::EnvVar;

namespace {

struct Message {
    std::string text, caption;  // UTF-8
    platform::MessageBoxIcon icon;
};

// A machine with the CD on e:, a runtime folder of its own, no display, message boxes recorded.
class Startup : public ::testing::Test {
protected:
    testsupport::TempMachine machine;
    fs::path cd = machine.addDrive('e');
    EnvVar display_{"DISPLAY"};
    std::vector<Message> messages;

    void SetUp() override {
        machine.useOwnRuntimeFolder();
        ::unsetenv("DISPLAY");
        ui::application().Initialize(ui::BackendKind::Headless);
        ui::application().reset();
        previous_ = platform::setMessageBoxHandler(
            [this](std::string_view text, std::string_view caption, platform::MessageBoxButtons, platform::MessageBoxIcon icon) {
                messages.push_back({platform::toUtf8(text), platform::toUtf8(caption), icon});
                return platform::MessageBoxResult::Ok;
            });
        ASSERT_FALSE(platform::writeProfileString("Orvana", "Drive", "E"));
        SetProgramFolder("E:\\data\\");
    }
    void TearDown() override {
        SetHandOffTimeout(handOffTimeout_);
        platform::setDefaultSendTimeout(sendTimeout_);
        SetProgramFolder("");
        platform::setMessageBoxHandler(previous_);
        ui::application().reset();
    }
    void write(const std::string& relative, const std::string& bytes) {
        testsupport::TempMachine::writeFile(cd / relative, bytes);
    }
    static int start(std::vector<std::string> args) {
        args.insert(args.begin(), "orvana");
        std::vector<char*> argv;
        for (auto& a : args)
            argv.push_back(a.data());
        return OrvanaMain(static_cast<int>(argv.size()), argv.data());
    }

private:
    platform::MessageBoxHandler previous_;
    const std::chrono::milliseconds handOffTimeout_ = HandOffTimeout();
    const std::chrono::milliseconds sendTimeout_ = platform::defaultSendTimeout();
};

} // namespace

TEST(DescriptorPath, AcceptsOnlyTheKdxExtension) {
    struct Case {
        const char* path;
        bool accepted;
    } cases[] = {
        {"E:\\items\\item.kdx", true},
        {"E:\\items\\item.KdX", true},
        {"item.kdx", true},
        {"C:x.kdx", true},
        {"E:\\items\\item.kdx.txt", false},
        {"E:\\items\\item", false},
        {"E:\\my.items\\item", false},  // the only "." lies in a folder name
        {"E:\\items\\item.kd", false},
        {"E:\\items\\.kdx\\a", false},
        {"", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(IsDescriptorPath(c.path), c.accepted);
    }
}

TEST_F(Startup, ArgumentBecomesAWindowsPath) {
    fs::create_directories(cd / "items");
    std::string items = (cd / "items" / "demo.kdx").string();
    std::string blanks = (cd / "Položky" / "a b.kdx").string();
    std::string windows = "C:\\Položky\\a.kdx";
    char* argv[] = {const_cast<char*>("orvana"), items.data(), blanks.data(), windows.data()};
    EXPECT_EQ(platform::programArguments(4, argv),
              (std::vector<std::string>{"E:\\items\\demo.kdx", platform::fromUtf8("E:\\Položky\\a b.kdx"),
                                        platform::fromUtf8("C:\\Položky\\a.kdx")}));
}

TEST_F(Startup, ProgramFolderIsTheFolderOfTheRunningProgram) {
    SetProgramFolder("");
    std::string folder = ProgramFolder();
    ASSERT_FALSE(folder.empty());
    EXPECT_EQ(folder.back(), '\\');
    auto linuxPath = platform::toLinuxPath(folder);
    ASSERT_TRUE(linuxPath);
    EXPECT_TRUE(fs::equivalent(*linuxPath, fs::read_symlink("/proc/self/exe").parent_path()));
    // The test program lies outside the CD location, as an installed viewer does.
    EXPECT_EQ(MainCdIniPath(), "E:\\data\\test\\maincd.ini");
}

TEST_F(Startup, WrongArgumentShowsTheNoticeAndEnds) {
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{}, {"E:\\items\\item.txt"}, {"/tmp/my.items/item"}}) {
        SCOPED_TRACE(args.empty() ? "<none>" : args[0]);
        messages.clear();
        EXPECT_EQ(start(args), 1);
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0].text, "Parametrem programu není soubor .kdx");
        EXPECT_EQ(messages[0].caption, "Upozornění");
        EXPECT_EQ(messages[0].icon, platform::MessageBoxIcon::Information);
        EXPECT_FALSE(platform::findWindow("TForm1", "Tavo Orvana"));
    }
}

TEST_F(Startup, SecondStartHandsItsDescriptorToTheOpenWindow) {
    struct Received {
        uint32_t msg;
        uintptr_t wParam;
        std::string atomName;
    };
    std::vector<Received> received;
    std::vector<std::string> requests;
    uint32_t nextInstance = platform::registerWindowMessage("Next Instance");
    // The open viewer: a window of this thread, so the sent message runs its procedure at once.
    platform::WindowEndpoint window("TForm1", "Tavo Orvana", [&](uint32_t msg, uintptr_t w, intptr_t l) -> intptr_t {
        char name[256] = {};
        if (msg == nextInstance)
            platform::globalGetAtomName(static_cast<uint16_t>(l), name, 255);
        received.push_back({msg, w, name});
        return msg == nextInstance ? 1 : 0;  // what the viewer answers when it took the item
    });
    ASSERT_TRUE(window.valid());
    window.onSetFocus([&] { requests.push_back("focus"); });
    window.onForeground([&] { requests.push_back("foreground"); });
    // Another program's window with the same caption is no viewer.
    platform::WindowEndpoint other("TOther", "Tavo Orvana", [](uint32_t, uintptr_t, intptr_t) -> intptr_t { return 0; });

    std::string path = "E:\\items\\druhá položka.kdx";
    EXPECT_EQ(start({path}), 0);
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].msg, nextInstance);
    EXPECT_EQ(received[0].atomName, platform::fromUtf8(path));
    EXPECT_EQ(platform::globalFindAtom(platform::fromUtf8(path)), 0) << "the atom is deleted after the send";

    window.dispatch();  // what was posted and requested arrives with the window's next loop
    ASSERT_EQ(received.size(), 2u);
    EXPECT_EQ(received[1].msg, platform::wmKeyDown);
    EXPECT_EQ(received[1].wParam, 0u);
    EXPECT_EQ(requests, (std::vector<std::string>{"focus", "foreground"}));
    EXPECT_TRUE(messages.empty());
}

TEST_F(Startup, RelativePathIsResolvedByTheSecondStart) {
    uint32_t nextInstance = platform::registerWindowMessage("Next Instance");
    std::string arrived;
    platform::WindowEndpoint window("TForm1", "Tavo Orvana", [&](uint32_t msg, uintptr_t, intptr_t l) -> intptr_t {
        char name[256] = {};
        if (msg != nextInstance)
            return 0;
        platform::globalGetAtomName(static_cast<uint16_t>(l), name, 255);
        arrived = name;
        return 1;
    });
    fs::create_directories(cd / "items");
    fs::path before = fs::current_path();
    fs::current_path(cd / "items");
    int status = start({"demo.kdx"});
    fs::current_path(before);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(arrived, "E:\\items\\demo.kdx");
}

TEST_F(Startup, ItemTheWindowDidNotTakeIsReportedAndEndsWithAFailure) {
    // Far longer than the start may take over a window that never answers: asked every 50 ms
    // until then, it would be asked dozens of times.
    SetHandOffTimeout(std::chrono::seconds(5));
    uint32_t nextInstance = platform::registerWindowMessage("Next Instance");
    int asked = 0;
    // A window with the viewer's class and caption that never takes an item (answers 0).
    platform::WindowEndpoint window("TForm1", "Tavo Orvana", [&](uint32_t msg, uintptr_t, intptr_t) -> intptr_t {
        asked += msg == nextInstance;
        return 0;
    });
    std::string path = "E:\\items\\demo.kdx";
    EXPECT_NE(start({path}), 0);
    EXPECT_EQ(asked, 2) << "asked once, and once more";
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].caption, "Chyba");
    EXPECT_NE(messages[0].text.find(path), std::string::npos);
    EXPECT_EQ(platform::globalFindAtom(path), 0);
}

TEST_F(Startup, WindowBusyLongerThanTheUsualSendTimeoutStillGetsItsItem) {
    // The usual timeout shortened, so that outlasting it takes a moment, not ten seconds.
    platform::setDefaultSendTimeout(std::chrono::milliseconds(100));
    uint32_t nextInstance = platform::registerWindowMessage("Next Instance");
    std::string arrived;
    std::atomic<bool> published{false};
    // The open viewer in a thread of its own, busy (a long scan) before it reads its messages.
    std::thread viewer([&] {
        platform::WindowEndpoint window("TForm1", "Tavo Orvana", [&](uint32_t msg, uintptr_t, intptr_t l) -> intptr_t {
            char name[256] = {};
            if (msg != nextInstance)
                return 0;
            platform::globalGetAtomName(static_cast<uint16_t>(l), name, 255);
            arrived = name;
            return 1;
        });
        published = true;
        std::this_thread::sleep_for(platform::defaultSendTimeout() + std::chrono::milliseconds(500));
        for (int i = 0; i < 100 && arrived.empty(); ++i) {
            window.dispatch();
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    });
    while (!published)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    int status = start({"E:\\items\\pomalu.kdx"});
    viewer.join();
    EXPECT_EQ(status, 0);
    EXPECT_EQ(arrived, "E:\\items\\pomalu.kdx");
    EXPECT_TRUE(messages.empty());
}

TEST_F(Startup, NormalItemWithoutDisplayEndsWithAnError) {
    write("items/demo.kdx", "[install]\nname=Demo\n");
    testing::internal::CaptureStderr();
    int status = start({(cd / "items" / "demo.kdx").string()});
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(status, 1);
    EXPECT_EQ(err.rfind("orvana: no display: ", 0), 0u) << err;
    EXPECT_FALSE(platform::findWindow("TForm1", "Tavo Orvana")) << "the window is withdrawn at the end";
}

TEST_F(Startup, DisplayThatNoServerAnswersCountsAsNone) {
    write("items/demo.kdx", "[install]\nname=Demo\n");
    ::setenv("DISPLAY", ":9999", 1);  // no X server there
    testing::internal::CaptureStderr();
    int status = start({(cd / "items" / "demo.kdx").string()});
    std::string err = testing::internal::GetCapturedStderr();
    ::unsetenv("DISPLAY");
    EXPECT_EQ(status, 1);
    EXPECT_EQ(err.rfind("orvana: no display: ", 0), 0u) << err;
}

TEST_F(Startup, RunImmediatelyItemStartsItsProgramWithoutDisplay) {
    fs::path record = machine.root() / "ran";
    write("nastroje/info.sh", "#!/bin/sh\npwd >\"" + record.string() + ".new\"\nmv \"" + record.string() + ".new\" \"" +
                                  record.string() + "\"\n");
    fs::permissions(cd / "nastroje/info.sh", fs::perms::owner_exec, fs::perm_options::add);
    write("items/ihned.kdx", "[install]\nsrc=nastroje\nalone=1\n3r=info.sh\n");
    EXPECT_EQ(start({(cd / "items" / "ihned.kdx").string()}), 0);
    for (int i = 0; i < 500 && !fs::exists(record); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_TRUE(fs::exists(record));
    EXPECT_TRUE(messages.empty());
}

TEST_F(Startup, RunImmediatelyItemThatCannotStartIsShownInABoxAndFails) {
    write("items/ihned.kdx", "[install]\nsrc=nastroje\nalone=1\n3r=chybi.sh\n");
    fs::create_directories(cd / "nastroje");
    testing::internal::CaptureStderr();
    int status = start({(cd / "items" / "ihned.kdx").string()});
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(status, 1);
    EXPECT_NE(err.find("orvana: cannot start E:\\nastroje\\chybi.sh: "), std::string::npos) << err;
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].caption, "Chyba");
    EXPECT_EQ(messages[0].text, "Program E:\\nastroje\\chybi.sh nelze spustit: soubor neexistuje.");
}
