// TForm2, the target folder dialog.
#include "viewer/Sel.h"

TForm2* Form2 = nullptr;

TForm2::TForm2() : ui::Form("TForm2") {}
void TForm2::DirectoryListBox1Change(ui::Object*) {}
void TForm2::DriveComboBox1Change(ui::Object*) {}
void TForm2::Edit1Change(ui::Object*) {}
void TForm2::FormShow(ui::Object*) {}
void TForm2::FormKeyDown(ui::Object*, int&, ui::ShiftState) {}
void TForm2::Button1Click(ui::Object*) {}
void TForm2::Button2Click(ui::Object*) {}
