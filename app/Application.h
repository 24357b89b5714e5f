#pragma once

#include <exception>

#include <QApplication>

namespace ecosim {

// The program's application object. An exception escaping an event handler is shown in
// an error box and the message loop goes on, so one failed action does not end the run.
class Application final : public QApplication {
public:
    Application(int& argc, char** argv);

    bool notify(QObject* receiver, QEvent* event) override;
};

// Shows what an exception says in an error box; for the entry and the message loop.
void ShowException(const std::exception_ptr& error);

}  // namespace ecosim
