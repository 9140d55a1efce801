// The setup flow: each step in the order the CD expects, with its own message on failure.
#include "setup/SetupFlow.h"

#include <exception>
#include <iostream>

#include "cdlocation/CdLocation.h"
#include "copyengine/XCopy.h"
#include "platform/CodePage.h"
#include "platform/Desktop.h"
#include "platform/Exceptions.h"
#include "platform/File.h"
#include "platform/Files.h"
#include "platform/Machine.h"
#include "platform/MessageBox.h"
#include "platform/Profile.h"
#include "platform/Shell.h"
#include "platform/WinPath.h"
#include "setup/Registration.h"
#include "ui/Application.h"

namespace {

const std::string ApplicationTitle = "Tavo CD Setup";
// Size of the faulty classes.zip that Windows may carry.
constexpr uint64_t FaultyClassesSize = 1051667;
// The setup program lies in a folder such as "data\" right below the content root.
constexpr size_t ProgramFolderLength = 5;
// The viewer as it is installed on the machine, beside the setup program or on the PATH.
constexpr const char* InstalledViewerName = "orvana";
// The viewer as a Windows installation holds it, beside the setup program.
constexpr const char* InstalledWindowsViewerName = "orvana.exe";
// The folder beside classes.zip where the new library is put together before it replaces
// the old one.
constexpr const char* StagingFolderName = "classes.new";

// A box with OK and no icon.
void Notice(const std::string& utf8Text, const char* utf8Caption) {
    platform::messageBox(platform::fromUtf8(utf8Text), platform::fromUtf8(utf8Caption),
                         platform::MessageBoxButtons::Ok, platform::MessageBoxIcon::None);
}

// A line under a message for the user who runs the program from a terminal: what to do about
// it. The message itself keeps the program's own text.
void Advice(const std::string& utf8Line) { std::cerr << "orvset: " << utf8Line << "\n"; }

void MissingLocationAdvice() {
    const std::string winIni = platform::windowsDirectory() + "win.ini";
    Advice("the CD location is missing: write the section [Orvana] with Drive=<drive letter of "
           "the CD>, Root=<folder of the CD content on it, \\ for all of it> and Windows=32 into " +
           platform::userPath(winIni) +
           " (orvcd <CD folder> does it)");
}

// Desktops that keep file types apart from the browsers' settings learn the type too, with
// the viewer that runs here as handler. The desktop knows it as an application type: today's
// browsers show every text type themselves and would never hand a descriptor over. So do the
// browsers that keep handler settings of their own. A failure is ignored, as the registry
// writes are; what the user must do about a browser's file is said on standard error, or in
// a box where the user has no console.
void DeclareToDesktop(const std::string& cdLocation) {
    platform::DesktopFileType type;
    type.mimeType = "application/x-orvana";
    type.formerMimeTypes = {"text/x-orvana"};
    type.description = "TavoCD extend file";
    type.icon = "orvana";  // installed with the viewer; the desktop's own icon elsewhere
    type.globs = {"*.kdx", "*.KDX"};
    type.handlerId = "orvana-cd";
    type.handlerName = "Tavo Orvana";
    type.handlerProgram = DesktopViewer(cdLocation, platform::programFolder());
    type.extension = "kdx";
    (void)platform::declareDesktopFileType(type);
    const std::vector<std::string> notes = platform::declareBrowserFileType(type);
    if (notes.empty())
        return;
    if (!platform::browserNotesInMessageBox()) {
        for (const std::string& note : notes)
            Advice(note);
        return;
    }
    std::string text;
    for (const std::string& note : notes)
        text += (text.empty() ? "" : "\n") + note;
    Notice(text, "Upozornění");
}

bool IsDriveRoot(const std::string& path) {
    return path.size() >= 3 && path[1] == ':' && path[2] == '\\';
}

// Steps 2 to 7; where a step ends the program, it returns. 1 when the program ends on a
// failure it reported, else 0.
int RunSetup() {
    const cdlocation::CdLocation location = cdlocation::setupCdLocation();
    if (location.drive.empty()) {
        Notice("Tavo CD se spouští programem 'tavo.exe'", "Upozornění");
        MissingLocationAdvice();
        return 1;
    }
    const std::string windowsDir = platform::winpath::includeTrailingBackslash(platform::windowsDirectory());

    RegisterDescriptorType(location.drive, location.root, windowsDir,
                           ShellViewer(location.path(), platform::programFolder()));
    DeclareToDesktop(location.path());

    const std::string contentRoot = SetupContentRoot(location.path(), platform::programFolder());
    const int opened = platform::shellOpen("index.htm", "", contentRoot, platform::ShowWindow::Maximized);
    if (opened < 32) {
        Notice("Chyba při spouštění HTML dokumentu.", "Chyba");
        if (std::string advice = platform::shellOpenAdvice(contentRoot + "index.htm", opened); !advice.empty())
            Advice(advice);
        return 1;
    }
    try {
        CheckClassesZip(contentRoot, windowsDir);
    } catch (const std::exception&) {
        Notice("Problém při aktualizaci souboru classes.zip - zkopírujte soubor "
               "'servis\\java\\classes.zip', který naleznete na CD do adresáře Windows a "
               "podadresáře 'JAVA\\CLASSES'.",
               "Chyba");
        return 1;
    }
    return 0;
}

} // namespace

