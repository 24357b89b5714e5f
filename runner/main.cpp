// ecosim-run: the headless runner. The same world, clock and environment cycle as the
// window, driven by a loop instead of timers, drawing nothing. Without a subcommand it
// makes one run; "sweep", "job" and "collect" make and gather many.

#include <locale>
#include <string_view>

#include "runner/Collect.h"
#include "runner/RunJob.h"
#include "runner/SingleRun.h"
#include "runner/Sweep.h"

int main(int argc, char** argv) {
    std::locale::global(std::locale::classic());
    if (argc > 1) {
        const std::string_view subcommand = argv[1];
        if (subcommand == "sweep") return ecosim::RunSweepCommand(argc - 1, argv + 1);
        if (subcommand == "job") return ecosim::RunJobCommand(argc - 1, argv + 1);
        if (subcommand == "collect") return ecosim::RunCollectCommand(argc - 1, argv + 1);
    }
    return ecosim::RunSingleCommand(argc, argv);
}
