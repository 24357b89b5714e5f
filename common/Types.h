#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace ecosim {

enum class ObjectKind : std::uint8_t { Agent = 0, Tower = 1, Adversary = 2 };

// The weather and EMF state, in the stored order emf, lightning, sunny, windy.
struct EnvironmentFlags {
    bool emf = false;
    bool lightning = false;
    bool sunny = false;
    bool windy = false;
    bool operator==(const EnvironmentFlags&) const = default;

    template <class A>
    void Fields(A& a) {
        a(emf, lightning, sunny, windy);
    }
};

// Behaviour codes; the controllers' action ids are these numbers.
namespace behaviour {
inline constexpr std::uint8_t kNone = 0;
inline constexpr std::uint8_t kRecharge = 1;
inline constexpr std::uint8_t kShutdown = 2;
inline constexpr std::uint8_t kSearch = 3;
inline constexpr std::uint8_t kRapidSearch = 4;
inline constexpr std::uint8_t kHide = 5;
inline constexpr std::uint8_t kUndesirable = 6;
inline constexpr std::uint8_t kFlee = 7;
inline constexpr std::uint8_t kShelterHighWinds = 8;
inline constexpr std::uint8_t kInspectTower = 9;
inline constexpr std::uint8_t kReportEmf = 10;
inline constexpr std::uint8_t kApproachTower = 11;
inline constexpr std::uint8_t kLeaveTower = 12;
}  // namespace behaviour

// The form in which a world computes its costly steps: sensing, swarm forming, contacts,
// removals, controller copies, the ethogram measure and record writing. Reference is the
// straightforward form of each, kept as the oracle of the fast ones: the same world and the
// same records, slower. A world is given its mode once, when it is made.
enum class PathMode : std::uint8_t { Fast, Reference };

// Whether a world writes and reads its record files; Off times the simulation alone.
enum class RecordKeeping : std::uint8_t { On, Off };

// The learning algorithm chosen at Start, fixed in every agent made afterwards. The numbers
// never move: checkpoints, run manifests, tables and command lines hold them. A new
// algorithm takes the next free number (13, 14, ...), after External.
enum class ControllerKind : std::uint8_t {
    EGreedy = 0,
    OFFPMC = 1,
    OPMC = 2,
    QL = 3,
    Sarsa = 4,
    TabSarsa = 5,
    TabQL = 6,
    RCInc = 7,
    RCIRS = 8,
    OFFPMCRS = 9,
    ActorCritic = 10,
    ActorCriticRS = 11,
    // Every choice of a learning leader comes from outside the world (a program driving
    // it, such as the Python module); the world asks and waits.
    External = 12,
};

// The learning parameters an algorithm reads. Every agent carries every controller with all
// five set, but only its own controller's reach the world: a sweep crosses an algorithm only
// over the parameters it reads (the others would repeat its runs), and the tables leave the
// others empty. The user guide's "Reads" of each algorithm say the same.
struct ParametersRead {
    bool epsilon = false;
    bool alpha = false;
    bool discountRate = false;
    bool lambda = false;
    bool beta = false;
};

struct ControllerKindInfo {
    ControllerKind kind;
    std::string_view caption;  // the window's radio button caption
    std::string_view name;     // the command-line name: the caption in lower case with hyphens
    ParametersRead reads;
};

// The kind table: one row per algorithm, in ControllerKind order; the class of each row is
// named at the same place in world/ControllerKinds.h, and what the class keeps (what the
// records of its leaders hold) is said by the class itself.
inline constexpr auto kControllerKinds = std::to_array<ControllerKindInfo>({
    {ControllerKind::EGreedy, "E Greedy Method", "e-greedy", {.epsilon = true}},
    {ControllerKind::OFFPMC, "MC Off Policy", "mc-off-policy", {.epsilon = true}},
    {ControllerKind::OPMC, "MC On Policy", "mc-on-policy", {.epsilon = true}},
    {ControllerKind::QL, "Q-Learning", "q-learning",
     {.epsilon = true, .alpha = true, .discountRate = true}},
    {ControllerKind::Sarsa, "Sarsa", "sarsa",
     {.epsilon = true, .alpha = true, .discountRate = true}},
    {ControllerKind::TabSarsa, "Tabular Sarsa", "tabular-sarsa",
     {.epsilon = true, .alpha = true, .discountRate = true, .lambda = true}},
    {ControllerKind::TabQL, "Tabular QL", "tabular-ql",
     {.epsilon = true, .alpha = true, .discountRate = true, .lambda = true}},
    {ControllerKind::RCInc, "Rein. Comp. Inc.", "rein-comp-inc", {.alpha = true, .beta = true}},
    {ControllerKind::RCIRS, "Rein. Comp. RS", "rein-comp-rs", {.beta = true}},
    {ControllerKind::OFFPMCRS, "MC Off RS", "mc-off-rs", {.epsilon = true}},
    {ControllerKind::ActorCritic, "Actor Critic", "actor-critic",
     {.discountRate = true, .beta = true}},
    {ControllerKind::ActorCriticRS, "Actor Critic RS", "actor-critic-rs",
     {.discountRate = true, .beta = true}},
    // No window button and no caption of the window's; it reads none of the parameters.
    {ControllerKind::External, "External", "external", {}},
});
inline constexpr int kControllerKindCount = static_cast<int>(kControllerKinds.size());
static_assert([] {
    for (int i = 0; i < kControllerKindCount; ++i) {
        if (static_cast<int>(kControllerKinds[i].kind) != i) return false;
    }
    return true;
}(), "each row of the kind table stands at the place of its kind");

constexpr const ControllerKindInfo& InfoOf(ControllerKind kind) {
    return kControllerKinds[static_cast<int>(kind)];
}

// A name as the runner takes it: the index or the hyphenated name.
std::optional<ControllerKind> ParseControllerKind(std::string_view text);

// The five learning parameters an agent is made with.
struct AgentParameters {
    double alpha = 0.1;
    double epsilon = 0.1;
    double discountRate = 0.1;
    double lambda = 0.9;
    double beta = 0.1;

    template <class A>
    void Fields(A& a) {
        a(alpha, epsilon, discountRate, lambda, beta);
    }
};

}  // namespace ecosim
