// The window's command line: the runner's names and checks, refusals with status 2 before
// any window, and the options landing in the window's controls.
#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QTimer>

#include "app/CommandLine.h"
#include "app/RunClock.h"
#include "tests/app/WindowTestSupport.h"

namespace ecosim::test {
namespace {

// Runs argument lists through ParseWindowCommandLine and looks at which side of the variant comes
// back: a CommandLineExit with its text and status, or WindowOptions to go on with. Parse puts the
// program name in front, so the tests list just what follows it. One test starts the built program
// through a shell to see a refusal as a whole process. The last hands the parsed options to
// ApplyWindowOptions, reads the controls, then starts a run and reads the same values back from
// the ecosystem.
std::variant<WindowOptions, CommandLineExit> Parse(QStringList arguments) {
    arguments.prepend("ecosim");
    return ParseWindowCommandLine(arguments);
}

TEST(WindowCommandLine, RefusesWhatTheRunnerRefusesNamingTheOption) {
    // Several values sit just past an edge: 4294967296 is 2 to the 32nd, one more than an unsigned
    // 32-bit number holds, and 0 is one below the least count of ticks or threads.
    const struct {
        QStringList arguments;
        const char* message;  // the start of what follows "ecosim: "
    } cases[] = {
        {{"--epsilon", "abc"}, "--epsilon: 'abc' is not a valid floating point value"},
        {{"--discount-rate", "0,5"}, "--discount-rate: '0,5' is not a valid floating point value"},
        {{"--beta", "nan"}, "--beta: 'nan' is not a valid floating point value"},
        {{"--seed", "-1"}, "--seed: '-1' is not a seed"},
        {{"--seed", "4294967296"}, "--seed: '4294967296' is not a seed"},
        {{"--algorithm", "q"}, "--algorithm: unknown algorithm 'q'"},
        {{"--start"}, "--start needs --algorithm"},
        {{"--speed", "3x"}, "--speed: '3x' is not one of"},
        {{"--magnify", "4x"}, "--magnify: '4x' is not one of 1x, 2x, 3x, fit"},
        {{"--ticks", "0"}, "--ticks takes a number of main ticks from 1"},
        {{"--ticks", "5x"}, "--ticks takes"},
        {{"--world", "1000"}, "--world: '1000' is not a world size"},
        {{"--world", "1000x-700"}, "--world: '1000x-700' is not a world size"},
        {{"--world", "375x522"}, "--world: The world is too small for its towers"},
        {{"--world", "100001x700"}, "--world: The world is too large"},
        {{"--records-warning", "lots"}, "--records-warning: 'lots' is not a size"},
        {{"--records-warning", "-1G"}, "--records-warning: '-1G' is not a size"},
        {{"--no-records=1"}, "Unexpected value after '--no-records'"},
        {{"--bench-ticks", "0"}, "--bench-ticks takes"},
        {{"--threads", "0"}, "--threads takes a number of threads from 1 to 256"},
        {{"--threads", "two"}, "--threads takes"},
        {{"extra"}, "unexpected argument 'extra'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        const auto parsed = Parse(c.arguments);
        const auto* exit = std::get_if<CommandLineExit>(&parsed);
        // ASSERT leaves the whole test at the first argument list that is taken, so the pointer is
        // not null in the lines below, but later cases then go unchecked.
        ASSERT_NE(exit, nullptr);
        EXPECT_EQ(exit->status, 2);
        // rfind with position 0 can match nowhere but at the start, so 0 means the text begins
        // with the message. That lets a case give a short beginning such as "--ticks takes" and
        // leave the rest of the wording free.
        EXPECT_EQ(exit->text.rfind("ecosim: " + std::string(c.message), 0), 0u) << exit->text;
    }
}

TEST(WindowCommandLine, HelpNamesEveryOptionAndHidesTheHiddenModes) {
    const auto parsed = Parse({"--help"});
    // std::get throws if the parser returned options instead, which fails the test without a check
    // of its own.
    const auto& exit = std::get<CommandLineExit>(parsed);
    EXPECT_EQ(exit.status, 0);
    EXPECT_EQ(exit.text.rfind("Usage: ecosim [options]", 0), 0u) << exit.text;
    for (const char* name : {"--algorithm", "--seed", "--epsilon", "--alpha", "--discount-rate",
                             "--lambda", "--beta", "--speed", "--world", "--magnify", "--no-records",
                             "--records-warning", "--threads", "--ticks", "--start", "--version",
                             "q-learning", "actor-critic-rs"}) {
        EXPECT_NE(exit.text.find(name), std::string::npos) << name;
    }
    // Hidden means left out of the help, not unknown: the refusal table above gets an answer about
    // the value of --bench-ticks, so the parser does take the option.
    EXPECT_EQ(exit.text.find("--bench-ticks"), std::string::npos);
    EXPECT_EQ(exit.text.find("--screenshot"), std::string::npos);
}

TEST(WindowCommandLine, ABadValueEndsTheProgramBeforeAnyWindowOpens) {
    // No display at all: the refusal must come before Qt looks for one.
    const ProgramResult r = RunProgram("env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=xcb " +
                                       std::string(ECOSIM_WINDOW) + " --lambda x --start");
    // Qt's xcb platform aborts the process when it finds no display, so an exit status of 2 shows
    // that the parser had its say first.
    EXPECT_EQ(r.status, 2) << r.output;
    // --start is given without --algorithm here as well, a refusal of its own in the table above;
    // the bad value is the one that must be reported.
    EXPECT_NE(r.output.find("ecosim: --lambda: 'x' is not a valid floating point value"),
              std::string::npos)
        << r.output;
}

// Both ends belong to the range: 0 and 1 give no warning, while 2, -1 and 1.5 do. A rate outside
// is still no refusal, so the parser must return options and not an exit. Two such rates share one
// sentence in the plural.
TEST(WindowCommandLine, RatesOutsideZeroToOneAreTakenWithAWarning) {
    const struct {
        QStringList arguments;
        const char* warning;  // empty: none
    } cases[] = {
        {{"--epsilon", "1", "--alpha", "0", "--discount-rate", "1"}, ""},
        {{"--epsilon", "2"}, "epsilon 2 lies outside 0 to 1; the run uses it as given"},
        {{"--lambda", "-1", "--beta", "1.5"},
         "lambda -1 and beta 1.5 lie outside 0 to 1; the run uses them as given"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        const auto parsed = Parse(c.arguments);
        const auto* options = std::get_if<WindowOptions>(&parsed);
        ASSERT_NE(options, nullptr);
        // *c.warning is the first character of the text, which is the closing zero for "". That
        // case then expects an empty list, not a list holding one empty string.
        const std::vector<std::string> expected =
            *c.warning ? std::vector<std::string>{c.warning} : std::vector<std::string>{};
        // Whole lists are compared, so a second warning, or one for each rate in the last case,
        // would fail too.
        EXPECT_EQ(options->warnings, expected);
    }
}

using CommandLineWindow = WindowTest;

TEST_F(CommandLineWindow, OptionsFillTheControlsAsAUserWould) {
    const auto parsed = Parse({"--algorithm", "mc-on-policy", "--seed", "42", "--alpha", "0.5",
                               "--lambda", "1e-3", "--speed", "10x", "--world", "1000X700", "--magnify", "3x",
                               "--no-records", "--records-warning", "2.5 GB", "--threads", "3",
                               "--ticks", "30", "--start"});
    // A reference into parsed, which has to outlive every use of options below.
    const auto& options = std::get<WindowOptions>(parsed);
    EXPECT_TRUE(options.start);
    EXPECT_TRUE(options.warnings.empty());
    ApplyWindowOptions(*form, options);
    // The control keeps the text as typed, capital X included; that it was understood as 1000 by
    // 700 shows only in the started world further down.
    EXPECT_EQ(Edit("EditWorld")->text(), "1000X700");
    EXPECT_FALSE(form->RecordsOn());
    // GB counts in powers of ten: 2.5 times 1,000,000,000 bytes, not 2.5 times 2 to the 30th.
    EXPECT_EQ(form->RecordsWarningBytes(), 2'500'000'000);
    EXPECT_EQ(Eco().GetWorld().Threads(), 3);

    EXPECT_TRUE(Find<QRadioButton>("RadioButtonMCOP")->isChecked());
    EXPECT_EQ(Edit("EditSeed")->text(), "42");
    EXPECT_EQ(Edit("EditAlpha")->text(), "0.5");
    EXPECT_EQ(Edit("EditLambda")->text(), "1e-3");
    // The texts not given keep the window's own.
    EXPECT_EQ(Edit("EditEpsilon")->text(), "0.1");
    EXPECT_EQ(Edit("EditDRate")->text(), "0.1");
    EXPECT_EQ(Find<QComboBox>("ComboSpeed")->currentText(), "10x");
    EXPECT_EQ(form->GetMagnification(), Magnification::x3);
    EXPECT_TRUE(Find<QAction>("ActionMagnify3x")->isChecked());

    // The controls are checked before this click and the ecosystem after it, so a failure tells
    // whether a value was lost on its way to the control or from the control to the run.
    form->ButtonEcoStartClick();
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(Eco().Algorithm(), ControllerKind::OPMC);
    EXPECT_EQ(Eco().Seed(), 42u);
    EXPECT_EQ(Eco().Parameters().alpha, 0.5);
    // Exact comparison holds because "1e-3" and 0.001 name the same number and so round to the
    // same double.
    EXPECT_EQ(Eco().Parameters().lambda, 0.001);
    // A QTimer counts in milliseconds, so 10x asks for a tick every 20 ms, 50 a second at most.
    EXPECT_EQ(Find<QTimer>("TimerMain")->interval(), 20);
    EXPECT_EQ(Eco().GetWorld().Width(), 1000);
    EXPECT_EQ(Eco().GetWorld().Height(), 700);
    EXPECT_EQ(Eco().GetWorld().Folder().Mode(), RecordMode::Off);
}

}  // namespace
}  // namespace ecosim::test
