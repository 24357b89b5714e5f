/*
 * Dumps the simulation state as text in which equal energies always read the same, so two runs can
 * be compared line by line. WriteTrace takes the world and its flags from the ecosystem, prints
 * the shared state first and then walks the objects, adding fields according to each one's dynamic
 * type.
 */
#include "ecosystem/Trace.h"

#include <charconv>
#include <string>

#include "ecosystem/Ecosystem.h"
#include "world/Adversary.h"
#include "world/Agent.h"

namespace ecosim {
namespace {

// Seventeen significant digits tell any two different finite doubles apart: 0.1 prints as
// 0.10000000000000001. The longest results, such as -2.2250738585072014e-308, take 24 characters,
// so the buffer cannot run out.
std::string Exact(double value) {
    char buffer[64];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 17).ptr;
    return std::string(buffer, end);
}

char Digit(bool flag) { return flag ? '1' : '0'; }

}  // namespace

void WriteTrace(std::ostream& out, const Ecosystem& ecosystem, std::string_view phase,
                long long tick) {
    const World& world = ecosystem.GetWorld();
    const EnvironmentFlags& env = ecosystem.Environment();
    // The object count includes the towers, which the loop below skips, so it can exceed the
    // number of lines that follow.
    out << phase << ' ' << tick << " rng=" << world.Rng().State() << " env=" << Digit(env.emf)
        << Digit(env.lightning) << Digit(env.sunny) << Digit(env.windy)
        << " episode=" << ecosystem.EpisodeTick() << '/' << ecosystem.EpisodeLength()
        << " objects=" << world.Objects().size() << '\n';
    for (const auto& object : world.Objects()) {
        if (object->kind == ObjectKind::Tower) continue;
        out << "  id=" << object->objectId << " kind=" << static_cast<int>(object->kind)
            << " pos=" << object->position.x << ',' << object->position.y
            << " e=" << Exact(object->energy);
        if (const auto* agent = dynamic_cast<const Agent*>(object.get())) {
            const Perception& p = agent->perception;
            out << " b=" << int{agent->behaviour} << " s=" << agent->state
                << " h=" << int{agent->heading} << " lead=" << Digit(p.isLeader)
                << " swarm=" << Digit(p.inSwarm) << " leader=" << p.leaderId
                << " num=" << p.swarmNumber << " at=" << Digit(p.atTower)
                << " se=" << Exact(p.swarmEnergy);
        } else if (const auto* adversary = dynamic_cast<const Adversary*>(object.get())) {
            out << " h=" << int{adversary->heading};
        }
        out << '\n';
    }
}

}  // namespace ecosim
