// Loading a descriptor into the viewer's window on the headless backend: any bytes as the
// ".kdx" file load without fault. The drives lie in the run's own folder, so a run command
// of the input finds no program to start.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

#include "FuzzMachine.h"
#include "platform/MessageBox.h"
#include "platform/Profile.h"
#include "ui/Application.h"
#include "viewer/Main.h"
#include "viewer/Startup.h"

namespace {
std::filesystem::path descriptor;
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    auto& machine = fuzzsupport::FuzzMachine::get();
    auto cd = machine.drive('e');
    std::filesystem::create_directories(cd / "items");
    std::filesystem::create_directories(cd / "demo");
    std::ofstream(cd / "demo" / "a.txt") << "x";
    descriptor = cd / "items" / "t.kdx";
    platform::writeProfileString("Orvana", "Drive", "E");
    platform::writeProfileString("Orvana", "Root", "\\");
    platform::setMessageBoxHandler([](std::string_view, std::string_view, platform::MessageBoxButtons,
                                      platform::MessageBoxIcon) { return platform::MessageBoxResult::Ok; });
    ui::application().Initialize(ui::BackendKind::Headless);
    SetProgramFolder("E:\\data\\");
    Form1 = new TForm1;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    {
        std::ofstream file(descriptor, std::ios::binary | std::ios::trunc);
        file.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    Form1->LoadDescriptor("E:\\items\\t.kdx");
    return 0;
}
