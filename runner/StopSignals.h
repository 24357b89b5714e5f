#pragma once

namespace ecosim {

// The signals that end a run (SIGINT, SIGTERM, and SIGHUP when its terminal goes) only note
// that a stop was asked, so that a run stops at the end of a main tick with its records
// written; they interrupt a wait for a child (no automatic restart), so that the waiter can
// pass the stop on to its children.
void CatchStopSignals();
// The signal that asked for a stop, or 0.
int StopSignal();

}  // namespace ecosim
