#pragma once

#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "ecosystem/Checkpoint.h"
#include "ecosystem/Ecosystem.h"
#include "ecosystem/RunTables.h"
#include "storage/DataFolder.h"

namespace ecosim {

// The bytes of a checkpoint, apart from what is done with the folders they name (that is
// Checkpoint.cpp's): a header (the magic word, the format's version, the hash of the
// layout, the header's fields and their digest), then the world: the shell's run state,
// the world, each object, the generator and the state of the records, each class's
// Fields in turn.

// What the records of a saved world hold: the data folder's state, the files the run
// empties and reads back (whole), and the tables' state.
struct SavedRecords {
    DataFolder::State folder;
    std::vector<DataFolder::WholeFile> whole;
    RunTables::State tables;

    // With the checks of a loaded one: every name a record file's, every count in range.
    template <class A>
    void Fields(A& a);
};

// A checkpoint read and checked whole, its world made in a new ecosystem whose records go
// on in workingDirectory (none: the checkpoint's own). No folder is touched yet.
struct DecodedCheckpoint {
    std::unique_ptr<Ecosystem> ecosystem;
    CheckpointHeader header;
    SavedRecords records;
};
std::variant<DecodedCheckpoint, std::string> DecodeCheckpoint(
    const std::string& path, const std::optional<std::string>& workingDirectory);

// The path made absolute, its links followed when it exists: as a checkpoint keeps it.
std::string AbsolutePath(const std::string& path);

}  // namespace ecosim
