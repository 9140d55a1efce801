// The window commands of TForm1: copy, run, install, exit, change of target, stop, progress.
#include "viewer/Main.h"

void TForm1::FormShow(ui::Object*) {}
void TForm1::copClick(ui::Object*) {}
void TForm1::spustClick(ui::Object*) {}
void TForm1::instClick(ui::Object*) {}
void TForm1::konecClick(ui::Object*) {}
void TForm1::b1Click(ui::Object*) {}
void TForm1::Button1Click(ui::Object*) {}
void TForm1::XCopy1ZmenaSize(TXCopy*, int64_t, int64_t) {}
void TForm1::UpdateFreeSpace() {}
