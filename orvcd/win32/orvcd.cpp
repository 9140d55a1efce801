// orvcd.exe, the launcher of the Tavo CD on Windows: finds the CD among the CD drives (a
// mounted image is one) or takes the CD folder given, writes the CD location section
// [Orvana] of WIN.INI where the programs read it as this user, and runs the setup program
// installed beside it. Started from the Start menu it has no console: every message the user
// needs is a message box, and standard error gets the same line.
#include <iostream>
#include <string>
#include <vector>

#include "orvcd/CdDrives.h"
#include "orvcd/CdLocation.h"
#include "platform/CodePage.h"
#include "platform/Files.h"
#include "platform/Machine.h"
#include "platform/MessageBox.h"
#include "platform/Program.h"

using platform::MessageBoxButtons;
using platform::MessageBoxIcon;

namespace {

const char* const Usage =
    "Usage: orvcd [--drive LETTER] [--root FOLDER] [--windows 32|16] [--no-setup] [CD-FOLDER]\n"
    "Readies the Tavo CD for the viewer and runs the setup. Without CD-FOLDER it looks through\n"
    "the CD drives (an .iso image opened by a double-click in Explorer is one) for the CD: the\n"
    "folder FOLDER (default \\) holding index.htm and data\\; when several drives hold one, it\n"
    "asks which to take. --drive LETTER looks at that drive only. CD-FOLDER, such as E:\\ or\n"
    "D:\\Tavo, names the CD's folder itself.\n"
    "It writes the section [Orvana] of WIN.INI (Drive, Root, Windows=32 or 16, default 32);\n"
    "for a user who may not write C:\\Windows\\win.ini, into the copy Windows keeps for them,\n"
    "%LOCALAPPDATA%\\VirtualStore\\Windows\\win.ini, which the programs read as well. Other\n"
    "lines stay. Then it runs orvset.exe installed beside orvcd.exe: it declares the descriptor\n"
    "type, opens the CD's start page and may ask about the Java library.\n"
    "--no-setup writes the CD location only.\n"
    "Exit status: that of orvset.exe; 0 with --no-setup; 1 when no CD was taken or a step\n"
    "failed; 2 for a usage error.\n";

const char* const Caption = "Tavo CD";

// A message for the user (code page 1250): a box, and the same line on standard error.
void Tell(const std::string& text, MessageBoxIcon icon = MessageBoxIcon::Error) {
    std::cerr << "orvcd: " << platform::toUtf8(text) << std::endl;
    platform::messageBox(text, Caption, MessageBoxButtons::Ok, icon);
}

std::string Czech(const char* utf8) { return platform::fromUtf8(utf8); }

bool AcceptCd(const std::string& folder) {
    const std::string question = Czech("Tavo CD je v ") + folder + Czech(". Použít toto CD?");
    std::cerr << "orvcd: " << platform::toUtf8(question) << std::endl;
    return platform::messageBox(question, Caption, MessageBoxButtons::YesNo, MessageBoxIcon::Information) ==
           platform::MessageBoxResult::Yes;
}

// The folders the CD may be in: the root folder given on each CD drive, or on the one drive
// given.
std::vector<std::string> Candidates(const orvcd::Options& options) {
    std::string inside = options.root;
    inside.erase(0, inside.find_first_not_of('\\'));
    std::vector<std::string> roots = options.drive.empty() ? orvcd::cdDriveRoots()
                                                           : std::vector<std::string>{options.drive + ":\\"};
    for (std::string& root : roots)
        root += inside;
    return roots;
}

// The CD folder to use, or "" when there is none (the user has been told why).
std::string FindCd(const orvcd::Options& options) {
    if (!options.cdFolder.empty()) {
        const std::string folder = orvcd::fullPath(options.cdFolder);
        if (!orvcd::holdsCd(folder)) {
            Tell(Czech("Ve složce ") + folder + Czech(" není Tavo CD: chybí v ní index.htm nebo složka data."));
            return "";
        }
        return folder;
    }
    orvcd::Choice choice = orvcd::chooseCd(Candidates(options), orvcd::holdsCd, AcceptCd);
    if (choice.found == 0)
        Tell(Czech("Tavo CD nebylo nalezeno v žádné mechanice CD. Vložte CD do mechaniky, nebo "
                   "otevřete jeho obraz (soubor .iso) dvojitým kliknutím, a spusťte Tavo CD znovu."),
             MessageBoxIcon::Information);
    else if (choice.chosen.empty())
        std::cerr << "orvcd: no CD taken\n";
    return choice.chosen;
}

int Launch(const orvcd::Options& options) {
    const std::string folder = FindCd(options);
    if (folder.empty())
        return 1;
    const std::optional<orvcd::CdLocation> location = orvcd::locationOf(folder);
    if (!location) {
        Tell(folder + Czech(" nemá písmeno jednotky. Připojte složku jako jednotku a zadejte ji tak."));
        return 1;
    }
    std::string failedKey;
    if (std::error_code error = orvcd::writeCdLocation(*location, options.windows, failedKey)) {
        Tell(Czech("Umístění CD se nepodařilo zapsat do WIN.INI (") + failedKey + "): " + error.message());
        return 1;
    }
    std::cout << "WIN.INI [Orvana]: Drive=" << location->drive << ", Root=" << platform::toUtf8(location->root)
              << ", Windows=" << options.windows << std::endl;
    const std::string setup = platform::programFolder() + "orvset.exe";
    if (!options.setup) {
        std::cout << "Next: " << platform::toUtf8(setup) << std::endl;
        return 0;
    }
    if (!platform::fileExists(setup)) {
        Tell(Czech("Program ") + setup + Czech(" chybí. Nainstalujte Tavo CD znovu."));
        return 1;
    }
    std::error_code error;
    const int status = orvcd::runProgram(setup, error);
    if (error)
        Tell(Czech("Program ") + setup + Czech(" se nepodařilo spustit: ") + error.message());
    return status;
}

} // namespace

int main(int argc, char** argv) {
    const orvcd::Options options = orvcd::parseOptions(platform::programArguments(argc, argv));
    if (options.help) {
        std::cout << Usage;
        return 0;
    }
    if (options.version) {
        std::cout << "orvcd " ORVANA_VERSION "\n";
        return 0;
    }
    if (!options.error.empty()) {
        std::cerr << Usage;
        Tell(options.error);
        return 2;
    }
    return Launch(options);
}
