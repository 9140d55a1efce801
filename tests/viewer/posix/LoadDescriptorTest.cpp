// Loading a descriptor: CD paths from the profile, commands by Windows version, the default
// target base folder, sizes, run-immediately mode, and what a load leaves from the last one.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <optional>
#include <sstream>
#include <thread>

#include "ViewerWindows.h"
#include "copyengine/XCopy.h"
#include "platform/Machine.h"
#include "platform/posix/MachineFolder.h"
#include "platform/Profile.h"
#include "viewer/Startup.h"

using namespace viewertest;

namespace {

std::string cp(const std::string& utf8) { return platform::fromUtf8(utf8); }

using testsupport::readFile;

} // namespace

// A CD on drive e: with the viewer's folder E:\data\, and a WIN.INI that holds only the keys
// a test sets.
class LoadDescriptor : public ViewerWindows {
protected:
    void SetUp() override {
        ViewerWindows::SetUp();
        writeWinIni("");
        SetProgramFolder("E:\\data\\");
    }
    void TearDown() override {
        SetProgramFolder("");
        ViewerWindows::TearDown();
    }
    static void profile(const char* key, const std::string& value) {
        ASSERT_FALSE(platform::writeProfileString("Orvana", key, value));
    }
    static std::string profilePath() { return platform::getProfileString("Orvana", "path", "<missing>", 256); }
    // Writes E:\items\t.kdx with the given keys of [install] and loads it.
    bool load(const std::string& keys) {
        write("items/t.kdx", "[install]\r\n" + keys);
        return Form1->LoadDescriptor("E:\\items\\t.kdx");
    }
    static bool shows(ui::Image* button, ui::Image* look) { return button->Picture == look->Picture; }
};

TEST_F(LoadDescriptor, ResolvesTheSourceOnTheCd) {
    fs::create_directories(machine.addDrive('d') / "x");
    write("demo/a.txt", "x");
    write("progs/demo/a.txt", "x");
    write("docs/navod.txt", "x");
    struct Case {
        const char* drive;
        std::optional<std::string> root;
        const char* alone;
        const char* src;
        const char* label1;
    } cases[] = {
        {"E", "\\", "", "\\", "E:\\"},
        {"E", std::nullopt, "", "demo", "E:\\demo\\"},  // Root defaults to "\"
        {"E", "progs", "", "demo", "E:\\progs\\demo\\"},
        {"E", "progs\\", "", "demo", "E:\\progs\\demo\\"},
        {"E", "\\progs", "", "demo", "E:\\progs\\demo\\"},
        {"E", "", "", "demo", "E:\\demo\\"},
        {"E", "\\", "", "docs\\navod.txt", "E:\\docs\\navod.txt"},  // a file gets no "\"
        {"E", "\\", "", "chybi", "E:\\chybi\\"},                    // nothing there: a folder
        {"D", "cd2", "3", "x", "D:\\x\\"},                          // CD-root mode ignores Root
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.src) + " root " + c.root.value_or("<missing>") + " alone " + c.alone);
        writeWinIni("");
        profile("Drive", c.drive);
        if (c.root)
            profile("Root", *c.root);
        ASSERT_TRUE(load(std::string("src=") + c.src + "\r\ntgt=Demo\r\nalone=" + c.alone + "\r\n"));
        EXPECT_EQ(Form1->SrcPath, c.label1);
        EXPECT_EQ(Form1->Label1->Caption, c.label1);
    }
}

TEST_F(LoadDescriptor, MakesOnlyAParameterWithAnExtensionAbsolute) {
    profile("Drive", "E");
    profile("Root", "\\");
    struct Case {
        const char* param;
        const char* expected;
    } cases[] = {
        {"readme.txt", "E:\\readme.txt"},
        {"docs\\navod.txt", "E:\\docs\\navod.txt"},
        {"-silent", "-silent"},
        {"a.b\\c", "a.b\\c"},  // the "." lies in a folder name
        {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.param);
        ASSERT_TRUE(load(std::string("param=") + c.param + "\r\n"));
        EXPECT_EQ(Form1->ParamText, c.expected);
    }
}

