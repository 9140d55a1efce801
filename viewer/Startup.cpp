// The viewer's entry: one viewer window per machine; a second start hands its descriptor to
// the open window and ends.
#include "viewer/Startup.h"

#include <chrono>
#include <exception>
#include <iostream>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "cdlocation/CdLocation.h"
#include "platform/Atoms.h"
#include "platform/CodePage.h"
#include "platform/Machine.h"
#include "platform/MessageBox.h"
#include "platform/Profile.h"
#include "platform/Program.h"
#include "platform/WinPath.h"
#include "platform/WindowMessages.h"
#include "ui/Application.h"
#include "viewer/Main.h"
#include "viewer/Sel.h"

namespace {

constexpr const char* windowClass = "TForm1";
constexpr const char* windowCaption = "Tavo Orvana";
// The answers of the window procedure to a hand-off: its item was taken (loaded or queued);
// it was refused for good (a name that did not arrive whole); or it was refused because the
// window is ending, and another window or the start itself is to show it. No answer at all (0)
// comes from a window that went before it read the item.
constexpr intptr_t handOffTaken = 1;
constexpr intptr_t handOffRefused = 2;
constexpr intptr_t handOffEnding = 3;

std::string& programFolderOverride() {
    static std::string folder;
    return folder;
}

// How long a second start waits for the open window to take its item. The window takes it
// at once whenever it handles messages, also during a copy or under a message box; only a
// long stretch without messages (a scan of a slow CD) makes the wait long.
std::chrono::milliseconds handOffTimeout = std::chrono::minutes(5);

// The running viewer restores itself on the key, takes the descriptor while we wait for the
// answer, and comes to the front. Gives the window's answer, one of the above or 0;
// `answered` tells a 0 its procedure gave from one of a window that went or never answered.
intptr_t handOff(const platform::WindowHandle& window, uint32_t nextInstanceMsg, const std::string& path,
                 bool* answered = nullptr) {
    platform::postMessage(window, platform::wmKeyDown, 0, 0);
    platform::setFocus(window);
    // A path over 255 characters gives no atom: the window is sent 0 and keeps its item.
    uint16_t atom = platform::globalAddAtom(path);
    intptr_t answer = platform::sendMessage(window, nextInstanceMsg, 0, atom, handOffTimeout, answered);
    // Deleted only now: the window has read the name, or will never take it.
    platform::globalDeleteAtom(atom);
    platform::setForegroundWindow(window);
    return answer;
}

int runViewer(const std::string& descriptorPath, uint32_t nextInstanceMsg, bool mayHandOff);

// A second start whose item did not arrive. A window that is ending refuses new items (a
// run-immediately item it still takes while its message loop runs): the item goes to the
// window found next, and once none is left, this start shows it itself, as a first start
// would. Only an item that no window took and no start of its own could show is reported.
// A window asked again never takes an item twice: one it refused it has not loaded.
// A window whose procedure answers 0 twice (one that is no viewer, or never reads its items)
// is not asked for minutes more: the item is reported at once. A 0 of a window that went
// before it answered does not count: the place it had is soon another viewer's.
int handOffTo(const platform::WindowHandle& window, uint32_t nextInstanceMsg, const std::string& path) {
    bool answered = false;
    intptr_t answer = handOff(window, nextInstanceMsg, path, &answered);
    if (answer == handOffTaken)
        return 0;
    std::map<std::string, int> refusedByZero;  // window address -> zero answers of its procedure
    platform::WindowHandle asked = window;
    const auto deadline = std::chrono::steady_clock::now() + handOffTimeout;
    while (answer != handOffRefused && std::chrono::steady_clock::now() < deadline) {
        if (answer == 0 && answered && ++refusedByZero[asked.address] > 1)
            break;
        auto next = platform::findWindow(windowClass, windowCaption);
        if (!next)
            return runViewer(path, nextInstanceMsg, true);
        std::this_thread::sleep_for(std::chrono::milliseconds(50));  // until the ending one has gone
        asked = *next;
        answer = handOff(asked, nextInstanceMsg, path, &answered);
        if (answer == handOffTaken)
            return 0;
    }
    if (platform::hasDisplay())
        ui::application().Initialize();
    platform::messageBox(platform::fromUtf8("Otevřené okno programu položku nepřevzalo: ") + platform::shownPath(path),
                         platform::fromUtf8("Chyba"), platform::MessageBoxButtons::Ok,
                         platform::MessageBoxIcon::Error);
    return 1;
}

void raiseMainWindow() {
    ui::application().Restore();
    if (Form1)
        Form1->BringToFront();
}

// Form1's window procedure as other processes reach it.
intptr_t mainWindowProcedure(uint32_t msg, uintptr_t wParam, intptr_t lParam) {
    if (!Form1)
        return 0;
    bool taken = false;
    try {
        if (Form1->WndProc(msg, wParam, lParam, &taken)) {
            if (taken)
                return handOffTaken;
            return ui::application().Terminated() ? handOffEnding : handOffRefused;
        }
        // The form's default handling: a key reaches the form as any key would.
        if (msg == platform::wmKeyDown)
            Form1->keyDown(static_cast<int>(wParam));
    } catch (...) {
        // The sender is answered first; the standard error report then shows the error
        // from the message loop.
        std::exception_ptr error = std::current_exception();
        ui::application().post([error] { std::rethrow_exception(error); });
        if (taken)
            return handOffTaken;  // the item was taken; its load failed in front of the user
        if (msg == NextInstanceMessage())
            return handOffRefused;
    }
    return 0;
}

// The viewer role: the window, the loaded item and the message loop.
int runViewer(const std::string& descriptorPath, uint32_t nextInstanceMsg, bool mayHandOff) {
    // Published before anything else, so that a second start made meanwhile finds this
    // window; what it sends waits in the endpoint until the message loop runs.
    auto endpoint = std::make_unique<platform::WindowEndpoint>(windowClass, windowCaption, mainWindowProcedure);
    if (mayHandOff && endpoint->valid() && !endpoint->first()) {
        // Another viewer was published in the same moment: one window only, so this start
        // hands its item over as a later start would.
        endpoint.reset();
        if (auto window = platform::findWindow(windowClass, windowCaption))
            return handOffTo(*window, nextInstanceMsg, descriptorPath);
        endpoint = std::make_unique<platform::WindowEndpoint>(windowClass, windowCaption, mainWindowProcedure);
    }

    ui::Application& app = ui::application();
    app.Initialize();
    app.Title = "Tavo Orvana";
    auto mainForm = std::make_unique<TForm1>();
    Form1 = mainForm.get();
    auto dialog = std::make_unique<TForm2>();
    Form2 = dialog.get();
    SetApplicationMessagePump(ProcessMessagesDuringWork);

    endpoint->onSetFocus(raiseMainWindow);
    endpoint->onRestore(raiseMainWindow);
    endpoint->onForeground(raiseMainWindow);
    if (endpoint->valid())
        app.watchEvents(endpoint->eventSource(), [e = endpoint.get()] { e->dispatch(); });
    else  // the window still serves, but a second start will open a window of its own
        std::cerr << "orvana: no private runtime folder: later starts cannot find this window\n";

    int status = 0;
    try {
        Form1->ScanAfterShow = !app.headless();
        if (Form1->LoadDescriptor(descriptorPath)) {
            if (app.headless()) {
                std::cerr << "orvana: no display: the viewer window cannot be shown\n";
                status = 1;
            } else {
                app.Run();
            }
        }
    } catch (const std::exception& e) {
        // A source that cannot be measured: reported, and the window is never shown.
        app.ShowException(e);
        status = 1;
    }
    if (Form1->StartFailed)
        status = 1;

    if (endpoint->valid())
        app.unwatchEvents(endpoint->eventSource());
    endpoint.reset();
    SetApplicationMessagePump({});
    Form2 = nullptr;
    dialog.reset();
    Form1 = nullptr;
    mainForm.reset();
    return status;
}

} // namespace

