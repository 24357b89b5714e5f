// ecosim-run: the headless runner. The same world, clock and environment cycle as the
// window, driven by a loop instead of timers, drawing nothing. Without a subcommand it
// makes one run; "sweep", "job", "collect" and "compare" make, gather and compare many.

#include <sys/resource.h>

#include <algorithm>
#include <locale>
#include <string_view>

#include "runner/Collect.h"
#include "runner/Compare.h"
#include "runner/RunJob.h"
#include "runner/SingleRun.h"
#include "runner/Sweep.h"

namespace {

// The record writer keeps files open within a share of the open-file limit; a large world
// writes tens of thousands of them, and the usual soft limit of 1024 would leave it 256.
// The hard limit is this process's to take.
void RaiseOpenFileLimit() {
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0) return;
    const rlim_t wanted = std::min<rlim_t>(limit.rlim_max, rlim_t{1} << 20);
    if (limit.rlim_cur >= wanted) return;
    limit.rlim_cur = wanted;
    setrlimit(RLIMIT_NOFILE, &limit);  // refused, the run goes on with the limit it has
}

}  // namespace

int main(int argc, char** argv) {
    std::locale::global(std::locale::classic());
    RaiseOpenFileLimit();
    if (argc > 1) {
        const std::string_view subcommand = argv[1];
        if (subcommand == "sweep") return ecosim::RunSweepCommand(argc - 1, argv + 1);
        if (subcommand == "job") return ecosim::RunJobCommand(argc - 1, argv + 1);
        if (subcommand == "collect") return ecosim::RunCollectCommand(argc - 1, argv + 1);
        if (subcommand == "compare") return ecosim::RunCompareCommand(argc - 1, argv + 1);
    }
    return ecosim::RunSingleCommand(argc, argv);
}