TEST_F(LoadDescriptor, ChoosesCommandsByWindowsVersion) {
    struct Case {
        std::optional<std::string> windows;
        const char *r31, *r95, *s31, *s95;
        const char* run;
        bool win95Run;
        const char* setup;
    } cases[] = {
        {std::nullopt, "", "run95.exe", "", "", "", false, ""},  // Windows 3.1: no 3r, no run
        {"16", "run31.exe", "run95.exe", "set31.exe", "set95.exe", "run31.exe", false, "set31.exe"},
        {"32", "run31.exe", "run95.exe", "set31.exe", "set95.exe", "run95.exe", true, "set95.exe"},
        {"32", "run31.exe", "", "set31.exe", "", "run31.exe", false, "set31.exe"},
        {"32bit", "run31.exe", "run95.exe", "", "set95.exe", "run95.exe", true, "set95.exe"},
        {"95", "run31.exe", "run95.exe", "", "set95.exe", "run31.exe", false, ""},
        {"32", "", "", "", "", "", false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.windows.value_or("<missing>") + " 3r=" + c.r31 + " 95r=" + c.r95 + " 3s=" + c.s31 +
                     " 95s=" + c.s95);
        // A fresh window: a disabled picture stays for the window's life.
        delete Form1;
        Form1 = new TForm1;
        writeWinIni("");
        if (c.windows)
            profile("Windows", *c.windows);
        ASSERT_TRUE(load(std::string("tgt=Demo\r\n3r=") + c.r31 + "\r\n95r=" + c.r95 + "\r\n3s=" + c.s31 +
                         "\r\n95s=" + c.s95 + "\r\n"));
        EXPECT_EQ(Form1->RunCommand, c.run);
        EXPECT_EQ(Form1->Win95Run, c.win95Run);
        EXPECT_EQ(Form1->SetupCommand, c.setup);
        EXPECT_EQ(shows(Form1->spust, Form1->spust_i), std::string(c.run).empty());
        EXPECT_EQ(shows(Form1->inst, Form1->ins_i), std::string(c.setup).empty());
    }
}

TEST_F(LoadDescriptor, TakesTheCdTargetBaseOnlyInPlaceOfAnEmptyOrTavoPath) {
    write("demo/a.txt", "x");
    struct Case {
        std::optional<std::string> path;
        std::optional<std::string> maincd;  // nothing: no maincd.ini
        const char* after;
        const char* label2;
    } cases[] = {
        {"C:\\TAVO_98", "C:\\CD", "C:\\CD", "C:\\CD\\Demo"},
        {"c:\\Tavo_x\\hry", "C:\\CD", "C:\\CD", "C:\\CD\\Demo"},
        {"D:\\Programs", "C:\\CD", "D:\\Programs", "D:\\Programs\\Demo"},
        {"C:\\TAVO", "C:\\CD", "C:\\TAVO", "C:\\TAVO\\Demo"},  // only "c:\tavo_" is the CD's own
        {std::nullopt, "C:\\CD", "C:\\CD", "C:\\CD\\Demo"},
        {"", "C:\\CD", "C:\\CD", "C:\\CD\\Demo"},
        {std::nullopt, std::nullopt, "", "\\Demo"},  // the empty proposal is written all the same
        {"C:\\TAVO_98", std::nullopt, "", "\\Demo"},
        {"C:\\", "C:\\CD", "C:\\", "C:\\\\Demo"},  // the separator is added without looking
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.value_or("<missing>") + " maincd " + c.maincd.value_or("<missing>"));
        writeWinIni("Drive=E\n");
        if (c.path)
            profile("path", *c.path);
        fs::remove_all(cd / "data");
        if (c.maincd)
            write("data/test/maincd.ini", "[ORV]\r\npath=" + *c.maincd + "\r\n");
        ASSERT_TRUE(load("src=demo\r\ntgt=Demo\r\n"));
        EXPECT_EQ(profilePath(), c.after);
        EXPECT_EQ(Form1->Label2->Caption, c.label2);
    }
}