uint32_t NextInstanceMessage() { return platform::registerWindowMessage("Next Instance"); }

bool IsDescriptorPath(const std::string& path) {
    return platform::upperCase(platform::winpath::extractFileExt(path)) == ".KDX";
}

std::string ProgramFolder() {
    if (!programFolderOverride().empty())
        return programFolderOverride();
    return platform::programFolder();
}

void SetProgramFolder(const std::string& windowsFolder) {
    programFolderOverride() = windowsFolder.empty() ? "" : platform::winpath::includeTrailingBackslash(windowsFolder);
}

std::chrono::milliseconds HandOffTimeout() { return handOffTimeout; }

void SetHandOffTimeout(std::chrono::milliseconds timeout) { handOffTimeout = timeout; }

std::string MainCdIniPath() {
    // The CD location as the loading reads it: Drive and Root with their defaults.
    const std::string cdContent = cdlocation::viewerCdLocation().path();
    const std::string folder = ProgramFolder();
    if (platform::winpath::liesInside(folder, cdContent))
        return folder + "test\\maincd.ini";
    // A viewer installed on the machine serves a CD that carries its own viewer folder; the
    // CD's proposal lies there. The path finds its names on the CD whatever their case.
    return cdContent + "data\\test\\maincd.ini";
}

int OrvanaMain(int argc, char** argv) {
    // The class of every window of the viewer, as the desktop entry's StartupWMClass names it.
    ui::application().WindowClass = "orvana";
    // The first argument is the path, as the OS has split the command line.
    const std::vector<std::string> arguments = platform::programArguments(argc, argv);
    std::string descriptorPath = arguments.empty() ? "" : arguments.front();
    if (!IsDescriptorPath(descriptorPath)) {
        // With a display the notice is a window, so the backend that draws it comes first.
        if (platform::hasDisplay())
            ui::application().Initialize();
        platform::messageBox(platform::fromUtf8("Parametrem programu není soubor .kdx"),
                             platform::fromUtf8("Upozornění"), platform::MessageBoxButtons::Ok,
                             platform::MessageBoxIcon::Information);
        std::cerr << "orvana: usage: orvana DESCRIPTOR.kdx (the path of a .kdx file)\n";
        return 1;
    }
    uint32_t nextInstanceMsg = NextInstanceMessage();
    if (auto window = platform::findWindow(windowClass, windowCaption))
        return handOffTo(*window, nextInstanceMsg, descriptorPath);
    return runViewer(descriptorPath, nextInstanceMsg, true);
}
