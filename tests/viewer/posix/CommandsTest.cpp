// The window commands: copy with its space test, busy mark, stop and error path; progress;
// run and install through the shell; exit; the change of target; the free-space line.
#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

#include "ViewerWindows.h"
#include "platform/Atoms.h"
#include "platform/WindowMessages.h"
#include "platform/Disk.h"
#include "viewer/NumberFormat.h"

using namespace viewertest;

namespace {

using testsupport::readFile;

// A started program runs detached; its output appears when it is done (renamed into place).
bool waitForFile(const fs::path& p) {
    for (int i = 0; i < 500 && !fs::exists(p); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    return fs::exists(p);
}

const char* NoSpace = "Na cílové jednotce není dostatek volné kapacity.";

} // namespace

class Copy : public ViewerWindows {
protected:
    fs::path target() const { return driveC / "TAVO" / "Demo"; }
    // Runs `during` at the first progress event of the copy, after the window's own handler.
    void onFirstProgress(std::function<void()> during) {
        auto own = Form1->XCopy1.OnZmenaSize;
        Form1->XCopy1.OnZmenaSize = [own, during, done = false](TXCopy* s, int64_t max, int64_t cur) mutable {
            own(s, max, cur);
            if (!done) {
                done = true;
                during();
            }
        };
    }
};

TEST_F(Copy, CopiesTheWholeTreeAndEnds) {
    open("demo.kdx");
    EXPECT_EQ(Form1->Label2->Caption, "C:\\TAVO\\Demo");
    clickOn(Form1->cop);
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(readFile(target() / "a.txt"), std::string(1000, 'a'));
    EXPECT_EQ(readFile(target() / "sub" / "b.bin"), std::string(20000, 'b'));
    EXPECT_TRUE(fs::is_directory(target() / "prazdny"));
    EXPECT_TRUE(terminated());
    EXPECT_EQ(Form1->Gauge1->Tag, 0);
    EXPECT_EQ(Form1->Gauge1->Position, 100);
    EXPECT_EQ(Form1->Gauge1->Width, 385);
    EXPECT_FALSE(Form1->Button1->Visible);
}

TEST_F(Copy, NarrowsTheBarAndShowsStopWhileCopying) {
    open("demo.kdx");
    int width = 0;
    bool stopShown = false;
    onFirstProgress([&] {
        width = Form1->Gauge1->Width;
        stopShown = Form1->Button1->Visible;
    });
    clickOn(Form1->cop);
    EXPECT_EQ(width, 343);
    EXPECT_TRUE(stopShown);
}

TEST_F(Copy, ItemFileModeCopiesOnlyTheRunFileIntoTheTarget) {
    write("items/file.kdx", "[install]\nsrc=demo\ntgt=Demo\nalone=2\n95r=sub\\b.bin\n");
    open("file.kdx");
    EXPECT_EQ(Form1->SourceSize, 20000);
    clickOn(Form1->cop);
    EXPECT_EQ(readFile(target() / "b.bin"), std::string(20000, 'b'));
    EXPECT_FALSE(fs::exists(target() / "a.txt"));
    EXPECT_TRUE(terminated());
}

TEST_F(Copy, SizeEqualToFreeSpaceIsRefused) {
    // A drive c: whose file system has no free blocks: free space 0, the size of the item 0.
    fs::remove(machine.machine() / "dosdevices" / "c:");
    fs::create_directory_symlink("/proc", machine.machine() / "dosdevices" / "c:");
    Form1->CopyEnabled = true;
    Form1->Show();
    ASSERT_EQ(Form1->FreeSpace, 0);
    ASSERT_EQ(Form1->SourceSize, 0);
    int busyDuringMessage = -1;
    whileMessageShown = [&] { busyDuringMessage = Form1->Gauge1->Tag; };
    clickOn(Form1->cop);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, NoSpace);
    EXPECT_EQ(messages[0].caption, "Upozornění");
    EXPECT_EQ(messages[0].icon, platform::MessageBoxIcon::Information);
    EXPECT_EQ(busyDuringMessage, 1);
    EXPECT_EQ(Form1->Gauge1->Tag, 0);
    EXPECT_FALSE(terminated());
    EXPECT_EQ(Form1->Label5->Caption, platform::fromUtf8("0 bajtů"));
}

