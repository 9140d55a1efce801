// The main window's procedure: a descriptor handed over by a second start in a global atom.
#include <sys/stat.h>

#include <cstdlib>

#include "ViewerWindows.h"
#include "platform/Atoms.h"
#include "platform/MessageBox.h"
#include "platform/WindowMessages.h"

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
