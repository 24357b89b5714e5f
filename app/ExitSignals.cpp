/*
 * Turns termination signals into ordinary callbacks. The handler writes the signal's number as one
 * byte into a socket pair; the event loop's notifier sees the other end readable, and Receive
 * passes the number on.
 */
#include "app/ExitSignals.h"

#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

#include <QSocketNotifier>

namespace ecosim {
namespace {

constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};

// The handler's end of a socket pair and the event loop's: a handler may only write.
int pipeEnds[2] = {-1, -1};

// Restores errno, since the interrupted code may be about to read it.
void NoteSignal(int signal) {
    const int saved = errno;
    const auto byte = static_cast<unsigned char>(signal);
    [[maybe_unused]] const ssize_t written = write(pipeEnds[0], &byte, 1);
    errno = saved;
}

}  // namespace

ExitSignals::ExitSignals(std::function<void(int)> onSignal, QObject* parent)
    : QObject(parent), onSignal_(std::move(onSignal)) {
    // On failure no handler is installed, so the signals keep their current handling.
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pipeEnds) != 0) return;
    notifier_ = new QSocketNotifier(pipeEnds[1], QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &ExitSignals::Receive);
    struct sigaction action {};
    action.sa_handler = NoteSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int signal : kSignals) sigaction(signal, &action, nullptr);
}

ExitSignals::~ExitSignals() {
    // Handlers go first, so none writes to a closed descriptor.
    for (const int signal : kSignals) std::signal(signal, SIG_DFL);
    delete notifier_;
    for (int& end : pipeEnds) {
        if (end >= 0) close(end);
        end = -1;
    }
}

void ExitSignals::Receive() {
    unsigned char byte = 0;
    if (read(pipeEnds[1], &byte, 1) == 1 && onSignal_) onSignal_(byte);
}

}  // namespace ecosim