TEST_F(Copy, WithoutDriveCShowsQuestionMarkAndRefuses) {
    open("demo.kdx");
    fs::remove(machine.machine() / "dosdevices" / "c:");
    clickOn(Form1->cop);
    EXPECT_EQ(Form1->Label5->Caption, "?");
    EXPECT_EQ(Form1->FreeSpace, -1);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, NoSpace);
    EXPECT_FALSE(terminated());
    // Nor does the drive box of the dialog, when it shows another drive, make anything fail.
    machine.addDrive('d');
    Form2->DriveComboBox1->SetDrive('d');
    messages.clear();
    Form1->UpdateFreeSpace();
    EXPECT_EQ(Form1->Label5->Caption, "?");
    EXPECT_TRUE(messages.empty());
}

TEST_F(Copy, UnavailableCopyOnlyRefreshesTheFreeSpace) {
    open("nocopy.kdx");
    Form1->Label5->Caption = "old";
    clickOn(Form1->cop);
    EXPECT_EQ(Form1->Label5->Caption, FormatBajtu(Form1->FreeSpace));
    EXPECT_TRUE(messages.empty());
    EXPECT_FALSE(terminated());
    EXPECT_FALSE(fs::exists(target()));
    EXPECT_EQ(Form1->Gauge1->Tag, 0);
}

TEST_F(Copy, ClickDuringCopyIsIgnored) {
    open("demo.kdx");
    int filesStarted = 0;
    Form1->XCopy1.OnZmenaFajlu = [&](TXCopy*, std::string, std::string) { ++filesStarted; };
    onFirstProgress([&] { clickOn(Form1->cop); });
    clickOn(Form1->cop);
    EXPECT_EQ(filesStarted, 3);  // a.txt, sub\b.bin, bin\go.sh, each once
    EXPECT_TRUE(messages.empty());
    EXPECT_TRUE(terminated());
}

TEST_F(Copy, StopEndsAfterTheCurrentBlockAndTheViewerEnds) {
    write("demo/a.txt", std::string(3 * 8192, 'a'));
    open("demo.kdx");
    Form1->cop->Hovered = true;
    int eventsAfterStop = 0;
    bool stopped = false;
    auto own = Form1->XCopy1.OnZmenaSize;
    Form1->XCopy1.OnZmenaSize = [&](TXCopy* s, int64_t max, int64_t cur) {
        own(s, max, cur);
        if (stopped)
            ++eventsAfterStop;
        else {
            stopped = true;
            clickOn(Form1->Button1);
            EXPECT_EQ(Form1->Gauge1->Position, 0);
        }
    };
    clickOn(Form1->cop);
    EXPECT_EQ(eventsAfterStop, 0);
    EXPECT_EQ(fs::file_size(target() / "a.txt"), 8192u);
    EXPECT_FALSE(fs::exists(target() / "sub" / "b.bin"));
    EXPECT_EQ(Form1->Gauge1->Position, 0);
    EXPECT_FALSE(Form1->cop->Hovered);
    EXPECT_FALSE(Form1->XCopy1.Stop);
    EXPECT_TRUE(terminated());
}

TEST_F(Copy, EscapeStopsTheCopyFromTheKeyboard) {
    write("demo/a.txt", std::string(3 * 8192, 'a'));
    open("demo.kdx");
    Form1->keyDown(ui::VK_ESCAPE);  // no copy runs: nothing happens
    EXPECT_FALSE(terminated());
    // The copy started by Enter on the focused copy button; Tab reaches stop while it runs.
    std::vector<std::string> focusDuringCopy;
    onFirstProgress([&] {
        for (int i = 0; i < 2; ++i) {
            Form1->keyDown(ui::VK_TAB, ui::ssShift);
            focusDuringCopy.push_back(Form1->ActiveControl()->Name);
        }
        Form1->keyDown(ui::VK_ESCAPE);
    });
    Form1->keyDown(ui::VK_TAB);  // b1
    Form1->keyDown(ui::VK_TAB);  // inst
    Form1->keyDown(ui::VK_TAB);  // cop
    ASSERT_EQ(Form1->ActiveControl(), Form1->cop);
    Form1->keyDown(ui::VK_RETURN);
    EXPECT_EQ(focusDuringCopy, (std::vector<std::string>{"inst", "Button1"}));
    EXPECT_EQ(fs::file_size(target() / "a.txt"), 8192u);
    EXPECT_FALSE(fs::exists(target() / "sub" / "b.bin"));
    EXPECT_TRUE(terminated());
}

