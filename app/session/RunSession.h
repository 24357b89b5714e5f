#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "app/session/RecordFacts.h"
#include "app/session/ReplayCaveats.h"
#include "ecosystem/Ecosystem.h"
#include "ecosystem/ParameterTexts.h"
#include "ecosystem/RunSettings.h"

namespace ecosim {

// A window's run without the window: the ecosystem it drives, where the run came from (a
// Start, or a saved world opened), what would keep ecosim-run from making it again, its
// manifest, the report when it ends, and saving and opening worlds. Opening a saved world
// replaces the ecosystem. The sentences it returns are the user's to read.
class RunSession {
public:
    // Run records go to Program_Data under workingDirectory.
    explicit RunSession(std::string workingDirectory);
    // The world torn down, its tables written out.
    ~RunSession();
    RunSession(const RunSession&) = delete;
    RunSession& operator=(const RunSession&) = delete;

    Ecosystem& GetEcosystem() { return *ecosystem_; }
    const Ecosystem& GetEcosystem() const { return *ecosystem_; }
    // Between a Start, or a world opened, and the run's end.
    bool Active() const { return active_; }

    // A new run with its manifest, in this session's folder (the settings' folder, ticks and
    // paths are not the window's to choose); refused as Ecosystem::Start refuses, the session
    // as it was. The population switches and the records kept are the world's from here on,
    // refused or not. The texts are the parameters as typed, for the runner's command.
    std::optional<std::string> Start(const RunSettings& settings, const ParameterTexts& texts);
    // Placement with the mouse, with or without a run.
    void PlaceAgent(Vector2D position, const AgentParameters& parameters);
    void PlaceAdversary(Vector2D position);
    // A population check box changed; the world reads the boxes at its environment ticks.
    void PopulationChanged();
    // The tick loop's moments (the window's clock calls them): before the environment tick,
    // the population switches it reads; the end of every main tick.
    void BeforeEnvironmentTick(const PopulationOptions& population);
    void AtTickEnd();
    // The run ends: every waiting record written out, and its manifest says so. Nothing
    // without a run.
    void End();
    // Every object destroyed and the data folder let go of; the run, if any, ends first.
    void Teardown();

    // The running world into a checkpoint, which ecosim-run --resume and OpenWorld go on
    // from; a sentence when there is none or the file cannot be written.
    std::optional<std::string> SaveWorld(const std::string& file);
    // A saved world in place of the ecosystem, running, its records going on in this
    // session's folder: in place, or copied there (branched). Refused, with a sentence and
    // the session unchanged, during a run, for a checkpoint that is not whole or whose
    // records do not match, and for an algorithm that `offered` turns down.
    struct Opened {
        bool branched = false;
    };
    std::variant<Opened, std::string> OpenWorld(const std::string& file,
                                               const std::function<bool(ControllerKind)>& offered);

    // The ecosim-run command that makes the active run again, as far as it has run: from
    // its settings, or from the saved world it was opened from.
    std::string RunnerCommandLine() const;
    const ReplayCaveats& Caveats() const { return caveats_; }
    RecordFacts Records() const { return RecordFactsOf(*ecosystem_); }
    // What closing the window says of the active run: the tick it stopped after, where its
    // records are, the command that makes it again and why it would not; empty without a
    // run.
    std::string ClosingReport() const;

private:
    // A run begins: its caveats anew, its manifest.
    void Begin();

    // Of a run that went on from a saved world.
    struct SavedOrigin {
        std::string file;
        std::string directory;  // where the world was saved from
        std::vector<std::string> command;  // the run's own, as it was first started
        PopulationOptions population;  // the file's
    };

    std::unique_ptr<Ecosystem> ecosystem_;
    bool active_ = false;
    std::string started_;  // when, for the manifest
    ParameterTexts texts_;
    std::optional<SavedOrigin> origin_;
    ReplayCaveats caveats_;
};

}  // namespace ecosim
