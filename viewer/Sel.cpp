// TForm2, the target folder dialog: a drive, a folder on it and the name of a new sub-folder,
// composed into the target path that OK hands to the main window.
#include "viewer/Sel.h"

#include "platform/CodePage.h"
#include "viewer/Main.h"

TForm2* Form2 = nullptr;

namespace {

// The folder and the typed name, joined by one "\" (a drive root already ends with one).
// The name is taken as typed.
std::string ComposeTarget(const std::string& folder, const std::string& name) {
    if (!folder.empty() && folder.back() != '\\' && !name.empty())
        return folder + "\\" + name;
    return folder + name;
}

} // namespace

TForm2::TForm2() : ui::Form("TForm2") {
    Caption = platform::fromUtf8("Cílový adresář");
    ClientWidth = 219;
    ClientHeight = 265;
    FormStyle = ui::FormStyle::StayOnTop;
    KeyPreview = true;

    // Creation order is the tab order: name, folder list, drive box, OK, Zrušit.
    Edit1 = add<ui::Edit>("Edit1");
    Edit1->SetBounds(8, 8, 201, 20);
    DirectoryListBox1 = add<ui::DirectoryListBox>("DirectoryListBox1");
    DirectoryListBox1->SetBounds(8, 40, 201, 145);
    DirectoryListBox1->ItemHeight = 16;
    DriveComboBox1 = add<ui::DriveComboBox>("DriveComboBox1");
    DriveComboBox1->SetBounds(8, 192, 201, 19);
    DriveComboBox1->SetDirList(DirectoryListBox1);
    Label1 = add<ui::Label>("Label1");
    // As wide as the window allows: a longer path keeps its end, cut at the start.
    Label1->SetBounds(8, 218, 203, 13);
    Label1->AutoSize = false;
    Label1->Ellipsis = ui::Ellipsis::AtStart;
    Button1 = add<ui::Button>("Button1");
    Button1->SetBounds(8, 238, 85, 19);
    Button1->Caption = "OK";
    Button2 = add<ui::Button>("Button2");
    Button2->SetBounds(125, 238, 85, 19);
    Button2->Caption = platform::fromUtf8("Zrušit");

    // As a dialog does, it opens with the first control of the tab order in the focus.
    SetFocus(Edit1);

    Edit1->OnChange = [this](ui::Object* s) { Edit1Change(s); };
    DirectoryListBox1->OnChange = [this](ui::Object* s) { DirectoryListBox1Change(s); };
    DriveComboBox1->OnChange = [this](ui::Object* s) { DriveComboBox1Change(s); };
    Button1->OnClick = [this](ui::Object* s) { Button1Click(s); };
    Button2->OnClick = [this](ui::Object* s) { Button2Click(s); };
    OnShow = [this](ui::Object* s) { FormShow(s); };
    OnKeyDown = [this](ui::Object* s, int& key, ui::ShiftState shift) { FormKeyDown(s, key, shift); };
}

void TForm2::DirectoryListBox1Change(ui::Object*) {
    Label1->Caption = ComposeTarget(DirectoryListBox1->Directory(), Edit1->Text());
}
void TForm2::DriveComboBox1Change(ui::Object* Sender) { DirectoryListBox1Change(Sender); }
void TForm2::Edit1Change(ui::Object* Sender) { DirectoryListBox1Change(Sender); }
void TForm2::FormShow(ui::Object* Sender) { DirectoryListBox1Change(Sender); }

// Enter accepts from the name box, the folder list and the drive box; the key goes on to the
// focused control all the same. A focused push button takes Enter itself, and Escape does
// nothing: the dialog has no default or cancel button.
void TForm2::FormKeyDown(ui::Object* Sender, int& Key, ui::ShiftState) {
    if (Key != ui::VK_RETURN)
        return;
    ui::Control* focused = ActiveControl();
    if (focused == Edit1 || focused == DirectoryListBox1 || focused == DriveComboBox1)
        Button1Click(Sender);
}

void TForm2::Button1Click(ui::Object*) {
    Form1->Label2->Caption = Label1->Caption;
    Form1->UpdateFreeSpace();
    Hide();
}

void TForm2::Button2Click(ui::Object*) { Hide(); }