TEST_F(Copy, ExitDuringCopyTakesEffectAfterIt) {
    open("demo.kdx");
    bool endedDuringCopy = false;
    onFirstProgress([&] {
        clickOn(Form1->konec);
        endedDuringCopy = terminated();
    });
    clickOn(Form1->cop);
    EXPECT_TRUE(endedDuringCopy);  // noted at once...
    EXPECT_EQ(readFile(target() / "sub" / "b.bin"), std::string(20000, 'b'));  // ...the copy went on
    EXPECT_TRUE(terminated());
}

TEST_F(Copy, ErrorKeepsTheBusyMarkAndTheWindow) {
    open("demo.kdx");
    testsupport::TempMachine::writeFile(target() / "a.txt", "old");
    fs::permissions(target() / "a.txt", fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
    clickOn(Form1->cop);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, "Cannot create file C:\\TAVO\\Demo\\a.txt");
    EXPECT_EQ(messages[0].icon, platform::MessageBoxIcon::Error);
    EXPECT_EQ(Form1->Gauge1->Tag, 1);
    EXPECT_TRUE(Form1->Button1->Visible);
    EXPECT_EQ(Form1->Gauge1->Width, 343);
    EXPECT_FALSE(terminated());
    // Further clicks do nothing.
    clickOn(Form1->cop);
    EXPECT_EQ(messages.size(), 1u);
}

TEST_F(Copy, DescriptorHandedOverDuringAFailedCopyIsShownAfterTheErrorReport) {
    open("demo.kdx");
    testsupport::TempMachine::writeFile(target() / "a.txt", "old");
    fs::permissions(target() / "a.txt", fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
    // The folder case announces a file before it looks at the create: the hand-off comes then.
    Form1->XCopy1.OnZmenaFajlu = [&](TXCopy*, std::string, std::string) {
        Form1->PendingDescriptors.push_back("E:\\items\\nocopy.kdx");
    };
    clickOn(Form1->cop);
    ui::application().ProcessMessages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(Form1->Label4->Caption, "Bez kopie");
    EXPECT_TRUE(Form1->PendingDescriptors.empty());
    EXPECT_FALSE(Form1->CopyRunning);  // later hand-offs load at once
    EXPECT_EQ(Form1->Gauge1->Tag, 1);  // the busy mark of the failed copy stays
    EXPECT_FALSE(terminated());
}

TEST_F(Copy, DescriptorHandedOverDuringCopyIsShownAfterIt) {
    open("demo.kdx");
    onFirstProgress([&] { Form1->PendingDescriptors.push_back("E:\\items\\nocopy.kdx"); });
    clickOn(Form1->cop);
    EXPECT_EQ(readFile(target() / "sub" / "b.bin"), std::string(20000, 'b'));
    EXPECT_FALSE(terminated());
    EXPECT_EQ(Form1->Label4->Caption, "Bez kopie");
    EXPECT_FALSE(Form1->CopyEnabled);
    EXPECT_TRUE(Form1->PendingDescriptors.empty());
    EXPECT_EQ(Form1->Gauge1->Tag, 0);
    // The next item's bar is empty and back inside its frame.
    EXPECT_EQ(Form1->Gauge1->Position, 0);
    EXPECT_EQ(Form1->Gauge1->Width, 379);
}

TEST_F(Copy, EveryItemHandedOverDuringCopyIsHandledInOrder) {
    machine.useOwnRuntimeFolder();
    write("items/druhy.kdx", "[install]\nname=Druhy\nsrc=demo\\sub\n");
    write("items/ihned.kdx", "[install]\nname=Ihned\nalone=1\n");  // nothing to start: it only ends
    open("demo.kdx");
    uint32_t nextInstance = platform::registerWindowMessage("Next Instance");
    onFirstProgress([&] {
        for (const char* path : {"E:\\items\\druhy.kdx", "E:\\items\\ihned.kdx"}) {
            uint16_t atom = platform::globalAddAtom(path);
            Form1->WndProc(nextInstance, 0, atom);
            platform::globalDeleteAtom(atom);
        }
        EXPECT_EQ(Form1->ItemName, "Demo");
    });
    clickOn(Form1->cop);
    EXPECT_EQ(readFile(target() / "sub" / "b.bin"), std::string(20000, 'b'));
    EXPECT_EQ(Form1->SourceSize, 20000) << "the first item was loaded";
    EXPECT_EQ(Form1->ItemName, "Ihned") << "then the second, which ends the viewer";
    EXPECT_TRUE(terminated());
    EXPECT_TRUE(Form1->PendingDescriptors.empty());
}

TEST_F(Copy, DescriptorHandedOverIsDroppedWhenExitWasClicked) {
    open("demo.kdx");
    onFirstProgress([&] {
        Form1->PendingDescriptors.push_back("E:\\items\\nocopy.kdx");
        clickOn(Form1->konec);
    });
    clickOn(Form1->cop);
    EXPECT_TRUE(terminated());
    EXPECT_EQ(Form1->Label4->Caption, "Demo");
}

// An item with a target but no source names nothing to copy, also after another item was
// measured: not the folder the viewer was started in.
TEST_F(Copy, ItemWithoutSourceAfterAScanReportsNotFoundCopiesNothingAndEnds) {
    write("items/nic.kdx", "[install]\nname=x\ntgt=Nic\n");
    write("work/README.md", "not to be copied");
    fs::path old = fs::current_path();
    fs::current_path(cd / "work");
    open("demo.kdx");
    ASSERT_GT(Form1->SourceSize, 0);
    ASSERT_TRUE(Form1->LoadDescriptor("E:\\items\\nic.kdx"));
    clickOn(Form1->cop);
    fs::current_path(old);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, "Zdrojový adresář / soubor neexistuje.");
    EXPECT_EQ(messages[0].caption, "Upozornění");
    EXPECT_FALSE(fs::exists(driveC / "TAVO"));
    EXPECT_TRUE(terminated());
    EXPECT_EQ(Form1->Gauge1->Tag, 0);
}

