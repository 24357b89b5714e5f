#pragma once

#include <grp.h>
#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <optional>
#include <string>

// Faults that root passes over (a folder it may not write into, a file it may not delete)
// are tried as an unprivileged user: in a child process that, when the tests run as root
// (as they do in CI), becomes the user nobody; otherwise the child keeps the test's user.

namespace ecosim::test {

// Drops root for nobody, in the calling process; false when that cannot be done.
inline bool BecomeUnprivileged() {
    if (geteuid() != 0) return true;
    const passwd* nobody = getpwnam("nobody");
    if (nobody == nullptr || nobody->pw_uid == 0) return false;
    return setgroups(0, nullptr) == 0 && setgid(nobody->pw_gid) == 0 &&
           setuid(nobody->pw_uid) == 0 && geteuid() != 0;
}

// Runs body in a child process without privileges: its result (0 to 125) as the exit
// status, 126 when privileges could not be dropped, or nothing when the child died.
inline std::optional<int> RunUnprivileged(const std::function<int()>& body) {
    const pid_t child = fork();
    if (child < 0) return std::nullopt;
    if (child == 0) _exit(BecomeUnprivileged() ? body() : 126);
    int status = 0;
    if (waitpid(child, &status, 0) != child || !WIFEXITED(status)) return std::nullopt;
    return WEXITSTATUS(status);
}
inline constexpr int kCannotDropPrivileges = 126;

}  // namespace ecosim::test
