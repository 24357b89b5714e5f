#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "common/Types.h"
#include "ecosystem/Ecosystem.h"
#include "ecosystem/RunManifest.h"

namespace ecosim {

// A checkpoint is a running world saved between two ticks: after a main tick and the
// environment tick that follows it, if any. It holds everything the next ticks read: the
// shell's run state, the world with its generator, every object with its perception and
// the controller its agent drives, and the state of the records (what the run wrote into
// each record file and table, kept as it wrote them; the ethogram files that the
// table-steered algorithms empty and read back, whole). The indexes, the waiting bytes and
// the open files are made again. A world loaded from it runs on exactly as the saved one
// would have, records included.
//
// The file: a header (a magic word, the format's version, the hash of this build's layout,
// the build, the run's command, its tick and working directory, checked by a hash of its
// own) and the world (checked by its hash). It is written to a temporary file, flushed to
// disk and renamed, so that a checkpoint on disk is always whole.

inline constexpr std::uint32_t kCheckpointVersion = 1;

struct CheckpointHeader {
    std::uint32_t version = kCheckpointVersion;
    std::uint64_t layout = 0;
    std::string build;                 // the program that wrote it: "ecosim 0.1.0 (commit ...)"
    std::vector<std::string> command;  // the run's own arguments, as it was first started
    long long tick = 0;                // the main ticks the world had run
    std::string workingDirectory;      // where its records were, made absolute
    ControllerKind controllerKind = ControllerKind::EGreedy;
    std::uint64_t bodySize = 0;
    std::uint64_t bodyDigest = 0;

    template <class A>
    void Fields(A& a) {
        a(build, command, tick, workingDirectory, controllerKind, bodySize, bodyDigest);
    }
};

// The hash of the layout this build saves and loads: another layout cannot be read.
std::uint64_t CheckpointLayout();

// Saves the world at a tick boundary, its records written out first. command: the run's
// arguments, kept for whoever resumes it. Returns what went wrong; the file stays as it was
// then. It is EncodeCheckpoint and WriteCheckpointFile in turn: a run that saves often may
// write the bytes while its world goes on.
std::optional<std::string> SaveCheckpoint(Ecosystem& ecosystem, const std::string& path,
                                          const std::vector<std::string>& command);
// The checkpoint's bytes into bytes, or what went wrong.
std::optional<std::string> EncodeCheckpoint(Ecosystem& ecosystem,
                                            const std::vector<std::string>& command,
                                            std::string& bytes);
// Written beside the file, flushed to disk and renamed over it.
std::optional<std::string> WriteCheckpointFile(const std::string& path, std::string_view bytes);

// The header alone, checked.
std::variant<CheckpointHeader, std::string> ReadCheckpointHeader(const std::string& path);

// Population switches to change; those not given stay as they are.
struct PopulationChange {
    std::optional<bool> generateAgents;
    std::optional<bool> killAgents;
    std::optional<bool> generateAdversaries;

    void ApplyTo(PopulationOptions& population) const {
        population.generateAgents = generateAgents.value_or(population.generateAgents);
        population.killAgents = killAgents.value_or(population.killAgents);
        population.generateAdversaries = generateAdversaries.value_or(population.generateAdversaries);
    }
};

struct ResumeOptions {
    // Where the records go on: the checkpoint's own working directory when not given. A
    // folder that holds records must hold the checkpoint's (it is resumed in place); one
    // without records receives copies of them (the run is branched).
    std::optional<std::string> workingDirectory;
    // The population check boxes from now on: the checkpoint's, changed so.
    PopulationChange population;
    // Going on in place discards the records written after the checkpoint; when the run
    // in the folder went on past it and ended, only when told so (ecosystem/ResumePolicy.h).
    bool discardLater = false;
    // How the user branches, and how they discard, in the shell's words, for the refusal.
    std::string branchHow = "a working directory without records";
    std::string discardHow = "say so explicitly";
};

struct ResumedWorld {
    std::unique_ptr<Ecosystem> ecosystem;
    CheckpointHeader header;
    bool branched = false;  // its records were copied into a new working directory
    // In place: the bytes of records and tables written after the checkpoint, now gone,
    // and the folder's manifest from before.
    long long discardedBytes = 0;
    std::optional<RunManifest> previous;
};

// Loads a checkpoint into a new ecosystem, with the lock of its data folder taken and its
// record files made what they were at the checkpoint (cut back, restored, those made
// afterwards deleted), or copied into a new folder; Run_Tables/resumptions.csv gains a row.
// Going on in place past a run that ended later is refused unless options.discardLater.
// Start's preparation of the folder is never run. A file that is not a whole checkpoint of
// this build, or a folder whose records do not match it, is refused with the reason, and
// nothing is changed.
std::variant<ResumedWorld, std::string> LoadCheckpoint(const std::string& path,
                                                       const ResumeOptions& options = {});

}  // namespace ecosim
