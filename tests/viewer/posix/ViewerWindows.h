// The viewer's two windows on the headless backend, made as the program makes them, in a
// temporary machine with a small CD on drive e: and message boxes recorded.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/CodePage.h"
#include "platform/MessageBox.h"
#include "support/TempMachine.h"
#include "ui/Application.h"
#include "viewer/Main.h"
#include "viewer/Sel.h"

namespace viewertest {

namespace fs = std::filesystem;

struct Message {
    std::string text, caption;  // UTF-8
    platform::MessageBoxIcon icon;
};

class ViewerWindows : public ::testing::Test {
protected:
    testsupport::TempMachine machine;
    fs::path cd;      // drive e:
    fs::path driveC;  // drive c:
    std::vector<Message> messages;
    // Runs while a message box is up (the no-space message, the error report).
    std::function<void()> whileMessageShown;

    ViewerWindows() {
        cd = machine.addDrive('e');
        driveC = machine.machine() / "drive_c";
        writeWinIni("Drive=E\nRoot=\\\nWindows=32\npath=C:\\TAVO\n");
        // The demo item: files in the root and below, a file of three blocks, an empty folder.
        write("demo/a.txt", std::string(1000, 'a'));
        write("demo/sub/b.bin", std::string(20000, 'b'));
        write("demo/bin/go.sh", "#!/bin/sh\n");
        fs::create_directories(cd / "demo" / "prazdny");
        write("items/demo.kdx",
              "[install]\nname=Demo\nsrc=demo\ntgt=Demo\n95r=bin\\go.sh\n95s=bin\\go.sh\nparam=-x\n");
        write("items/nocopy.kdx", "[install]\nname=Bez kopie\nsrc=demo\n95r=bin\\go.sh\n");
        write("items/konec.kdx", "[install]\nname=Jen konec\n");
    }

    void SetUp() override {
        ui::application().Initialize(ui::BackendKind::Headless);
        ui::application().reset();
        previous_ = platform::setMessageBoxHandler([this](std::string_view text, std::string_view caption,
                                                          platform::MessageBoxButtons, platform::MessageBoxIcon icon) {
            messages.push_back({platform::toUtf8(text), platform::toUtf8(caption), icon});
            if (whileMessageShown)
                whileMessageShown();
            return platform::MessageBoxResult::Ok;
        });
        Form1 = new TForm1;
        Form2 = new TForm2;
    }

    void TearDown() override {
        delete Form2;
        delete Form1;
        Form2 = nullptr;
        Form1 = nullptr;
        platform::setMessageBoxHandler(previous_);
        ui::application().reset();
    }

    // Loads an item of the CD and shows the window, as a start does.
    void open(const std::string& item) {
        ASSERT_TRUE(Form1->LoadDescriptor("E:\\items\\" + item));
        Form1->Show();
    }

    void write(const std::string& relative, const std::string& bytes) { testsupport::TempMachine::writeFile(cd / relative, bytes); }

    void writeWinIni(const std::string& orvanaKeys) {
        testsupport::TempMachine::writeFile(machine.machine() / "drive_c" / "windows" / "win.ini",
                                            "[Orvana]\n" + orvanaKeys);
    }

    // A click at the middle of a control of either window, as the mouse gives it.
    static void clickOn(ui::Control* c, ui::MouseButton button = ui::MouseButton::Left) {
        c->owner().click(c->Left + c->Width / 2, c->Top + c->Height / 2, button);
    }
    static void moveOver(ui::Control* c) { c->owner().mouseMove(0, c->Left + c->Width / 2, c->Top + c->Height / 2); }

    static bool terminated() { return ui::application().Terminated(); }

private:
    platform::MessageBoxHandler previous_;
};

} // namespace viewertest
