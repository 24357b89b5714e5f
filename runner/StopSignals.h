#pragma once

namespace ecosim {

// SIGINT and SIGTERM only note that a stop was asked, and interrupt a wait for a child
// (no automatic restart), so that the waiter can pass the stop on to its children.
void CatchStopSignals();
// The signal that asked for a stop, or 0.
int StopSignal();

}  // namespace ecosim
