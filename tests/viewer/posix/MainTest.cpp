// The main window's procedure: a descriptor handed over by a second start in a global atom.
#include <sys/stat.h>

#include <cstdlib>

#include "ViewerWindows.h"
#include "platform/Atoms.h"
#include "platform/MessageBox.h"
#include "platform/WindowMessages.h"
#include "viewer/NumberFormat.h"

using namespace viewertest;

// Atoms and registered messages live in a runtime folder of the test's own.
class WndProc : public ViewerWindows {
protected:
    uint32_t nextInstance = 0;
    void SetUp() override {
        ViewerWindows::SetUp();
        machine.useOwnRuntimeFolder();
        nextInstance = platform::registerWindowMessage("Next Instance");
        ASSERT_NE(nextInstance, 0u);
    }
    // What a second start sends: the path in an atom, deleted after the send.
    bool handOver(const std::string& path) {
        uint16_t atom = platform::globalAddAtom(path);
        bool handled = Form1->WndProc(nextInstance, 0, atom);
        platform::globalDeleteAtom(atom);
        return handled;
    }
    // A descriptor whose Windows path is exactly `length` characters long.
    std::string descriptorOfLength(size_t length, const std::string& name) {
        std::string path = "E:\\";
        std::string relative;
        while (path.size() + 6 + 50 < length) {  // folders of 49 characters and a "\"
            relative += std::string(49, 'f') + "/";
            path += std::string(49, 'f') + "\\";
        }
        std::string file(length - path.size() - 4, 'd');
        write(relative + file + ".kdx", "[install]\nname=" + name + "\n");
        path += file + ".kdx";
        EXPECT_EQ(path.size(), length);
        return path;
    }
};

TEST_F(WndProc, LoadsTheHandedOverDescriptor) {
    open("demo.kdx");
    EXPECT_TRUE(handOver("E:\\items\\konec.kdx"));
    EXPECT_EQ(Form1->ItemName, "Jen konec");
    EXPECT_EQ(Form1->Label4->Caption, "Jen konec");
    EXPECT_FALSE(terminated());
}

TEST_F(WndProc, ReadsAPathOf254CharactersWhole) {
    open("demo.kdx");
    EXPECT_TRUE(handOver(descriptorOfLength(254, "Dlouha")));
    EXPECT_EQ(Form1->ItemName, "Dlouha");
}