TEST(CopyProgress, PositionIsCurDivMaxDiv100) {
    struct Case {
        int64_t max, cur;
        int position;
    } cases[] = {
        {1000, 0, 0},       {1000, 10, 1},     {1000, 999, 99},     {1000, 1000, 100},
        {1099, 1099, 109},  // above 100: the bar shows full
        {99, 0, 0},         {99, 98, 0},       {99, 99, 100},       {0, 0, 100},  // no division by 0
        {100, 50, 50},      {2147483647, 2147483647, 100},          {2147483647, 1073741823, 50},
        {5368709120, 2684354560, 50},           {5368709120, 5368709120, 100},  // 5 GiB item
        {(int64_t(1) << 40) + 99, (int64_t(1) << 40) + 99, 100},
    };
    ui::application().Initialize(ui::BackendKind::Headless);
    TForm1 form;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.max) + " " + std::to_string(c.cur));
        form.XCopy1ZmenaSize(&form.XCopy1, c.max, c.cur);
        EXPECT_EQ(form.Gauge1->Position, c.position);
    }
}

class Commands : public ViewerWindows {
protected:
    fs::path out() const { return machine.root() / "out"; }
    // A program on the CD that writes its working folder and arguments into out/<name>.
    void writeRecorder(const std::string& relative, const std::string& name) {
        fs::create_directories(out());
        write(relative, "#!/bin/sh\n{ pwd -P; for a; do printf '%s\\n' \"$a\"; done; } > '" + (out() / name).string() + ".tmp' && mv '" +
                            (out() / name).string() + ".tmp' '" + (out() / name).string() + "'\n");
        fs::permissions(cd / relative, fs::perms::owner_all, fs::perm_options::add);
    }
};

TEST_F(Commands, RunQuotesParametersOnWindows95AndEnds) {
    writeRecorder("demo/bin/go.sh", "run");
    open("demo.kdx");
    clickOn(Form1->spust);
    EXPECT_EQ(Form1->ParamText, "\"-x\"");
    EXPECT_TRUE(terminated());
    EXPECT_FALSE(Form1->StartFailed);
    ASSERT_TRUE(waitForFile(out() / "run"));
    // The quotes group the text; the program receives -x in the folder of the run file.
    EXPECT_EQ(readFile(out() / "run"), fs::canonical(cd / "demo" / "bin").string() + "\n-x\n");
}

TEST_F(Commands, InstallStartsWithoutParametersAndEnds) {
    writeRecorder("demo/bin/go.sh", "inst");
    open("demo.kdx");
    clickOn(Form1->inst);
    EXPECT_TRUE(terminated());
    ASSERT_TRUE(waitForFile(out() / "inst"));
    EXPECT_EQ(readFile(out() / "inst"), fs::canonical(cd / "demo" / "bin").string() + "\n");
}

