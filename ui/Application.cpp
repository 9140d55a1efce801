// The application object: backend choice, message loop, posted calls and the error report.
#include "ui/Application.h"

#include <algorithm>
#include <stdexcept>

#include "platform/CodePage.h"
#include "platform/MessageBox.h"
#include "ui/Backend.h"
#include "ui/Form.h"

namespace ui {

Application& application() {
    // Never destroyed: forms made as globals may outlive any static object.
    static Application* app = new Application;
    return *app;
}

Application::Application() = default;
Application::~Application() = default;

void Application::Initialize(BackendKind kind) {
    if (backend_ && (kind == BackendKind::Auto || backend_->kind() == kind))
        return;
    backend_.reset();
    backend_ = makeBackend(kind);
    Scale = backend_->desktopScale();
}

Backend& Application::backend() {
    if (!backend_)
        Initialize();
    return *backend_;
}

bool Application::headless() const { return !backend_ || backend_->kind() == BackendKind::Headless; }

void Application::addForm(Form* f) { forms_.push_back(f); }

void Application::removeForm(Form* f) { forms_.erase(std::remove(forms_.begin(), forms_.end(), f), forms_.end()); }

void Application::syncForms() {
    for (Form* f : forms_)
        if (f->peer())
            f->sync();
}

bool Application::runOnePosted() {
    if (posted_.empty())
        return false;
    auto call = std::move(posted_.front());
    posted_.pop_front();
    guard(call);
    return true;
}

void Application::post(std::function<void()> call) { posted_.push_back(std::move(call)); }

void Application::Run() {
    if (Form* main = MainForm())
        main->Show();
    while (!terminated_) {
        syncForms();
        // One event at a time, so a Terminate takes effect right after its handler.
        if (runOnePosted())
            continue;
        if (headless() && !backend().waitable())
            break;  // nothing could ever arrive
        backend().processEvents(true);
    }
    syncForms();
}

void Application::ProcessMessages() {
    backend().processEvents(false);
    while (runOnePosted()) {
    }
    syncForms();
}

void Application::ProcessMessagesDuringWork() {
    constexpr auto LookEvery = std::chrono::milliseconds(1);
    auto now = std::chrono::steady_clock::now();
    if (posted_.empty() && now - lastWorkPass_ < LookEvery)
        return;
    lastWorkPass_ = now;
    ProcessMessages();
}

void Application::Restore() {
    if (Form* main = MainForm(); main && main->peer())
        main->peer()->restore();
}

void Application::HandleException(const std::exception& e) { ShowException(e); }

void Application::ShowException(const std::exception& e) {
    platform::messageBox(e.what(), Title, platform::MessageBoxButtons::Ok, platform::MessageBoxIcon::Error);
}

void Application::guard(const std::function<void()>& handler) {
    try {
        handler();
    } catch (const std::exception& e) {
        HandleException(e);
    } catch (...) {
        HandleException(std::runtime_error("Exception"));
    }
}

void Application::watchEvents(platform::EventSource source, std::function<void()> onReady) {
    backend().watchEvents(source, [this, call = std::move(onReady)] {
        guard(call);
        syncForms();
    });
}

void Application::unwatchEvents(platform::EventSource source) { backend().unwatchEvents(source); }

void Application::reset() {
    terminated_ = false;
    posted_.clear();
}

} // namespace ui
