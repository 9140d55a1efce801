// Tests of the drive box and the folder list box on a temporary machine folder.
#include "ui/DriveComboBox.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "UiTestSupport.h"
#include "support/TempMachine.h"
#include "ui/DirectoryListBox.h"
#include "ui/Form.h"

using namespace ui;

namespace {

struct DriveDialog : uitest::HeadlessApp {
    testsupport::TempMachine machine;
    std::filesystem::path dDrive;
    std::unique_ptr<Form> form;
    DirectoryListBox* list = nullptr;
    DriveComboBox* drives = nullptr;
    std::vector<std::string> log;

    DriveDialog() {
        dDrive = machine.addDrive('d');
        std::filesystem::create_directories(dDrive / "Games" / "Old");
        std::filesystem::create_directories(dDrive / "Apps");
        std::filesystem::create_directories(machine.machine() / "drive_c" / "Work");
        form = std::make_unique<Form>("TForm2");
        list = form->add<DirectoryListBox>("DirectoryListBox1");
        list->SetBounds(8, 40, 201, 145);
        drives = form->add<DriveComboBox>("DriveComboBox1");
        drives->SetDirList(list);
        list->SetDirectory("C:\\");
        list->OnChange = [&](Object*) { log.push_back("list " + list->Directory()); };
        drives->OnChange = [&](Object*) { log.push_back(std::string("drive ") + drives->Drive()); };
    }
};

std::vector<std::string> texts(const DirectoryListBox& list) {
    std::vector<std::string> out;
    for (const auto& item : list.Items())
        out.push_back(std::string(size_t(item.level), '>') + item.text);
    return out;
}

} // namespace

TEST(DriveComboBox, DriveChangeMovesTheListToThatDrivesCurrentFolder) {
    DriveDialog t;
    t.drives->SetDrive('D');
    EXPECT_EQ(t.drives->Drive(), 'd');
    EXPECT_EQ(t.list->Directory(), "D:\\");  // a drive starts at its root
    t.list->SetDirectory("d:\\Games\\");
    t.drives->SetDrive('c');
    EXPECT_EQ(t.list->Directory(), "C:\\");
    t.drives->SetDrive('d');
    EXPECT_EQ(t.list->Directory(), "D:\\Games");  // each drive keeps its own folder
    EXPECT_EQ(t.log, (std::vector<std::string>{"list D:\\", "drive d", "list D:\\Games", "list C:\\", "drive c",
                                               "list D:\\Games", "drive d"}));
}

TEST(DriveComboBox, SettingTheShownDriveChangesNothing) {
    DriveDialog t;
    t.list->SetDirectory("C:\\Work");
    t.log.clear();
    t.drives->SetDrive('C');
    EXPECT_EQ(t.list->Directory(), "C:\\Work");
    EXPECT_TRUE(t.log.empty());
}

TEST(DriveComboBox, UnknownDriveIsRefusedAndListsOnlyExistingDrives) {
    DriveDialog t;
    EXPECT_THROW(t.drives->SetDrive('q'), std::runtime_error);
    EXPECT_EQ(t.drives->Drive(), 'c');
    auto letters = t.drives->Drives();
    EXPECT_NE(std::find(letters.begin(), letters.end(), 'd'), letters.end());
    EXPECT_EQ(std::find(letters.begin(), letters.end(), 'q'), letters.end());
}

TEST(DirectoryListBox, ShowsAncestorsThenSortedSubFolders) {
    DriveDialog t;
    t.list->SetDirectory("D:\\Games");
    EXPECT_EQ(texts(*t.list), (std::vector<std::string>{"D:\\", ">Games", ">>Old"}));
    EXPECT_EQ(t.drives->Drive(), 'd');  // the linked box follows
    t.list->SetDirectory("D:\\");
    EXPECT_EQ(texts(*t.list), (std::vector<std::string>{"D:\\", ">Apps", ">Games"}));
    EXPECT_EQ(t.list->ItemIndex, 0);
    t.list->OpenItem(2);
    EXPECT_EQ(t.list->Directory(), "D:\\Games");
    t.list->OpenItem(0);
    EXPECT_EQ(t.list->Directory(), "D:\\");
}

TEST(DirectoryListBox, DoubleClickOpensAndEnterOpensTheHighlightedEntry) {
    DriveDialog t;
    t.list->SetDirectory("D:\\");
    // Entries are 16 pixels high from 2 pixels inside the box.
    int third = t.list->Top + 2 + 2 * 16 + 4;
    t.form->click(20, third);
    EXPECT_EQ(t.list->Directory(), "D:\\");  // a single click only highlights
    EXPECT_EQ(t.list->ItemIndex, 2);
    t.form->keyDown(VK_RETURN);
    EXPECT_EQ(t.list->Directory(), "D:\\Games");
    t.form->mouseDown(MouseButton::Left, ssDouble, 20, t.list->Top + 2 + 4);
    EXPECT_EQ(t.list->Directory(), "D:\\");
}

TEST(DirectoryListBox, RowsArePaintedWhereClicksFindThem) {
    DriveDialog t;
    t.list->SetDirectory("D:\\");
    for (int i = 0; i < int(t.list->Items().size()); ++i) {
        SCOPED_TRACE(i);
        Rect row = t.list->itemRect(i);
        t.form->click(row.Left + 1, row.Bottom - 1);
        EXPECT_EQ(t.list->ItemIndex, i);
        EXPECT_EQ(t.form->pixel(row.Left, row.Top), clHighlight);
        EXPECT_EQ(t.form->pixel(row.Right - 1, row.Bottom - 1), clHighlight);
    }
}

TEST(DirectoryListBox, LinesShowTheLevelAndOpenFoldersInBrackets) {
    DriveDialog t;
    t.list->SetDirectory("D:\\Games");
    const std::vector<std::string> lines = {"[D:\\]", "   [Games]", "       Old"};
    ASSERT_EQ(t.list->Items().size(), lines.size());
    for (size_t i = 0; i < lines.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(t.list->itemLine(t.list->Items()[i]), lines[i]);
    }
}
