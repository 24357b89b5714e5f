#pragma once

#include <optional>
#include <string>
#include <variant>
#include <vector>

#include <QStringList>

#include "app/Magnifier.h"
#include "app/RunSpeed.h"
#include "common/Types.h"

namespace ecosim {

class TFormRL;

// What the window is told on its command line:
//   ecosim [--algorithm NAME] [--seed S] [--epsilon X] [--alpha X] [--discount-rate X]
//          [--lambda X] [--beta X] [--speed 1x|2x|5x|10x|max] [--world WxH]
//          [--magnify 1x|2x|3x|fit] [--no-records] [--records-warning SIZE] [--threads N]
//          [--ticks N] [--start]
// with the runner's names and checks. The hidden modes (a picture for the documentation,
// a timed run for the benchmark) ride on the same options.
struct WindowOptions {
    std::optional<ControllerKind> algorithm;
    // The parameter texts given; the others keep the edits' own.
    struct {
        std::optional<std::string> epsilon, alpha, discountRate, lambda, beta;
    } texts;
    std::string seedText;  // empty: the calendar time
    std::string worldText;  // empty: the image's size
    std::optional<RunSpeed> speed;
    std::optional<Magnification> magnification;
    bool noRecords = false;
    std::optional<long long> recordsWarningBytes;  // 0: never
    int threads = 1;
    long long ticks = 0;  // end the program after this main tick; 0: never
    bool start = false;
    // Values that are taken, but not as meant: said on standard error.
    std::vector<std::string> warnings;

    // --screenshot FILE [--screenshot-after SECONDS]: start, let it run, save the window.
    std::optional<std::string> screenshotFile;
    int screenshotSeconds = 4;
    // --bench-ticks N: start on the standard world at the fastest speed, run N main
    // ticks, print the rate and quit.
    long long benchTicks = 0;
};

// Help (status 0, on standard output) or a refusal (status 2, on standard error).
struct CommandLineExit {
    int status = 0;
    std::string text;
};

// The arguments as QCoreApplication::arguments() gives them, the program's name first.
// Needs no application object, so a refusal comes before any window or display.
std::variant<WindowOptions, CommandLineExit> ParseWindowCommandLine(const QStringList& arguments);

// Puts the options into the window's controls: the algorithm checked, the texts in their
// edits, the seed in its field, the speed chosen. Start is the caller's.
void ApplyWindowOptions(TFormRL& form, const WindowOptions& options);

}  // namespace ecosim
