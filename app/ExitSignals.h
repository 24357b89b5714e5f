#pragma once

#include <functional>

#include <QObject>

class QSocketNotifier;

namespace ecosim {

// SIGTERM, SIGINT and SIGHUP, which would end the program wherever it stands (inside a
// main tick, with records waiting in memory), become a call of onSignal(signal) from the
// event loop instead: between two main ticks, where the window can end its run cleanly.
// One instance at a time; the default handling returns when it goes.
class ExitSignals final : public QObject {
    Q_OBJECT

public:
    ExitSignals(std::function<void(int signal)> onSignal, QObject* parent = nullptr);
    ~ExitSignals() override;

private:
    void Receive();

    std::function<void(int)> onSignal_;
    QSocketNotifier* notifier_ = nullptr;
};

}  // namespace ecosim
