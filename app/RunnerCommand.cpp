/*
 * Turns the state of an ecosystem into ecosim-run command lines. One builder spells out a whole
 * run from its seed; the other names a checkpoint to resume and adds only what differs from the
 * saved state. Both read the ecosystem when called, so --ticks is the main tick count at that
 * moment and a later call gives a larger one.
 */
#include "app/RunnerCommand.h"

#include <filesystem>

namespace ecosim {

std::string RunnerCommand(const Ecosystem& ecosystem, const ParameterTexts& texts) {
    const World& world = ecosystem.GetWorld();
    std::string command =
        "ecosim-run --algorithm " + std::string(InfoOf(ecosystem.Algorithm()).name);
    command += " --seed " + std::to_string(ecosystem.Seed());
    command += " --ticks " + std::to_string(ecosystem.MainTicks());
    command += " --width " + std::to_string(world.Width());
    command += " --height " + std::to_string(world.Height());
    command += " --epsilon " + texts.epsilon;
    command += " --alpha " + texts.alpha;
    command += " --discount-rate " + texts.discountRate;
    command += " --lambda " + texts.lambda;
    command += " --beta " + texts.beta;
    const PopulationOptions& population = ecosystem.Population();
    // A switch that is on adds nothing; only the ones turned off are written.
    if (!population.generateAgents) command += " --no-generate-agents";
    if (!population.killAgents) command += " --no-kill-agents";
    if (!population.generateAdversaries) command += " --no-generate-adversaries";
    if (world.Folder().Mode() == RecordMode::Off) command += " --no-records";
    return command;
}

namespace {

// A word as a POSIX shell takes it back: quoted when it holds anything but plain characters.
std::string ShellWord(const std::string& word) {
    // An empty word counts as not plain: unquoted it would vanish from the command line, while
    // quoted it stays as ''.
    const bool plain = !word.empty() && word.find_first_not_of(
        "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_-+./:=,@%") == std::string::npos;
    if (plain) return word;
    std::string quoted = "'";
    // Nothing can be escaped inside single quotes, so a quote in the word closes them, adds an
    // escaped quote and opens them again: it's becomes 'it'\''s'.
    for (const char c : word) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

}  // namespace

std::string ResumeCommand(const Ecosystem& ecosystem, const std::string& checkpoint,
                          const std::string& savedDirectory, const PopulationOptions& saved) {
    std::string command = "ecosim-run --resume " + ShellWord(checkpoint) + " --ticks " +
                          std::to_string(ecosystem.MainTicks());
    // Without --data-dir the runner would go on in the folder the world was saved from.
    std::error_code error;
    // Compares the folders themselves, so two spellings of one path count as the same. The error
    // overload returns false instead of throwing when the folders can't be compared, and
    // --data-dir is then written out.
    if (!std::filesystem::equivalent(ecosystem.WorkingDirectory(), savedDirectory, error)) {
        command += " --data-dir " + ShellWord(ecosystem.WorkingDirectory());
    }
    const PopulationOptions& now = ecosystem.Population();
    const struct {
        bool before, after;
        const char* on;
        const char* off;
    } switches[] = {
        {saved.generateAgents, now.generateAgents, " --generate-agents", " --no-generate-agents"},
        {saved.killAgents, now.killAgents, " --kill-agents", " --no-kill-agents"},
        {saved.generateAdversaries, now.generateAdversaries, " --generate-adversaries",
         " --no-generate-adversaries"},
    };
    for (const auto& s : switches) {
        // Saved on and now off gives the --no- form, saved off and now on the plain one; an
        // unchanged switch adds nothing.
        if (s.before != s.after) command += s.after ? s.on : s.off;
    }
    return command;
}

}  // namespace ecosim
