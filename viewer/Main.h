// TForm1, the viewer's main window: its controls, the state of the loaded item, loading a
// descriptor and the window commands.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string>

#include "copyengine/XCopy.h"
#include "ui/Form.h"
#include "ui/Image.h"
#include "ui/Label.h"
#include "ui/Panel.h"
#include "ui/ProgressBar.h"
#include "viewer/ImageButton.h"

class TForm1 : public ui::Form {
public:
    TForm1();
    ~TForm1() override;

    // Controls, in creation order: images and labels paint in this order.
    ui::Image* background;
    ui::Label* Label6;
    ui::Label* Label1;
    ui::Label* Label2;
    ui::Label* Label3;
    ui::Label* Label4;
    ui::Label* Label5;
    ImageButton* b1;
    ui::Image* b1_d;
    ui::Image* copy_f;
    ui::Image* copy_d;
    ui::Image* spust_f;
    ui::Image* spust_d;
    ui::Image* konec_f;
    ui::Image* konec_d;
    ui::Image* spust_i;
    ImageButton* spust;
    ui::Image* copy_i;
    ImageButton* cop;
    ImageButton* konec;
    ui::Image* b1_f;
    ImageButton* inst;
    ui::Image* ins_d;
    ui::Image* ins_f;
    ui::Image* ins_i;
    ui::Panel* Button1;
    ui::ProgressBar* Gauge1;
    TXCopy XCopy1{XCopyVariant::Viewer};

    // The loaded item. Every load clears the strings and flags; SourceSize changes only with
    // a new scan, FreeSpace only through UpdateFreeSpace.
    std::string SrcPath;
    std::string TargetName;
    std::string AloneMode;
    std::string ParamText;
    std::string ItemName;
    std::string Run31, Run95, Setup31, Setup95;
    std::string RunCommand;
    std::string SetupCommand;
    bool Win95Run = false;
    bool CopyEnabled = false;
    std::string LaunchPath;
    double SourceSize = 0;
    double FreeSpace = 0;

    // Set when the run or install command (or a run-immediately item) could not start its
    // program: the viewer then ends with a failure status.
    bool StartFailed = false;
    // Says which program did not start and why, in a box without owner and on standard
    // error, and sets StartFailed.
    void ReportFailedStart(const std::string& program, int result);

    // Descriptors handed over while a copy runs or a message box is open, oldest first:
    // loaded when the copy command has returned (the running copy keeps its folder list,
    // total and target) and no box is open any more (a box never speaks of a later item).
    std::deque<std::string> PendingDescriptors;
    // True while the copy command runs (also during its no-space message). Unlike the busy
    // mark, it is cleared when a copy ends in an error, so later hand-offs load once the
    // error report has been closed.
    bool CopyRunning = false;
    // True from the moment a scan is due until it has ended. The scan processes messages as a
    // copy does; a descriptor handed over meanwhile waits in PendingDescriptors and is loaded
    // when it has ended, so no load (and no second scan) ever runs inside a scan.
    bool ScanRunning = false;
    // Set for the first load: a folder item is then measured once the window is on the
    // screen, and the size and free-space lines fill in when the scan ends.
    bool ScanAfterShow = false;

    // Loading (Main.cpp).
    bool LoadDescriptor(const std::string& path);
    double WindowsVersion();
    // What the item copies and measures: SrcPath, or for an item of mode "2" the file of its
    // run command (else of its setup command) below SrcPath.
    std::string SourcePath() const;
    void RefreshSourceSize();
    void MeasureSource(const std::string& path);

    // The window procedure: the hand-off message of a second start. True when the message was
    // the hand-off (handled here, not passed on).
    // When `taken` is given, it tells whether a handed-over item was loaded or queued.
    bool WndProc(uint32_t msg, uintptr_t wParam, intptr_t lParam, bool* taken = nullptr);
    void FormKeyDown(ui::Object* Sender, int& Key, ui::ShiftState Shift);

    // Commands (Commands.cpp).
    void FormShow(ui::Object* Sender);
    void copClick(ui::Object* Sender);
    void spustClick(ui::Object* Sender);
    void instClick(ui::Object* Sender);
    void konecClick(ui::Object* Sender);
    void b1Click(ui::Object* Sender);
    void Button1Click(ui::Object* Sender);
    void XCopy1ZmenaSize(TXCopy* Sender, int64_t max, int64_t cur);
    void UpdateFreeSpace();
    void RunCopyCommand();
    // Loads the waiting descriptors in the order they came, unless a copy runs or a box is
    // open. When the viewer is ending, only run-immediately items are still started.
    void LoadPendingDescriptors();

    // The pointer over the bare background: every image button loses its hover look.
    void backgroundMouseMove(ui::Object* Sender, ui::ShiftState Shift, int X, int Y);
};

// The program's main window, made at start-up before the target folder dialog.
extern TForm1* Form1;

// Thrown out of a scan when the viewer is ending: the item's size is no longer needed.
struct ScanAbandoned {};

// The viewer's pass over pending messages during a copy or a scan (the copy component's
// message pump): a scan that the user ended the viewer during ends with ScanAbandoned.
void ProcessMessagesDuringWork();
