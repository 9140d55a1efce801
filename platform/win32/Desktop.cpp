// The desktop's file types on Windows: the registry's classes are the desktop's own, and the
// setup program writes the class of the type already. Today's browsers take the type of a
// file they open from a disk (a file:// link) from the class's "Content Type": without it
// they guess from the content and show a descriptor, which is text, as a page.
#include "platform/Desktop.h"

#include "platform/Registry.h"

namespace platform {

std::error_code declareDesktopFileType(const DesktopFileType& type) {
    std::error_code first;
    // Only a class the setup made gets the value: a class key of the user's own that held
    // nothing else would hide the machine's class of the same name from the shell.
    for (RegistryRoot root : {RegistryRoot::LocalMachine, RegistryRoot::CurrentUser}) {
        auto key = RegistryKey::open(root, "Software\\Classes\\." + type.extension);
        if (!key)
            continue;
        auto current = key->readString("Content Type");
        if (current && *current == type.mimeType)
            continue;
        if (std::error_code error = key->setString("Content Type", type.mimeType); error && !first)
            first = error;
    }
    return first;
}

bool browserNotesInMessageBox() { return true; }

} // namespace platform