// A viewer installed on the machine, outside the CD location, reads the proposal of the
// CD's own viewer folder, whatever case the CD gives its names; on the CD it reads the one
// beside itself. A maincd.ini beside an installed viewer is not the CD's.
TEST_F(LoadDescriptor, InstalledViewerTakesTheTargetBaseFromTheCdsViewerFolder) {
    write("demo/a.txt", "x");
    write("tavo/demo/a.txt", "x");
    write("DATA/TEST/MAINCD.INI", "[ORV]\r\npath=C:\\CD\r\n");
    write("tavo/data/test/maincd.ini", "[ORV]\r\npath=C:\\TAVO_CD\r\n");
    write("jinde/test/maincd.ini", "[ORV]\r\npath=C:\\JINDE\r\n");
    testsupport::TempMachine::writeFile(driveC / "bin" / "test" / "maincd.ini", "[ORV]\r\npath=C:\\BIN\r\n");
    struct Case {
        const char* programFolder;
        const char* root;
        const char* label2;
    } cases[] = {
        {"C:\\bin\\", "\\", "C:\\CD\\Demo"},              // installed: the CD's DATA\TEST
        {"C:\\bin\\", "tavo", "C:\\TAVO_CD\\Demo"},         // below the CD content root
        {"E:\\jinde\\", "tavo", "C:\\TAVO_CD\\Demo"},       // on the drive, outside the content
        {"E:\\DATA\\", "\\", "C:\\CD\\Demo"},             // on the CD: beside itself
        {"e:\\jinde\\", "\\", "C:\\JINDE\\Demo"},         // anywhere inside the content
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.programFolder) + " root " + c.root);
        writeWinIni("Drive=E\n");
        profile("Root", c.root);
        SetProgramFolder(c.programFolder);
        ASSERT_TRUE(load("src=demo\r\ntgt=Demo\r\n"));
        EXPECT_EQ(Form1->Label2->Caption, c.label2);
    }
}

TEST_F(LoadDescriptor, WithoutSourceKeepsTheLinesOfThePreviousItem) {
    profile("Drive", "E");
    profile("path", "C:\\Hry");
    write("data/test/maincd.ini", "[ORV]\r\npath=C:\\CD\r\n");
    write("kus/a.txt", std::string(1500, 'a'));
    ASSERT_TRUE(load("name=Prvni\r\nsrc=kus\r\ntgt=Demo\r\n"));
    ASSERT_EQ(Form1->Label3->Caption, cp("1,500 bajtů"));

    profile("path", "C:\\TAVO_1");  // a load without source does not touch the profile
    ASSERT_TRUE(load("name=Druhy\r\ntgt=Jiny\r\n"));
    EXPECT_EQ(Form1->Label4->Caption, "Druhy");
    EXPECT_TRUE(Form1->CopyEnabled);
    EXPECT_EQ(Form1->SrcPath, "");
    EXPECT_EQ(Form1->Label1->Caption, "E:\\kus\\");
    EXPECT_EQ(Form1->Label2->Caption, "C:\\Hry\\Demo");
    EXPECT_EQ(Form1->Label3->Caption, cp("1,500 bajtů"));
    EXPECT_EQ(Form1->SourceSize, 1500);
    EXPECT_EQ(profilePath(), "C:\\TAVO_1");
}

