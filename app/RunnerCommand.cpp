#include "app/RunnerCommand.h"

namespace ecosim {

std::string RunnerCommand(const Ecosystem& ecosystem, const ParameterTexts& texts) {
    const World& world = ecosystem.GetWorld();
    std::string command =
        "ecosim-run --algorithm " + std::string(InfoOf(ecosystem.controllerKind).name);
    command += " --seed " + std::to_string(ecosystem.seed);
    command += " --ticks " + std::to_string(ecosystem.mainTicks);
    command += " --width " + std::to_string(world.width);
    command += " --height " + std::to_string(world.height);
    command += " --epsilon " + texts.epsilon;
    command += " --alpha " + texts.alpha;
    command += " --discount-rate " + texts.discountRate;
    command += " --lambda " + texts.lambda;
    command += " --beta " + texts.beta;
    const PopulationOptions& population = ecosystem.population;
    if (!population.generateAgents) command += " --no-generate-agents";
    if (!population.killAgents) command += " --no-kill-agents";
    if (!population.generateAdversaries) command += " --no-generate-adversaries";
    if (world.dataFolder.Mode() == RecordMode::Off) command += " --no-records";
    return command;
}

}  // namespace ecosim
