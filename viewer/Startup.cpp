// The viewer's entry: one viewer window per machine; a second start hands its descriptor to
// the open window and ends.
#include "viewer/Startup.h"

#include <exception>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "platform/Atoms.h"
#include "platform/CodePage.h"
#include "platform/Machine.h"
#include "platform/MessageBox.h"
#include "platform/Program.h"
#include "platform/WinPath.h"
#include "platform/WindowMessages.h"
#include "ui/Application.h"
#include "viewer/Main.h"
#include "viewer/Sel.h"

namespace {

constexpr const char* windowClass = "TForm1";
constexpr const char* windowCaption = "Tavo Orvana";

std::string& programFolderOverride() {
    static std::string folder;
    return folder;
}

// The running viewer restores itself on the key, loads the descriptor while we wait for the
// answer, and comes to the front.
void handOff(const platform::WindowHandle& window, uint32_t nextInstanceMsg, const std::string& path) {
    platform::postMessage(window, platform::wmKeyDown, 0, 0);
    platform::setFocus(window);
    // A path over 255 characters gives no atom: the window is sent 0 and keeps its item.
    uint16_t atom = platform::globalAddAtom(path);
    platform::sendMessage(window, nextInstanceMsg, 0, atom);
    platform::globalDeleteAtom(atom);
    platform::setForegroundWindow(window);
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
    try {
        if (Form1->WndProc(msg, wParam, lParam))
            return 0;
        // The form's default handling: a key reaches the form as any key would.
        if (msg == platform::wmKeyDown)
            Form1->keyDown(static_cast<int>(wParam));
    } catch (...) {
        // The sender is answered first; the standard error report then shows the error
        // from the message loop.
        std::exception_ptr error = std::current_exception();
        ui::application().post([error] { std::rethrow_exception(error); });
    }
    return 0;
}

// The viewer role: the window, the loaded item and the message loop.
int runViewer(const std::string& descriptorPath, uint32_t nextInstanceMsg) {
    // Published before anything else, so that a second start made meanwhile finds this
    // window; what it sends waits in the endpoint until the message loop runs.
    auto endpoint = std::make_unique<platform::WindowEndpoint>(windowClass, windowCaption, mainWindowProcedure);
    if (endpoint->valid() && !endpoint->first()) {
        // Another viewer was published in the same moment: one window only, so this start
        // hands its item over as a later start would.
        endpoint.reset();
        if (auto window = platform::findWindow(windowClass, windowCaption)) {
            handOff(*window, nextInstanceMsg, descriptorPath);
            return 0;
        }
        endpoint = std::make_unique<platform::WindowEndpoint>(windowClass, windowCaption, mainWindowProcedure);
    }

    ui::Application& app = ui::application();
    app.Initialize();
    app.Title = "Tavo Orvana";
    auto mainForm = std::make_unique<TForm1>();
    Form1 = mainForm.get();
    auto dialog = std::make_unique<TForm2>();
    Form2 = dialog.get();
    SetApplicationMessagePump([] { ui::application().ProcessMessages(); });

    endpoint->onSetFocus(raiseMainWindow);
    endpoint->onRestore(raiseMainWindow);
    endpoint->onForeground(raiseMainWindow);
    if (endpoint->valid())
        app.watchEvents(endpoint->eventSource(), [e = endpoint.get()] { e->dispatch(); });

    int status = 0;
    try {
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

std::string MainCdIniPath() { return ProgramFolder() + "test\\maincd.ini"; }

int OrvanaMain(int argc, char** argv) {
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
        return 0;
    }
    uint32_t nextInstanceMsg = platform::registerWindowMessage("Next Instance");
    if (auto window = platform::findWindow(windowClass, windowCaption)) {
        handOff(*window, nextInstanceMsg, descriptorPath);
        return 0;
    }
    return runViewer(descriptorPath, nextInstanceMsg);
}
