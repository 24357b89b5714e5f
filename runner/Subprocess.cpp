/*
 * Starts child processes with fork and exec and turns their ends into exit statuses as a shell
 * tells them. StartChild settles the program and builds the argument array in the parent; the
 * forked child then enters its folder, redirects its output and replaces itself, or leaves through
 * FailInChild with 127. The three waits share ExitStatusOf and one rule: a wait cut by a signal
 * (EINTR) calls onInterrupted and goes on, while another failure ends it.
 */
#include "runner/Subprocess.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <ctime>
#include <cstring>
#include <filesystem>

namespace ecosim {
namespace {

// A child that called exit(2) gives 2, one killed by SIGTERM (15) gives 143. A raw status of
// neither kind counts as a plain failure, 1.
int ExitStatusOf(int raw) {
    if (WIFEXITED(raw)) return WEXITSTATUS(raw);
    if (WIFSIGNALED(raw)) return 128 + WTERMSIG(raw);
    return 1;
}

// Between fork and exec only async-signal-safe calls: no allocation, no stdio.
[[noreturn]] void FailInChild(const char* what) {
    const char* reason = std::strerror(errno);
    const ssize_t ignored1 = write(STDERR_FILENO, what, std::strlen(what));
    const ssize_t ignored2 = write(STDERR_FILENO, reason, std::strlen(reason));
    const ssize_t ignored3 = write(STDERR_FILENO, "\n", 1);
    (void)ignored1, (void)ignored2, (void)ignored3;
    // _exit skips the exit handlers and the stdio buffers copied from the parent, which exit would
    // run and flush a second time.
    _exit(127);
}

void RedirectInChild(const char* file, int descriptor, off_t reserve) {
    const int fd = open(file, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) FailInChild("ecosim-run: cannot open an output file of the run: ");
    // Room taken now, while there is some, for what the run will say when the disk is full.
    if (reserve > 0) [[maybe_unused]] const int taken = fallocate(fd, FALLOC_FL_KEEP_SIZE, 0, reserve);
    // The copy made by dup2 does not carry O_CLOEXEC, so the descriptor stays open across execv.
    if (dup2(fd, descriptor) < 0) FailInChild("ecosim-run: dup2: ");
    close(fd);
}

}  // namespace

std::string SelfExecutablePath() {
    std::error_code error;
    const auto path = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::string("ecosim-run") : path.string();
}

std::optional<pid_t> StartChild(const ChildLaunch& launch) {
    // Everything the child needs is built before the fork.
    const std::string program = launch.program.empty() ? SelfExecutablePath() : launch.program;
    // /proc/self/exe is still this program's image even if its file was replaced meanwhile.
    const char* image = launch.program.empty() ? "/proc/self/exe" : program.c_str();
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const auto& argument : launch.arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);

    const pid_t pid = fork();
    if (pid < 0) return std::nullopt;
    if (pid > 0) return pid;

    if (!launch.workingDirectory.empty() && chdir(launch.workingDirectory.c_str()) != 0) {
        FailInChild("ecosim-run: cannot enter the child's folder: ");
    }
    // Standard error goes first, so that a failure to open the standard output file is told in the
    // child's own error file.
    if (!launch.stderrFile.empty()) {
        RedirectInChild(launch.stderrFile.c_str(), STDERR_FILENO, launch.stderrReserve);
    }
    if (!launch.stdoutFile.empty()) RedirectInChild(launch.stdoutFile.c_str(), STDOUT_FILENO, 0);
    execv(image, argv.data());
    FailInChild("ecosim-run: cannot start a child process: ");
}

std::optional<ChildExit> WaitForAnyChild(const std::function<void()>& onInterrupted) {
    int raw = 0;
    pid_t pid;
    while ((pid = waitpid(-1, &raw, 0)) < 0) {
        if (errno != EINTR) return std::nullopt;
        if (onInterrupted) onInterrupted();
    }
    return ChildExit{pid, ExitStatusOf(raw)};
}

std::optional<ChildExit> WaitForAnyChildFor(double seconds, const std::function<void()>& onInterrupted) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (true) {
        int raw = 0;
        // Polled before the clock is looked at, so that even a wait of 0 seconds picks up a child
        // that has already ended.
        const pid_t pid = waitpid(-1, &raw, WNOHANG);
        if (pid > 0) return ChildExit{pid, ExitStatusOf(raw)};
        if (pid < 0 && errno != EINTR) return std::nullopt;
        if (pid < 0 && onInterrupted) onInterrupted();
        if (std::chrono::steady_clock::now() >= until) return ChildExit{0, 0};
        // A stop signal cuts the nap short; a child's end waits for it, 20 ms at most.
        timespec nap{0, 20'000'000};
        if (nanosleep(&nap, nullptr) != 0 && errno == EINTR && onInterrupted) onInterrupted();
    }
}

int WaitForChild(pid_t pid, const std::function<void()>& onInterrupted) {
    int raw = 0;
    while (waitpid(pid, &raw, 0) < 0) {
        // No status can be read, as when pid is no child of this process; the caller sees a
        // failure.
        if (errno != EINTR) return 1;
        if (onInterrupted) onInterrupted();
    }
    return ExitStatusOf(raw);
}

}  // namespace ecosim
