/*
 * Turns the program's arguments into either a WindowOptions or an exit status with its text, and
 * later copies accepted options into the window's controls. Parsing runs from the general to the
 * particular: syntax, help, stray arguments, then each option's value, and the first problem found
 * ends it with a refusal. The seed, the world size and the parameters stay as text once checked,
 * since the window's edits take text. Applying them is a separate step, because parsing works
 * before any window exists.
 */
#include "app/CommandLine.h"

#include <QCommandLineParser>

#include "app/AlgorithmButtons.h"
#include "app/FormRL.h"
#include "app/RateWarning.h"
#include "app/SeedText.h"
#include "app/WorldSizeText.h"
#include "common/ByteSize.h"
#include "common/NumberText.h"
#include "common/WorkerPool.h"
#include "ecosystem/RunSettings.h"

namespace ecosim {
namespace {

// Inclusive upper bound for --screenshot-after. The refusal below spells out 600 in its text, so
// the two change together.
constexpr int kMaxScreenshotSeconds = 600;

// The length is passed along because a string_view need not end in a null character.
QString ToQString(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// Filtered by the same HasAlgorithmButton that the check of --algorithm uses, so the names offered
// in the help and in the refusal are those with a button.
QString AlgorithmList() {
    // The kinds without a button (the external one) are not listed, so need no caption.
    return ToQString(AlgorithmListText(HasAlgorithmButton, ""));
}

// A parameter's option, as ecosim-run names it, with its default.
QCommandLineOption ParameterOption(LearningParameter parameter) {
    // The value name "x" is what makes the option take a value; without one Qt would treat it as a
    // plain switch. The default appears in the description only and is not registered with the
    // parser, so isSet stays false for a parameter the user left out. Both texts go in through one
    // arg call, so a percent sign in the meaning is not taken for a placeholder.
    return QCommandLineOption(
        ToQString(OptionName(SettingOf(parameter))),
        QString("%1 (default %2).")
            .arg(ParameterMeaning(parameter), ToQString(DefaultParameterText(parameter))),
        "x");
}

// Builds the one form that refusals share: status 2, the program's name, the problem, and a
// pointer to the help.
CommandLineExit Refuse(const QString& text) {
    return {2, "ecosim: " + text.toStdString() + "\nRun with --help for usage."};
}

// Takes the option by value and changes that copy. A hidden option is parsed like the others and
// only left out of the help text.
QCommandLineOption Hidden(QCommandLineOption option) {
    option.setFlags(QCommandLineOption::HiddenFromHelp);
    return option;
}

// Both bounds are inclusive, and value is written only on success, so the caller's default
// survives a refusal. Empty text, text that is no whole number and a number too large for long
// long all clear ok. With bounds 1 and 8, "8" is stored, while "0", "9" and "2.5" return false.
bool ReadWholeNumber(const QString& text, long long low, long long high, long long& value) {
    bool ok = false;
    const long long v = text.toLongLong(&ok);
    if (!ok || v < low || v > high) return false;
    value = v;
    return true;
}

}  // namespace

std::variant<WindowOptions, CommandLineExit> ParseWindowCommandLine(const QStringList& arguments) {
    QCommandLineParser parser;
    parser.setApplicationDescription(
        "ecosim: the robot ecosystem in its window. The options fill the window's controls "
        "as a user would; --start then presses Start.");
    const QCommandLineOption help({"h", "help"}, "Print this help and exit.");
    const QCommandLineOption version("version", "Print the version and exit.");
    const QCommandLineOption algorithm(
        {"a", "algorithm"}, "The learning algorithm, by index or name:" + AlgorithmList(), "name");
    const QCommandLineOption seed(
        {"s", "seed"}, "The seed of the run, 0..4294967295 (default: the calendar time).", "seed");
    const QCommandLineOption epsilon = ParameterOption(LearningParameter::Epsilon);
    const QCommandLineOption alpha = ParameterOption(LearningParameter::Alpha);
    const QCommandLineOption discountRate = ParameterOption(LearningParameter::DiscountRate);
    const QCommandLineOption lambda = ParameterOption(LearningParameter::Lambda);
    const QCommandLineOption beta = ParameterOption(LearningParameter::Beta);
    const QCommandLineOption speed("speed", "Run speed: 1x (default), 2x, 5x, 10x or max.",
                                   "speed");
    const QCommandLineOption world(
        "world",
        "The world's size in pixels, WIDTHxHEIGHT such as 1000x700 (ecosim-run's), whatever "
        "the screen; the image scrolls where the window is smaller (default: the size of the "
        "image when the run starts).",
        "WxH");
    const QCommandLineOption magnify(
        "magnify",
        "How large the world is shown: 1x (default), 2x, 3x or fit (the whole world in the "
        "window); the world itself is the same at every size.",
        "size");
    const QCommandLineOption noRecords(
        "no-records", "Write no run records (Run, Write Records unchecked).");
    const QCommandLineOption recordsWarning(
        "records-warning",
        "Warn once per run when its records pass this size, such as 500M or 2G (default 1G; "
        "0: never).",
        "size");
    const QCommandLineOption threads(
        "threads",
        "Threads for the passes of a tick that split without changing the world or its records "
        "(ecosim-run's --threads; default 1): the same world with any number, a little faster in large worlds.",
        "N");
    const QCommandLineOption ticks(
        "ticks",
        "End the program after main tick N of a run, as closing the window does: the records "
        "written out, the tick and the ecosim-run command printed.",
        "N");
    const QCommandLineOption start(
        "start", "Start the run at once (needs --algorithm), once the window has its size.");
    // The hidden options need no description, but they keep a value name so that they take a
    // value.
    const QCommandLineOption screenshot = Hidden(QCommandLineOption("screenshot", "", "file"));
    const QCommandLineOption screenshotAfter =
        Hidden(QCommandLineOption("screenshot-after", "", "seconds"));
    const QCommandLineOption benchTicks = Hidden(QCommandLineOption("bench-ticks", "", "ticks"));
    // An option must be registered here before parse runs; one left out of the list would be
    // reported as unknown when given.
    for (const QCommandLineOption& option :
         {help, version, algorithm, seed, epsilon, alpha, discountRate, lambda, beta, speed, world,
          magnify, noRecords, recordsWarning, threads, ticks, start, screenshot, screenshotAfter,
          benchTicks}) {
        parser.addOption(option);
    }

    // parse only reports what it finds, whereas QCommandLineParser::process would print and end
    // the program itself. That leaves output and exit status to the caller.
    if (!parser.parse(arguments)) return Refuse(parser.errorText());
    // Help is answered before any value is checked, so --help beside a bad --seed still prints the
    // help with status 0. An unknown option has already been refused above.
    if (parser.isSet(help)) {
        // Parsed before the application object exists, the parser knows no program name;
        // the program is "ecosim" whatever its file is called.
        QString text = parser.helpText();
        const QString usage = "Usage: ";
        if (text.startsWith(usage)) {
            // The program's name runs from the end of the prefix to the next space. In "Usage:
            // prog [options]" the prefix is 7 characters long and the space is at 11, so 4
            // characters are replaced. With no space found, end is -1 and the text stays as it is.
            const qsizetype end = text.indexOf(' ', usage.size());
            if (end > 0) text.replace(usage.size(), end - usage.size(), "ecosim");
        }
        return CommandLineExit{0, text.toStdString()};
    }
    if (!parser.positionalArguments().isEmpty()) {
        return Refuse("unexpected argument '" + parser.positionalArguments().first() + "'");
    }

    WindowOptions options;
    if (parser.isSet(algorithm)) {
        const std::string name = parser.value(algorithm).toStdString();
        options.algorithm = ParseControllerKind(name);
        // Two cases share this refusal: a name that is no algorithm, and an algorithm the window
        // has no button to check for.
        if (!options.algorithm || !HasAlgorithmButton(*options.algorithm)) {
            return Refuse("--algorithm: unknown algorithm '" + ToQString(name) + "'; one of:" +
                          AlgorithmList());
        }
    }
    if (parser.isSet(seed)) {
        options.seedText = parser.value(seed).toStdString();
        // The reading serves only as a check here; the text itself travels on, and Start reads it
        // again from the seed field.
        const SeedReading reading = ReadSeed(options.seedText);
        if (const auto* error = std::get_if<std::string>(&reading)) {
            return Refuse("--seed: " + ToQString(*error));
        }
    }
    // The texts go into the edits as given, so they must pass the edits' own check.
    auto& t = options.texts;
    // The pairs hold references, so assigning to text fills the member of options.texts even
    // though the pair itself is const.
    for (const auto& [option, text] :
         {std::pair<const QCommandLineOption&, std::optional<std::string>&>{epsilon, t.epsilon},
          {alpha, t.alpha},
          {discountRate, t.discountRate},
          {lambda, t.lambda},
          {beta, t.beta}}) {
        if (!parser.isSet(option)) continue;
        text = parser.value(option).toStdString();
        if (!ParseFiniteDecimal(*text)) {
            return Refuse("--" + option.names().first() + ": " +
                          ToQString(NotAFloatMessage(*text)));
        }
    }
    if (parser.isSet(speed)) {
        options.speed = ParseRunSpeed(parser.value(speed).toStdString());
        // An empty result here means an unknown speed, since the option is known to be given. Left
        // out, the option leaves speed empty and the window's own speed untouched.
        if (!options.speed) {
            return Refuse("--speed: '" + parser.value(speed) +
                          "' is not one of 1x, 2x, 5x, 10x, max");
        }
    }
    if (parser.isSet(world)) {
        options.worldText = parser.value(world).toStdString();
        const WorldSizeReading reading = ReadWorldSize(options.worldText);
        if (const auto* error = std::get_if<std::string>(&reading)) {
            return Refuse("--world: " + ToQString(*error));
        }
    }
    if (parser.isSet(magnify)) {
        options.magnification = ParseMagnification(parser.value(magnify).toStdString());
        if (!options.magnification) {
            return Refuse("--magnify: '" + parser.value(magnify) + "' is not one of 1x, 2x, 3x, fit");
        }
    }
    options.noRecords = parser.isSet(noRecords);
    if (parser.isSet(recordsWarning)) {
        options.recordsWarningBytes = ParseByteSize(parser.value(recordsWarning).toStdString());
        // This tests whether there is a value, not whether it is zero, so a parsed 0 passes and
        // means no warning.
        if (!options.recordsWarningBytes) {
            return Refuse("--records-warning: '" + parser.value(recordsWarning) +
                          "' is not a size: give bytes with k, M, G or T, such as 500M or 2G, "
                          "or 0 for no warning");
        }
    }
    if (parser.isSet(threads)) {
        long long n = 0;
        if (!ReadWholeNumber(parser.value(threads), 1, WorkerPool::kMaxThreads, n)) {
            return Refuse("--threads takes a number of threads from 1 to " +
                          QString::number(WorkerPool::kMaxThreads));
        }
        options.threads = static_cast<int>(n);
    }
    // Zero is refused because options.ticks uses it for "no limit"; leaving the option out is how
    // to get that.
    if (parser.isSet(ticks) &&
        !ReadWholeNumber(parser.value(ticks), 1, 1'000'000'000'000, options.ticks)) {
        return Refuse("--ticks takes a number of main ticks from 1 to 1000000000000");
    }
    options.start = parser.isSet(start);
    // Checked before the default algorithm is filled in below, so --start with --screenshot but no
    // --algorithm is refused, while --screenshot alone goes on with the default.
    if (options.start && !options.algorithm) return Refuse("--start needs --algorithm");

    if (parser.isSet(screenshot)) options.screenshotFile = parser.value(screenshot).toStdString();
    if (parser.isSet(screenshotAfter)) {
        long long seconds = 0;
        if (!ReadWholeNumber(parser.value(screenshotAfter), 0, kMaxScreenshotSeconds, seconds)) {
            return Refuse("--screenshot-after takes whole seconds from 0 to 600");
        }
        options.screenshotSeconds = static_cast<int>(seconds);
    }
    if (parser.isSet(benchTicks) &&
        !ReadWholeNumber(parser.value(benchTicks), 1, 1'000'000'000, options.benchTicks)) {
        return Refuse("--bench-ticks takes a number of main ticks from 1 to 1000000000");
    }
    // The hidden modes start a run without a user to pick an algorithm, so one is supplied when
    // none was named.
    if ((options.screenshotFile || options.benchTicks > 0) && !options.algorithm) {
        options.algorithm = ControllerKind::EGreedy;
    }
    // Parameters that were not given keep the values AgentParameters starts with, so the warning
    // judges the whole set a default run would use, not just the given texts.
    AgentParameters given;
    for (const auto& [text, value] :
         {std::pair<const std::optional<std::string>&, double&>{t.epsilon, given.epsilon},
          {t.alpha, given.alpha},
          {t.discountRate, given.discountRate},
          {t.lambda, given.lambda},
          {t.beta, given.beta}}) {
        // Dereferencing is sound because each given text has already passed ParseFiniteDecimal
        // above.
        if (text) value = *ParseFiniteDecimal(*text);
    }
    // Unusual rates do not stop the program: the warning travels with the accepted options.
    if (std::string warning = RatesWarning(given); !warning.empty()) {
        options.warnings.push_back(std::move(warning));
    }
    return options;
}

// Options held as optionals are applied only when present; the rest are set every time, with their
// defaults standing for "not given". The warnings, the screenshot and the benchmark, like Start,
// are not handled here.
void ApplyWindowOptions(TFormRL& form, const WindowOptions& options) {
    if (options.algorithm) form.CheckAlgorithm(*options.algorithm);
    // The five texts are set together, so the current ones are read first and only the given ones
    // replaced. With --alpha alone, the other four go back unchanged.
    ParameterTexts texts = form.Texts();
    const auto& given = options.texts;
    for (const auto& [text, wanted] :
         {std::pair<std::string&, const std::optional<std::string>&>{texts.epsilon, given.epsilon},
          {texts.alpha, given.alpha},
          {texts.discountRate, given.discountRate},
          {texts.lambda, given.lambda},
          {texts.beta, given.beta}}) {
        if (wanted) text = *wanted;
    }
    form.SetParameterTexts(texts);
    form.SetSeedText(options.seedText);
    form.SetWorldText(options.worldText);
    if (options.speed) form.SetSpeed(*options.speed);
    if (options.magnification) form.SetMagnification(*options.magnification);
    form.SetRecordsOn(!options.noRecords);
    if (options.recordsWarningBytes) form.SetRecordsWarningBytes(*options.recordsWarningBytes);
    form.SetTickLimit(options.ticks);
    form.SetThreads(options.threads);
}

}  // namespace ecosim