TEST_F(LoadDescriptor, MeasuresTheItemFileOnlyInItemFileMode) {
    profile("Drive", "E");
    write("kus/go.exe", std::string(1000, 'g'));
    write("kus/setup/inst.exe", std::string(300, 's'));
    write("kus/data/big.dat", std::string(1234567, 'd'));
    struct Case {
        const char* keys;
        double size;
        const char* label3;
    } cases[] = {
        {"alone=2\r\n3r=go.exe\r\n3s=setup\\inst.exe\r\n", 1000, "1,000 bajtů"},
        {"alone=2\r\n3s=setup\\inst.exe\r\n", 300, "300 bajtů"},
        {"alone=2\r\n", 1235867, "1,235,867 bajtů"},
        {"3r=go.exe\r\n", 1235867, "1,235,867 bajtů"},
        {"alone=2\r\n3r=chybi.exe\r\n", 0, "0 bajtů"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        ASSERT_TRUE(load(std::string("src=kus\r\ntgt=Demo\r\n") + c.keys));
        EXPECT_EQ(Form1->SourceSize, c.size);
        EXPECT_EQ(Form1->Label3->Caption, cp(c.label3));
    }
}

TEST_F(LoadDescriptor, MissingDescriptorReadsAsAllEmptyAfterAFullOne) {
    profile("Drive", "E");
    profile("Windows", "32");
    write("demo/a.txt", "x");
    ASSERT_TRUE(load("name=Plny\r\nsrc=demo\r\ntgt=Demo\r\nparam=-x\r\n95r=a.exe\r\n95s=b.exe\r\n"));
    ASSERT_TRUE(Form1->spust->Picture.empty());

    ASSERT_TRUE(Form1->LoadDescriptor("E:\\items\\neni.kdx"));
    EXPECT_EQ(Form1->ItemName, "");
    EXPECT_EQ(Form1->Label4->Caption, "");
    EXPECT_EQ(Form1->Label6->Caption, "");
    EXPECT_EQ(Form1->ParamText, "");
    EXPECT_EQ(Form1->TargetName, "");
    EXPECT_EQ(Form1->RunCommand, "");
    EXPECT_EQ(Form1->SetupCommand, "");
    EXPECT_FALSE(Form1->Win95Run);
    EXPECT_FALSE(Form1->CopyEnabled);
    EXPECT_TRUE(shows(Form1->spust, Form1->spust_i));
    EXPECT_TRUE(shows(Form1->inst, Form1->ins_i));
    EXPECT_TRUE(shows(Form1->cop, Form1->copy_i));
    for (ImageButton* b : {Form1->b1, Form1->cop, Form1->inst, Form1->spust, Form1->konec})
        EXPECT_FALSE(b->Hovered) << b->Name;
}

// A value with a NUL byte ends there: the load measures the folder before it and ends.
TEST_F(LoadDescriptor, SourceWithNulByteEndsThere) {
    ::alarm(60);  // a load that never ends fails instead of hanging the run
    profile("Drive", "E");
    write("demox/more.bin", std::string(5000, 'm'));
    const char keys[] = "src=demo\0x\r\ntgt=Demo\r\n";
    ASSERT_TRUE(load(std::string(keys, sizeof keys - 1)));
    TXCopy scan(XCopyVariant::Viewer);
    EXPECT_EQ(Form1->SourceSize, static_cast<double>(scan.ScanSource("E:\\demo\\")));
    EXPECT_EQ(platform::toLinuxPath(Form1->SrcPath), platform::toLinuxPath("E:\\demo\\"));
    ::alarm(0);
}

// A descriptor or maincd.ini that is no regular file reads as missing, at once: a pipe held
// open by an idle writer, a pipe without one, a link to an endless device.
TEST_F(LoadDescriptor, PipeOrDeviceDescriptorReadsAsMissingWithoutWaiting) {
    ::alarm(60);
    profile("Drive", "E");
    fs::create_directories(cd / "items");
    fs::create_directories(cd / "data" / "test");
    ASSERT_EQ(::mkfifo((cd / "items" / "held.kdx").c_str(), 0600), 0);
    ASSERT_EQ(::mkfifo((cd / "items" / "pipe.kdx").c_str(), 0600), 0);
    ASSERT_EQ(::mkfifo((cd / "data" / "test" / "maincd.ini").c_str(), 0600), 0);
    int writer = ::open((cd / "items" / "held.kdx").c_str(), O_RDWR);
    ASSERT_GE(writer, 0);
    fs::create_symlink("/dev/zero", cd / "items" / "zero.kdx");
    for (const char* path : {"E:\\items\\held.kdx", "E:\\items\\pipe.kdx", "E:\\items\\zero.kdx"}) {
        SCOPED_TRACE(path);
        ASSERT_TRUE(load("name=Plny\r\nsrc=demo\r\ntgt=Demo\r\n"));
        ASSERT_EQ(Form1->ItemName, "Plny");
        ASSERT_TRUE(Form1->LoadDescriptor(path));
        EXPECT_EQ(Form1->ItemName, "");
        EXPECT_EQ(Form1->SrcPath, "");
        EXPECT_FALSE(Form1->CopyEnabled);
    }
    // The source of a full descriptor with the pipe as maincd.ini: its target base is "".
    writeWinIni("Drive=E\n");
    ASSERT_TRUE(load("src=demo\r\ntgt=Demo\r\n"));
    EXPECT_EQ(profilePath(), "");
    ::close(writer);
    ::alarm(0);
}

TEST_F(LoadDescriptor, DisabledButtonsShowTheirDisabledPicturesInTheWindow) {
    ASSERT_TRUE(load("name=Nic\r\n"));
    Form1->Show();
    struct Case {
        ui::Image* button;
        ui::Image* look;
    } cases[] = {{Form1->spust, Form1->spust_i}, {Form1->inst, Form1->ins_i}, {Form1->cop, Form1->copy_i}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button->Name);
        int differing = 0;
        for (int y = 0; y < c.button->Height; y += 3)
            for (int x = 0; x < c.button->Width && x < c.look->Picture.width(); x += 3) {
                ASSERT_EQ(Form1->pixel(c.button->Left + x, c.button->Top + y), c.look->Picture.pixel(x, y))
                    << x << "," << y;
                differing += c.look->Picture.pixel(x, y) !=
                             Form1->background->Picture.pixel(c.button->Left + x, c.button->Top + y);
            }
        EXPECT_GT(differing, 0) << "the disabled look must differ from the background";
    }
}

