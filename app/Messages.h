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

// A question with two answers: yes goes on, no leaves things as they are.
struct Question {
    std::string text;
    std::string caption;
    std::string yes;  // the caption of the button that goes on
    std::string no;
};

// Where the window's questions go: a modal box in the program, a recorder in tests;
// true for yes.
using QuestionSink = std::function<bool(const Question&)>;

// A sink asking with modal boxes over the given window; no unless yes is pressed.
QuestionSink QuestionBoxSink(QWidget* parent);

// A message the user must acknowledge as an error: a text that is not a number, a world
// too small, an exception from the program.
Message ErrorMessage(std::string text);

}  // namespace ecosim
