// The target folder dialog: its window, the composed path, OK, Cancel, Enter and Escape, and
// the drive box going back to drive c:.
#include "ViewerWindows.h"

using namespace viewertest;

class TargetDialog : public ViewerWindows {
protected:
    void SetUp() override {
        ViewerWindows::SetUp();
        fs::create_directories(driveC / "Games");
        fs::create_directories(driveC / "TAVO");
        open("demo.kdx");
    }
    // Opens the dialog with the change-target command, as the user does.
    void openDialog() { clickOn(Form1->b1); }
};

TEST_F(TargetDialog, IsAStayOnTopDialogStartingOnDriveC) {
    EXPECT_EQ(Form2->ClassName, "TForm2");
    EXPECT_EQ(Form2->Caption, platform::fromUtf8("Cílový adresář"));
    EXPECT_EQ(Form2->ClientWidth, 219);
    EXPECT_EQ(Form2->ClientHeight, 265);
    EXPECT_EQ(Form2->FormStyle, ui::FormStyle::StayOnTop);
    EXPECT_TRUE(Form2->KeyPreview);
    EXPECT_EQ(Form2->DriveComboBox1->Drive(), 'c');
    EXPECT_EQ(Form2->DriveComboBox1->DirList(), Form2->DirectoryListBox1);
    EXPECT_EQ(Form2->Button1->Caption, "OK");
    EXPECT_EQ(Form2->Button2->Caption, platform::fromUtf8("Zrušit"));
    EXPECT_FALSE(Form2->Visible());
}

TEST_F(TargetDialog, ComposesFolderAndName) {
    struct Case {
        const char* folder;
        const char* name;
        const char* path;
    } cases[] = {
        {"C:\\", "Demo", "C:\\Demo"},
        {"C:\\Games", "Demo", "C:\\Games\\Demo"},
        {"C:\\Games", "", "C:\\Games"},
        {"C:\\", "", "C:\\"},
    };
    openDialog();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.folder) + " + " + c.name);
        // Both orders: the name typed after the folder was chosen, and the other way round.
        Form2->DirectoryListBox1->SetDirectory(c.folder);
        Form2->Edit1->SetText(c.name);
        EXPECT_EQ(Form2->Label1->Caption, c.path);
        Form2->Edit1->SetText("x");
        Form2->DirectoryListBox1->SetDirectory("C:\\TAVO");
        Form2->Edit1->SetText(c.name);
        Form2->DirectoryListBox1->SetDirectory(c.folder);
        EXPECT_EQ(Form2->Label1->Caption, c.path);
    }
}

TEST_F(TargetDialog, OkSetsTheTargetAndRefreshesTheFreeSpace) {
    openDialog();
    Form2->DirectoryListBox1->SetDirectory("C:\\Games");
    Form1->Label5->Caption = "old";
    clickOn(Form2->Button1);
    EXPECT_EQ(Form1->Label2->Caption, "C:\\Games\\Demo");
    EXPECT_NE(Form1->Label5->Caption, "old");
    EXPECT_FALSE(Form2->Visible());
    // That folder on drive c: is still chosen when the dialog opens again.
    openDialog();
    EXPECT_EQ(Form2->DirectoryListBox1->Directory(), "C:\\Games");
    EXPECT_EQ(Form2->Label1->Caption, "C:\\Games\\Demo");
}

TEST_F(TargetDialog, CancelLeavesTheTarget) {
    openDialog();
    Form2->DirectoryListBox1->SetDirectory("C:\\Games");
    clickOn(Form2->Button2);
    EXPECT_FALSE(Form2->Visible());
    EXPECT_EQ(Form1->Label2->Caption, "C:\\TAVO\\Demo");
}

TEST_F(TargetDialog, EnterAcceptsFromTheNameBoxTheListAndTheDriveBox) {
    for (ui::Control* focused : {static_cast<ui::Control*>(Form2->Edit1),
                                 static_cast<ui::Control*>(Form2->DirectoryListBox1),
                                 static_cast<ui::Control*>(Form2->DriveComboBox1)}) {
        SCOPED_TRACE(focused->Name);
        Form1->Label2->Caption = "old";
        openDialog();
        Form2->SetFocus(focused);
        Form2->keyDown(ui::VK_RETURN);
        EXPECT_FALSE(Form2->Visible());
        EXPECT_EQ(Form1->Label2->Caption, Form2->Label1->Caption);
    }
}

TEST_F(TargetDialog, EnterInTheListAcceptsThenOpensTheHighlightedFolder) {
    fs::create_directories(driveC / "Games" / "Arcade");
    openDialog();
    auto* list = Form2->DirectoryListBox1;
    list->SetDirectory("C:\\Games");
    Form2->SetFocus(list);
    Form2->keyDown(ui::VK_DOWN);  // from the current folder to its sub-folder
    ASSERT_EQ(list->Items()[size_t(list->ItemIndex)].text, "Arcade");
    Form2->keyDown(ui::VK_RETURN);
    EXPECT_FALSE(Form2->Visible());
    // OK takes the current folder; the list then opens the highlighted one, as a double-click.
    EXPECT_EQ(Form1->Label2->Caption, "C:\\Games\\Demo");
    EXPECT_EQ(list->Directory(), "C:\\Games\\Arcade");
}

TEST_F(TargetDialog, EnterOnCancelCancelsAndEscapeDoesNotClose) {
    openDialog();
    Form2->DirectoryListBox1->SetDirectory("C:\\Games");
    Form2->SetFocus(Form2->Edit1);
    Form2->keyDown(ui::VK_ESCAPE);
    EXPECT_TRUE(Form2->Visible());
    Form2->SetFocus(Form2->Button2);
    Form2->keyDown(ui::VK_RETURN);
    EXPECT_FALSE(Form2->Visible());
    EXPECT_EQ(Form1->Label2->Caption, "C:\\TAVO\\Demo");
}

TEST_F(TargetDialog, OkOnAnotherDriveThenReopenIsBackOnDriveC) {
    fs::create_directories(machine.addDrive('d') / "Games");
    openDialog();
    Form2->DirectoryListBox1->SetDirectory("C:\\Games");  // the current folder of drive c:
    Form2->DriveComboBox1->SetDrive('d');
    Form2->DirectoryListBox1->SetDirectory("D:\\Games");
    EXPECT_EQ(Form2->Label1->Caption, "D:\\Games\\Demo");
    clickOn(Form2->Button1);
    EXPECT_EQ(Form1->Label2->Caption, "D:\\Games\\Demo");
    // The free-space line still speaks of drive c:, and the dialog is back there.
    EXPECT_EQ(Form2->DriveComboBox1->Drive(), 'c');
    openDialog();
    EXPECT_EQ(Form2->DirectoryListBox1->Directory(), "C:\\Games");
    EXPECT_EQ(Form2->Label1->Caption, "C:\\Games\\Demo");
}
