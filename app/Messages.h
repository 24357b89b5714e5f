#pragma once

#include <functional>
#include <string>

class QWidget;

namespace ecosim {

struct Message {
    std::string text;
    std::string caption;
    bool isError = false;  // shown with the error icon
    std::string detail;    // below the text, when there is more to say
};

// Where the window's message boxes go: a modal box in the program, a recorder in tests.
using MessageSink = std::function<void(const Message&)>;

// The caption of error boxes, as the application names itself.
inline constexpr const char* kErrorCaption = "ecosim";

// A modal box with a single OK button.
void ShowMessage(QWidget* parent, const Message& message);

// A sink showing modal boxes over the given window.
MessageSink MessageBoxSink(QWidget* parent);

// A message the user must acknowledge as an error: a text that is not a number, a world
// too small, an exception from the program.
Message ErrorMessage(std::string text);

}  // namespace ecosim
