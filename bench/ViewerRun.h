// The viewer's two windows in this process, made as the program makes them (window endpoint
// watched, message pump set), so the benchmark can time its copy command from the click.
#pragma once

#include <memory>
#include <string>

#include "Timing.h"

namespace bench {

class ViewerRun {
public:
    // The machine folder (ORVANA_PREFIX) and the runtime folder must be set already. With a
    // display the windows are real (FLTK); without one they are headless.
    ViewerRun();
    ~ViewerRun();
    ViewerRun(const ViewerRun&) = delete;
    ViewerRun& operator=(const ViewerRun&) = delete;

    // "FLTK window" or "headless".
    std::string backendName() const;
    // Loads the descriptor (which scans its source), shows the window and lets it settle.
    void load(const std::string& descriptor);
    // Clicks the copy button and times it until the copy command has returned. Throws when
    // the command showed a message instead of copying.
    Timing clickCopy();

private:
    struct State;
    std::unique_ptr<State> state_;
};

} // namespace bench
