// Shows a form with a picture, a label, a panel and a progress bar on the real display, for
// the end-to-end check; a click on the panel shows a message box, the close box ends it.
#include <cstdio>

#include "platform/CodePage.h"
#include "platform/MessageBox.h"
#include "ui/Application.h"
#include "ui/Form.h"
#include "ui/Image.h"
#include "ui/Label.h"
#include "ui/Panel.h"
#include "ui/ProgressBar.h"

int main() {
    ui::Application& app = ui::application();
    app.Initialize();
    app.Title = "UiDemo";
    ui::Form form("TUiDemo");
    form.Caption = platform::fromUtf8("Ukázka");
    form.ClientWidth = 200;
    form.ClientHeight = 120;

    // A picture in four colour quarters, easy to recognise on a screenshot.
    ui::Bitmap picture(200, 100, 0x2060C0);
    picture.fill(ui::bounds(100, 0, 100, 50), 0xE03020);
    picture.fill(ui::bounds(0, 50, 100, 50), 0x20A040);
    auto* background = form.add<ui::Image>("background");
    background->AutoSize = true;
    background->Picture = picture;
    auto* label = form.add<ui::Label>("Label1");
    label->SetBounds(10, 10, 180, 13);
    label->Caption = platform::fromUtf8("Žluťoučký kůň");
    label->Transparent = true;
    label->FontColor = ui::clWhite;
    label->Bold = true;
    auto* bar = form.add<ui::ProgressBar>("Gauge1");
    bar->SetBounds(10, 103, 140, 14);
    bar->Position = 60;
    auto* stop = form.add<ui::Panel>("Button1");
    stop->SetBounds(155, 103, 41, 14);
    stop->Caption = "stop";
    // The message keeps the form usable; once it is answered the program ends. Its path has
    // no blank, so the box has to break it inside.
    stop->OnClick = [&app](ui::Object*) {
        platform::messageBox(platform::fromUtf8("Soubor C:\\TAVO\\Velmi_dlouha_slozka_s_nazvem_bez_mezer\\"
                                                "a_jeste_jedna_slozka_ktera_se_do_radku_nevejde\\soubor.txt "
                                                "nelze otevřít."),
                             platform::fromUtf8("Upozornění"),
                             platform::MessageBoxButtons::Ok, platform::MessageBoxIcon::Information);
        app.Terminate();
    };
    app.Run();
    std::puts("ended");
    return 0;
}
