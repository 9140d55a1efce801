// Message boxes: the installed form (a window, a test recorder) or the console form.
#include "MessageBox.h"

#include <cstdio>
#include <mutex>
#include <string>

#include "CodePage.h"

namespace platform {

namespace {

std::mutex handlerMutex;
MessageBoxHandler currentHandler;
std::function<void()> closedHandler;
int openBoxes = 0;  // only the program's one thread shows boxes

// Counts a box while it is open; the last one to close calls the closed handler.
class OpenBox {
public:
    OpenBox() { ++openBoxes; }
    ~OpenBox() {
        if (--openBoxes == 0) {
            std::function<void()> closed;
            {
                std::lock_guard lock(handlerMutex);
                closed = closedHandler;
            }
            if (closed)
                closed();
        }
    }
    OpenBox(const OpenBox&) = delete;
    OpenBox& operator=(const OpenBox&) = delete;
};

// One line of standard input without its line end; nothing at the end of input.
bool readAnswerLine(std::string& line) {
    std::clearerr(stdin);  // an earlier end of input must not answer this question
    line.clear();
    int c;
    while ((c = std::getc(stdin)) != EOF && c != '\n')
        line += static_cast<char>(c);
    return c != EOF || !line.empty();
}

bool isYes(std::string answer) {
    while (!answer.empty() && (answer.back() == '\r' || answer.back() == ' ' || answer.back() == '\t'))
        answer.pop_back();
    size_t start = answer.find_first_not_of(" \t");
    answer = lowerCase(start == std::string::npos ? std::string() : answer.substr(start));
    return answer == "y" || answer == "yes" || answer == "a" || answer == "ano";
}

} // namespace

MessageBoxResult consoleMessageBox(std::string_view text, std::string_view caption,
                                   MessageBoxButtons buttons, MessageBoxIcon /*icon*/) {
    std::string line = toUtf8(caption) + ": " + toUtf8(text) + "\n";
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
    if (buttons != MessageBoxButtons::YesNo)
        return MessageBoxResult::Ok;
    std::string answer;
    if (!readAnswerLine(answer))
        return MessageBoxResult::No;
    return isYes(answer) ? MessageBoxResult::Yes : MessageBoxResult::No;
}

MessageBoxResult messageBox(std::string_view text, std::string_view caption,
                            MessageBoxButtons buttons, MessageBoxIcon icon) {
    MessageBoxHandler handler;
    {
        std::lock_guard lock(handlerMutex);
        handler = currentHandler;
    }
    OpenBox open;
    // Called outside the lock: a window form runs a loop that may show another box.
    if (handler)
        return handler(text, caption, buttons, icon);
    return systemMessageBox(text, caption, buttons, icon);
}

int openMessageBoxes() { return openBoxes; }

void setMessageBoxClosedHandler(std::function<void()> handler) {
    std::lock_guard lock(handlerMutex);
    closedHandler = std::move(handler);
}

MessageBoxHandler setMessageBoxHandler(MessageBoxHandler handler) {
    std::lock_guard lock(handlerMutex);
    MessageBoxHandler previous = std::move(currentHandler);
    currentHandler = std::move(handler);
    return previous;
}

} // namespace platform
