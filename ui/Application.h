// The application object: one per program. Owns the backend, knows the forms, runs the
// message loop, and reports exceptions that escape event handlers.
#pragma once

#include <chrono>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/Wait.h"
#include "ui/Types.h"

namespace ui {

class Backend;
class Form;

enum class BackendKind {
    Auto,      // the system's windows when there is a display, headless otherwise
    Fltk,      // a real window on Linux (X11); on Windows the same as Win32
    Headless,  // an in-memory pixel buffer (tests)
    Win32      // a real window on Windows (GDI)
};

class Application : public Object {
public:
    Application();
    ~Application() override;

    std::string Title;  // code page 1250
    // The program's name for the desktop: every window of the program carries it as its X
    // class (the resource name; the class is the same with a capital first letter), which a
    // desktop entry names in StartupWMClass. Empty: each window takes its form's class name.
    std::string WindowClass;
    // The desktop's scale, at least 1, such as 1.25, 1.5 or 2: the windows are drawn this many
    // times larger, every length multiplied, texts in a larger font, pictures by repeating
    // their pixels at a whole factor (a window at 2 is its picture at 1 enlarged) and smoothly
    // scaled between. Forms keep their sizes and places in the units of scale 1. Taken from
    // the desktop when the backend starts (see the backend); windows made afterwards use the
    // value they find.
    double Scale = 1;

    // Chooses and starts the backend. With the FLTK backend, message boxes become windows.
    // Calling it again with another kind replaces the backend (tests); forms must be made
    // after it.
    void Initialize(BackendKind kind = BackendKind::Auto);
    bool initialized() const { return backend_ != nullptr; }
    Backend& backend();
    bool headless() const;

    // Shows the main form (the first form made) and handles events until Terminate. The
    // headless backend also returns when nothing could ever arrive (no posted call, no event source).
    void Run();
    // Handles every pending event once, without waiting, and repaints what changed.
    void ProcessMessages();
    // The pass for long work on this thread, called as often as the work likes (the copy
    // calls it after every block): a ProcessMessages at most once a millisecond, and at once
    // when a call is posted. Looking at the event sources costs a system call; thousands of
    // looks a second took a tenth of a fast copy's time, and a click answered a millisecond
    // later looks the same to the user.
    void ProcessMessagesDuringWork();
    // Ends the message loop after the current handler has returned; during a nested
    // ProcessMessages it is only noted.
    void Terminate() { terminated_ = true; }
    bool Terminated() const { return terminated_; }
    // Un-minimises the main window.
    void Restore();

    // The standard error report: a message box with the exception's text, error icon, OK.
    // The program goes on.
    void HandleException(const std::exception& e);
    void ShowException(const std::exception& e);
    // Runs an event handler; an exception it throws goes to HandleException.
    void guard(const std::function<void()>& handler);

    // Calls onReady (through guard) whenever the source has messages, from the message loop.
    void watchEvents(platform::EventSource source, std::function<void()> onReady);
    void unwatchEvents(platform::EventSource source);
    // Queues a call for the message loop, as posting a message would (runs through guard).
    void post(std::function<void()> call);

    Form* MainForm() const { return forms_.empty() ? nullptr : forms_.front(); }
    const std::vector<Form*>& forms() const { return forms_; }

    // Back to a fresh state: forms forgotten, not terminated (tests).
    void reset();

private:
    friend class Form;
    void addForm(Form* f);
    void removeForm(Form* f);
    void syncForms();
    bool runOnePosted();

    std::unique_ptr<Backend> backend_;
    std::chrono::steady_clock::time_point lastWorkPass_{};
    std::vector<Form*> forms_;
    std::deque<std::function<void()>> posted_;
    bool terminated_ = false;
};

// The program's application object.
Application& application();

} // namespace ui
