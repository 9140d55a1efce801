// TForm2, the target folder dialog: a drive, a folder on it and the name of a new
// sub-folder, composed into the target path of the main window.
#pragma once

#include "ui/Button.h"
#include "ui/DirectoryListBox.h"
#include "ui/DriveComboBox.h"
#include "ui/Edit.h"
#include "ui/Form.h"
#include "ui/Label.h"

class TForm2 : public ui::Form {
public:
    TForm2();

    ui::Edit* Edit1;
    ui::DirectoryListBox* DirectoryListBox1;
    ui::DriveComboBox* DriveComboBox1;
    ui::Label* Label1;
    ui::Button* Button1;
    ui::Button* Button2;

    void DirectoryListBox1Change(ui::Object* Sender);
    void DriveComboBox1Change(ui::Object* Sender);
    void Edit1Change(ui::Object* Sender);
    void FormShow(ui::Object* Sender);
    void FormKeyDown(ui::Object* Sender, int& Key, ui::ShiftState Shift);
    void Button1Click(ui::Object* Sender);
    void Button2Click(ui::Object* Sender);
};

// The target folder dialog, made at start-up after the main window.
extern TForm2* Form2;
