// The viewer in the benchmark's process: forms, endpoint and message pump as at a start.
#include "ViewerRun.h"

#include <chrono>
#include <stdexcept>
#include <thread>
#include <vector>

#include "copyengine/XCopy.h"
#include "platform/CodePage.h"
#include "platform/MessageBox.h"
#include "platform/WindowMessages.h"
#include "ui/Application.h"
#include "viewer/Main.h"
#include "viewer/Sel.h"

namespace bench {

struct ViewerRun::State {
    std::unique_ptr<TForm1> form1;
    std::unique_ptr<TForm2> form2;
    std::unique_ptr<platform::WindowEndpoint> endpoint;
    platform::MessageBoxHandler previous;
    std::vector<std::string> messages;
};

ViewerRun::ViewerRun() : state_(std::make_unique<State>()) {
    ui::Application& app = ui::application();
    app.Initialize();
    app.Title = "Tavo Orvana";
    // A message box would wait for a user; the benchmark records it and fails instead.
    state_->previous = platform::setMessageBoxHandler(
        [this](std::string_view text, std::string_view, platform::MessageBoxButtons, platform::MessageBoxIcon) {
            state_->messages.push_back(platform::toUtf8(text));
            return platform::MessageBoxResult::Ok;
        });
    state_->endpoint = std::make_unique<platform::WindowEndpoint>("TForm1", "Tavo Orvana",
                                                                  [](uint32_t, uintptr_t, intptr_t) -> intptr_t { return 0; });
    state_->form1 = std::make_unique<TForm1>();
    Form1 = state_->form1.get();
    state_->form2 = std::make_unique<TForm2>();
    Form2 = state_->form2.get();
    if (state_->endpoint->valid())
        app.watchEvents(state_->endpoint->eventSource(), [e = state_->endpoint.get()] { e->dispatch(); });
}

ViewerRun::~ViewerRun() {
    ui::Application& app = ui::application();
    if (state_->endpoint->valid())
        app.unwatchEvents(state_->endpoint->eventSource());
    Form2 = nullptr;
    Form1 = nullptr;
    state_->form2.reset();
    state_->form1.reset();
    state_->endpoint.reset();
    platform::setMessageBoxHandler(state_->previous);
    app.reset();
}

std::string ViewerRun::backendName() const { return ui::application().headless() ? "headless" : "FLTK window"; }

void ViewerRun::load(const std::string& descriptor) {
    ui::Application& app = ui::application();
    app.reset();
    if (!Form1->LoadDescriptor(descriptor))
        throw std::runtime_error("the viewer did not load " + descriptor);
    Form1->Show();
    // Long enough for the window to be mapped and painted once.
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
    while (std::chrono::steady_clock::now() < until) {
        app.ProcessMessages();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

Timing ViewerRun::clickCopy() {
    state_->messages.clear();
    ui::Image* cop = Form1->cop;
    // The pump only while the viewer copies: TXCopy alone runs without one.
    SetApplicationMessagePump([] { ui::application().ProcessMessagesDuringWork(); });
    Timing timing = timed([&] { Form1->click(cop->Left + cop->Width / 2, cop->Top + cop->Height / 2); });
    SetApplicationMessagePump({});
    if (!state_->messages.empty())
        throw std::runtime_error("the viewer said: " + state_->messages.front());
    if (!ui::application().Terminated())
        throw std::runtime_error("the viewer's copy command did not end the viewer");
    return timing;
}

} // namespace bench
