/*
 * Turns stop signals into a flag that running loops poll.
 */
#include "runner/StopSignals.h"

#include <csignal>
#include <initializer_list>

namespace ecosim {
namespace {

// A handler may store into this type without the interrupted code reading a half-written value.
volatile std::sig_atomic_t caughtSignal = 0;
void NoteStop(int signal) { caughtSignal = signal; }

}  // namespace

void CatchStopSignals() {
    struct sigaction action {};
    action.sa_handler = NoteStop;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) sigaction(signal, &action, nullptr);
}

int StopSignal() { return caughtSignal; }

}  // namespace ecosim