std::string ContentRoot(const std::string& programFolder) {
    if (!IsDriveRoot(programFolder))
        return programFolder;  // no drive to fall back on; the folder itself is all we know
    // Cutting into "X:\" would leave no folder at all: a program in a drive's root folder
    // (or just below it, in a short-named folder) takes the root folder as content root.
    if (programFolder.size() < ProgramFolderLength + 3)
        return programFolder.substr(0, 3);
    return programFolder.substr(0, programFolder.size() - ProgramFolderLength);
}

std::string SetupContentRoot(const std::string& cdLocation, const std::string& programFolder) {
    if (platform::winpath::liesInside(programFolder, cdLocation))
        return ContentRoot(programFolder);
    return platform::winpath::includeTrailingBackslash(cdLocation);
}

std::string ShellViewer(const std::string& cdLocation, const std::string& programFolder) {
    const std::string cdViewer = platform::winpath::includeTrailingBackslash(cdLocation) + "data\\orv32.exe";
    if (platform::winpath::liesInside(programFolder, cdLocation))
        return cdViewer;
    if (const std::string installed = programFolder + InstalledWindowsViewerName; platform::fileExists(installed))
        return installed;
    return cdViewer;
}

std::string DesktopViewer(const std::string& cdLocation, const std::string& programFolder) {
    const std::string cdViewer = platform::winpath::includeTrailingBackslash(cdLocation) + "data\\orv32.exe";
    if (platform::startsNatively(cdViewer))
        return cdViewer;
    if (const std::string beside = programFolder + InstalledViewerName; platform::startsNatively(beside))
        return beside;
    if (std::string onPath = platform::findProgramOnPath(InstalledViewerName); !onPath.empty())
        return onPath;
    return cdViewer;  // nothing better to name; the desktop entry then names the CD's program
}

void CheckClassesZip(const std::string& contentRoot, const std::string& windowsDir) {
    const std::string classesDir = windowsDir + "JAVA\\CLASSES\\";
    const std::string zip = classesDir + "classes.zip";
    if (!platform::fileExists(zip))
        return;
    auto file = platform::File::openRead(zip);
    if (!file)
        throw EFOpenError("Cannot open file " + zip);
    auto size = file->size();
    if (!size)
        throw EInOutError("I/O error " + std::to_string(size.error().value()), size.error().value());
    if (*size != FaultyClassesSize)
        return;
    const platform::MessageBoxResult answer = platform::messageBox(
        platform::fromUtf8("Windows používá chybnou verzi souboru CLASSES.ZIP. Chyba v tomto "
                           "souboru má za následek špatný běh ovládacího programu Tavo CD. "
                           "Chcete jej nahradit ?."),
        "Chyba", platform::MessageBoxButtons::YesNo, platform::MessageBoxIcon::Information);
    if (answer != platform::MessageBoxResult::Yes)
        return;
    file->close();
    ReplaceClassesZip(contentRoot + "servis\\java\\classes.zip", classesDir);
}

void ReplaceClassesZip(const std::string& source, const std::string& classesDir) {
    const std::string zip = classesDir + "classes.zip";
    // Without the CD's copy there is nothing to replace the library with: it stays as it is.
    if (!platform::fileExists(source)) {
        platform::messageBox(platform::fromUtf8("Zdrojový adresář / soubor neexistuje."),
                             platform::fromUtf8("Upozornění"), platform::MessageBoxButtons::Ok,
                             platform::MessageBoxIcon::Error);
        return;
    }
    // The new library is copied beside the old one first. Only a complete copy takes its
    // place, so a full disk or a failed write leaves the old library whole and in use.
    const std::string staging = classesDir + StagingFolderName;
    const std::string staged = staging + "\\classes.zip";
    // Made afresh: whatever lies under that name already (a link, say) is not written into.
    if (std::error_code error = platform::createDirectory(staging))
        throw EInOutError("Cannot create folder " + staging, error.value());
    auto cleanUp = [&] {
        (void)platform::removeFile(staged);
        (void)platform::removeDirectory(staging);
    };
    try {
        TXCopy copy(XCopyVariant::Setup);
        copy.CopyTree(source, staging);
    } catch (...) {
        cleanUp();
        throw;
    }
    if (!platform::fileExists(staged)) {
        cleanUp();
        throw EInOutError("I/O error: " + staged + " was not written", 5);
    }
    // Hidden, system and folder bits, as the CD has always set them. Failures of this and
    // of the rename are ignored on purpose: the new library then replaces the old one under
    // its own name.
    (void)platform::setFileAttributes(zip, 22);
    bool movedAside = !platform::renameFile(zip, classesDir + "classes.old");
    if (std::error_code error = platform::replaceFile(staged, zip)) {
        if (movedAside)
            (void)platform::renameFile(classesDir + "classes.old", zip);
        cleanUp();
        throw EInOutError("I/O error " + std::to_string(error.value()), error.value());
    }
    cleanUp();
}

int OrvsetMain(int /*argc*/, char** /*argv*/) {
    ui::Application& application = ui::application();
    application.WindowClass = "orvset";
    // No window of its own; with a display the message boxes are windows, else console lines.
    application.Initialize();
    application.Title = ApplicationTitle;
    try {
        return RunSetup();
    } catch (const std::exception& e) {
        // The standard error report; the program then ends, with a status that says so.
        application.HandleException(e);
        return 1;
    }
}
