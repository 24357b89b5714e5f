/*
 * Keeps exceptions from event handlers inside the program by catching them around Qt's event
 * delivery. notify passes what it caught to ShowException, which rethrows it to learn its type and
 * text.
 */
#include "app/Application.h"

#include <exception>

#include "app/Messages.h"

namespace ecosim {

Application::Application(int& argc, char** argv) : QApplication(argc, argv) {
    setApplicationName(kErrorCaption);
}

bool Application::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        ShowException(std::current_exception());
        // Tells Qt that the receiver did not handle the event.
        return false;
    }
}

void ShowException(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        ShowMessage(nullptr, ErrorMessage(e.what()));
    } catch (...) {
        ShowMessage(nullptr, ErrorMessage("An unknown error occurred."));
    }
}

}  // namespace ecosim