TEST_F(Commands, MissingProgramIsShownInABoxSaidOnStandardErrorAndFails) {
    // demo.kdx names bin\go.sh for both commands; nothing lies there now.
    fs::remove(cd / "demo" / "bin" / "go.sh");
    for (const char* command : {"spust", "inst"}) {
        SCOPED_TRACE(command);
        open("demo.kdx");
        Form1->StartFailed = false;
        messages.clear();
        testing::internal::CaptureStderr();
        clickOn(Form1->findControl(command));
        std::string said = testing::internal::GetCapturedStderr();
        EXPECT_TRUE(terminated());
        EXPECT_TRUE(Form1->StartFailed);
        EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
        EXPECT_NE(said.find("orvana: cannot start E:\\demo\\bin\\go.sh: "), std::string::npos) << said;
        EXPECT_NE(said.find("does not exist"), std::string::npos) << said;
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0].caption, "Chyba");
        EXPECT_EQ(messages[0].icon, platform::MessageBoxIcon::Error);
        EXPECT_EQ(messages[0].text, "Program E:\\demo\\bin\\go.sh nelze spustit: soubor neexistuje.");
    }
}

TEST_F(Commands, TabReachesTheCommandsTheItemOffersInReadingOrder) {
    struct Case {
        const char* item;
        std::vector<std::string> order;  // two rounds of Tab
    } cases[] = {
        {"demo.kdx", {"b1", "inst", "cop", "spust", "konec", "b1"}},
        {"nocopy.kdx", {"spust", "konec", "spust"}},
        {"konec.kdx", {"konec", "konec"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        open(c.item);
        Form1->SetFocus(nullptr);
        std::vector<std::string> order;
        for (size_t i = 0; i < c.order.size(); ++i) {
            Form1->keyDown(ui::VK_TAB);
            order.push_back(Form1->ActiveControl()->Name);
        }
        EXPECT_EQ(order, c.order);
    }
    // Space on the exit command ends the viewer as a click does.
    EXPECT_FALSE(terminated());
    Form1->keyDown(ui::VK_SPACE);
    EXPECT_TRUE(terminated());
}

TEST_F(Commands, UnavailableRunAndInstallDoNothing) {
    open("konec.kdx");
    clickOn(Form1->spust);
    clickOn(Form1->inst);
    EXPECT_FALSE(terminated());
    clickOn(Form1->konec);
    EXPECT_TRUE(terminated());
}

TEST_F(Commands, ShellTextOver255CharactersIsPassedWhole) {
    // A real source folder whose path is longer than 255 characters: the program in it, not
    // one named by a cut path, is started.
    std::string longFolder = "demo/" + std::string(125, 'x') + "/" + std::string(125, 'y');
    writeRecorder(longFolder + "/bin/go.sh", "long");
    open("demo.kdx");
    std::string winFolder = "E:\\demo\\" + std::string(125, 'x') + "\\" + std::string(125, 'y') + "\\";
    ASSERT_GT(winFolder.size(), 255u);
    Form1->Label1->Caption = winFolder;
    clickOn(Form1->spust);
    EXPECT_TRUE(terminated());
    EXPECT_TRUE(waitForFile(out() / "long"));
}

TEST_F(Commands, ChangeTargetFillsAnEmptyNameAndShowsTheDialog) {
    open("demo.kdx");
    clickOn(Form1->b1);
    EXPECT_TRUE(Form2->Visible());
    EXPECT_EQ(Form2->Edit1->Text(), "Demo");
    EXPECT_FALSE(terminated());
    // A name typed before stays.
    Form2->Hide();
    Form2->Edit1->SetText("Jinam");
    clickOn(Form1->b1);
    EXPECT_EQ(Form2->Edit1->Text(), "Jinam");
}

TEST_F(Commands, ChangeTargetWithoutCopyDoesNothing) {
    open("nocopy.kdx");
    clickOn(Form1->b1);
    EXPECT_FALSE(Form2->Visible());
    EXPECT_EQ(Form2->Edit1->Text(), "");
}

TEST_F(Commands, ShowingTheWindowShowsTheFreeSpaceOfDriveC) {
    machine.addDrive('d');
    Form2->DriveComboBox1->SetDrive('d');
    open("demo.kdx");
    EXPECT_EQ(Form2->DriveComboBox1->Drive(), 'c');
    EXPECT_GT(Form1->FreeSpace, 0);
    EXPECT_EQ(Form1->Label5->Caption, FormatBajtu(Form1->FreeSpace));
}
