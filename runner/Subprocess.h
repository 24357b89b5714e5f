#pragma once

#include <sys/types.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace ecosim {

// The real path of the running program (/proc/self/exe resolved), for the commands that
// runs record and job lists name.
std::string SelfExecutablePath();

// A child process: by default this same program, in this working directory, writing to
// this process's standard output and error.
struct ChildLaunch {
    std::string workingDirectory;        // empty: this one
    std::vector<std::string> arguments;  // without the program name
    std::string stdoutFile;              // empty: inherited; else relative to the working directory
    std::string stderrFile;
    std::string program;  // empty: this program
    // Bytes of disk taken for stderrFile before the child starts, so that what it says of
    // a full disk is not lost to the same full disk.
    long stderrReserve = 0;
};

// Starts the child and returns its process id, or nothing when fork fails. A child that
// cannot enter its folder or exec exits with status 127 and says why on its standard error.
std::optional<pid_t> StartChild(const ChildLaunch& launch);

// Waits for any child; the process id and the exit status (128 + n for a signal n), or
// nothing when there is no child left. A signal that interrupts the wait calls
// onInterrupted, then the wait goes on.
struct ChildExit {
    pid_t pid = 0;
    int status = 0;
};
std::optional<ChildExit> WaitForAnyChild(const std::function<void()>& onInterrupted = {});

// The same, but for at most `seconds`: a process id of 0 when none exited by then.
std::optional<ChildExit> WaitForAnyChildFor(double seconds,
                                            const std::function<void()>& onInterrupted = {});

// Waits for one child, the same way.
int WaitForChild(pid_t pid, const std::function<void()>& onInterrupted = {});

}  // namespace ecosim