TEST_F(WndProc, KeepsTheItemWhenNoWholePathArrives) {
    open("demo.kdx");
    struct Case {
        const char* what;
        std::string path;
    } cases[] = {
        {"255 characters: the table takes it, the window cannot read it whole", descriptorOfLength(255, "Cut")},
        {"256 characters: no atom at all", descriptorOfLength(256, "None")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_TRUE(handOver(c.path));
        EXPECT_EQ(Form1->ItemName, "Demo");
        EXPECT_EQ(Form1->Label1->Caption, "E:\\demo\\");
    }
    EXPECT_TRUE(Form1->WndProc(nextInstance, 0, 0));  // atom 0
    EXPECT_EQ(Form1->ItemName, "Demo");
}

TEST_F(WndProc, PassesOtherMessagesOn) {
    open("demo.kdx");
    uint16_t atom = platform::globalAddAtom("E:\\items\\konec.kdx");
    EXPECT_FALSE(Form1->WndProc(platform::wmKeyDown, 0, atom));
    EXPECT_FALSE(Form1->WndProc(platform::registerWindowMessage("Another Message"), 0, atom));
    platform::globalDeleteAtom(atom);
    EXPECT_EQ(Form1->ItemName, "Demo");
}

TEST_F(WndProc, KeepsAPathHandedOverDuringACopyForLater) {
    open("demo.kdx");
    Form1->Gauge1->Tag = 1;  // the busy mark of a running copy
    Form1->CopyRunning = true;
    EXPECT_TRUE(handOver("E:\\items\\konec.kdx"));
    EXPECT_EQ(Form1->PendingDescriptors, std::deque<std::string>{"E:\\items\\konec.kdx"});
    EXPECT_EQ(Form1->ItemName, "Demo");
    EXPECT_EQ(Form1->SrcPath, "E:\\demo\\");
}

TEST_F(WndProc, RunImmediatelyItemEndsTheRunningViewer) {
    open("demo.kdx");
    write("items/ihned.kdx", "[install]\nname=Ihned\nalone=1\n");  // nothing to start
    EXPECT_TRUE(handOver("E:\\items\\ihned.kdx"));
    EXPECT_TRUE(terminated());
}

TEST_F(WndProc, TellsWhetherTheItemWasTaken) {
    open("demo.kdx");
    uint16_t atom = platform::globalAddAtom("E:\\items\\konec.kdx");
    bool taken = false;
    EXPECT_TRUE(Form1->WndProc(nextInstance, 0, atom, &taken));
    EXPECT_TRUE(taken);
    platform::globalDeleteAtom(atom);
    EXPECT_TRUE(Form1->WndProc(nextInstance, 0, 0, &taken));
    EXPECT_FALSE(taken) << "atom 0 carries no item";
    // A viewer that is ending leaves the item to the second start.
    ui::application().Terminate();
    atom = platform::globalAddAtom("E:\\items\\demo.kdx");
    EXPECT_TRUE(Form1->WndProc(nextInstance, 0, atom, &taken));
    platform::globalDeleteAtom(atom);
    EXPECT_FALSE(taken);
    EXPECT_EQ(Form1->ItemName, "Jen konec");
}

TEST_F(WndProc, ItemsHandedOverUnderAnOpenMessageBoxWaitUntilItIsClosed) {
    open("demo.kdx");
    whileMessageShown = [&] {
        EXPECT_TRUE(handOver("E:\\items\\nocopy.kdx"));
        EXPECT_TRUE(handOver("E:\\items\\konec.kdx"));
        ui::application().ProcessMessages();  // the box's own loop runs meanwhile
        EXPECT_EQ(Form1->ItemName, "Demo") << "the box still speaks of the item shown";
    };
    platform::messageBox("Chyba", "Orvana");
    whileMessageShown = nullptr;
    EXPECT_EQ(Form1->ItemName, "Demo");
    std::vector<std::string> loaded;
    // Both load once the box is closed, in the order they came.
    while (!Form1->PendingDescriptors.empty()) {
        loaded.push_back(Form1->PendingDescriptors.front());
        ui::application().ProcessMessages();
    }
    EXPECT_EQ(loaded.front(), "E:\\items\\nocopy.kdx");
    EXPECT_EQ(Form1->ItemName, "Jen konec");
    // With no box open, a hand-off loads at once.
    EXPECT_TRUE(handOver("E:\\items\\demo.kdx"));
    EXPECT_EQ(Form1->ItemName, "Demo");
}

// The scan passes over pending messages as a copy does. What the window does during a scan:
// a hand-off waits and loads after it, a copy click is not taken (the size is not known yet),
// the stop button does what it does when idle, and ending the viewer ends the scan.
TEST_F(WndProc, ScanAnswersMessagesAndLoadsNothingInsideItself) {
    open("demo.kdx");
    write("items/velky.kdx", "[install]\nname=Velky\nsrc=velky\ntgt=Velky\n");
    for (int i = 0; i < 5; ++i)
        write("velky/d" + std::to_string(i) + "/f.bin", std::string(100, 'x'));
    struct Case {
        const char* what;
        std::function<void()> duringScan;
        std::string itemAfter;  // once the scan and what waits behind it are done
        bool ends;
    };
    const Case cases[] = {
        {"hand-off", [&] { EXPECT_TRUE(handOver("E:\\items\\konec.kdx")); }, "Jen konec", false},
        {"copy click", [&] { Form1->copClick(Form1); }, "Velky", false},
        {"stop", [&] { Form1->Button1Click(Form1); }, "Velky", false},
        {"end", [&] { Form1->konecClick(Form1); }, "Velky", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ui::application().reset();
        Form1->SourceSize = 0;
        int passes = 0;
        SetApplicationMessagePump([&] {
            EXPECT_TRUE(Form1->ScanRunning);
            if (++passes == 2)
                c.duringScan();
            ProcessMessagesDuringWork();
            EXPECT_EQ(Form1->ItemName, "Velky") << "nothing loads inside the scan";
        });
        EXPECT_TRUE(Form1->LoadDescriptor("E:\\items\\velky.kdx"));
        SetApplicationMessagePump(nullptr);
        EXPECT_FALSE(Form1->ScanRunning);
        EXPECT_FALSE(Form1->CopyRunning);
        EXPECT_FALSE(fs::exists(driveC / "TAVO" / "Velky"));
        EXPECT_EQ(terminated(), c.ends);
        // Ended: the scan stops at the pass that saw it; else every folder was listed.
        EXPECT_EQ(passes, c.ends ? 2 : 6);
        EXPECT_EQ(Form1->SourceSize, c.ends ? 0 : 500);
        ui::application().ProcessMessages();
        EXPECT_EQ(Form1->ItemName, c.itemAfter);
    }
}

// The first item's folder is measured once the window is shown: its size and the free space
// fill in when the scan ends.
TEST_F(WndProc, FirstFolderIsMeasuredAfterTheWindowIsShown) {
    Form1->ScanAfterShow = true;
    ASSERT_TRUE(Form1->LoadDescriptor("E:\\items\\demo.kdx"));
    Form1->Show();
    EXPECT_TRUE(Form1->ScanRunning);
    EXPECT_EQ(Form1->Label3->Caption, "");
    EXPECT_EQ(Form1->Label5->Caption, "");
    ui::application().ProcessMessages();
    EXPECT_FALSE(Form1->ScanRunning);
    EXPECT_EQ(Form1->SourceSize, 21010);
    EXPECT_EQ(Form1->Label3->Caption, FormatBajtu(21010));
    EXPECT_NE(Form1->Label5->Caption, "");
}