// A program of the CD that notes its arguments, one a line, and its working folder.
class RunImmediately : public LoadDescriptor {
protected:
    fs::path record() const { return machine.root() / "record.txt"; }
    void SetUp() override {
        LoadDescriptor::SetUp();
        profile("Drive", "E");
        profile("Root", "\\");
        write("demo/setup/go.exe", "#!/bin/sh\n{ pwd; for a; do printf '%s\\n' \"$a\"; done; } >\"" +
                                       record().string() + ".new\"\nmv \"" + record().string() + ".new\" \"" +
                                       record().string() + "\"\n");
        fs::permissions(cd / "demo/setup/go.exe", fs::perms::owner_exec, fs::perm_options::add);
    }
    bool waitForRecord() const {
        for (int i = 0; i < 500 && !fs::exists(record()); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        return fs::exists(record());
    }
};

TEST_F(RunImmediately, StartsTheProgramInItsFolderAndEnds) {
    struct Case {
        const char* windows;
        const char* keys;
        std::string recorded;
    } cases[] = {
        {"16", "3r=setup\\go.exe\r\nparam=-ihned\r\n", (cd / "demo/setup").string() + "\n-ihned\n"},
        // On Windows 95 a file parameter is quoted, so a blank inside it stays in one argument.
        {"32", "95r=setup\\go.exe\r\nparam=read me.txt\r\n", (cd / "demo/setup").string() + "\nE:\\read me.txt\n"},
        {"16", "3s=setup\\go.exe\r\n", (cd / "demo/setup").string() + "\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        fs::remove(record());
        ui::application().reset();
        profile("Windows", c.windows);
        EXPECT_FALSE(load(std::string("name=Ihned\r\nsrc=demo\r\nalone=1\r\n") + c.keys));
        EXPECT_TRUE(terminated());
        EXPECT_FALSE(Form1->Visible());
        EXPECT_EQ(Form1->LaunchPath, "E:\\demo\\setup\\go.exe");
        ASSERT_TRUE(waitForRecord());
        EXPECT_EQ(readFile(record()), c.recorded);
    }
}

TEST_F(RunImmediately, WithoutCommandsLaunchesNothingAndEnds) {
    EXPECT_FALSE(load("name=Ihned\r\nsrc=demo\r\nalone=1\r\nparam=-x\r\n"));
    EXPECT_TRUE(terminated());
    EXPECT_EQ(Form1->LaunchPath, "");
    EXPECT_EQ(Form1->Label1->Caption, "");
}
