/*
 * Turns arbitrary bytes into a checkpoint whose sizes and digests agree, loads it, and aborts the
 * process when an expectation about the reader fails. Run seals and writes the input, loads it
 * and, if it is accepted, runs the world on, saves it and loads the result. The work folder and
 * both checkpoint files live under one scratch folder, which the constructor makes and the
 * destructor removes; each Run reuses them, so runs on one harness must not overlap.
 */
#include "fuzz/CheckpointHarness.h"

#include <dirent.h>
#include <stdlib.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>

#include "ecosystem/Archive.h"
#include "storage/RunningHash.h"
#include "ecosystem/Checkpoint.h"
#include "ecosystem/TickLoop.h"
#include "world/Agent.h"

namespace ecosim::fuzz {
namespace {

namespace fs = std::filesystem;

// The file's fixed part: the magic word, the version, the layout and the header's size.
constexpr char kMagic[8] = {'E', 'C', 'O', 'S', 'I', 'M', 'C', 'K'};
// The version takes 4 bytes and ends at 12, the layout fills 12 to 20, and the 8-byte header size
// ends at 28, where the header starts.
constexpr std::size_t kVersionAt = 8;
constexpr std::size_t kHeaderSizeAt = 20;
constexpr std::size_t kHeaderAt = 28;

// Copies the bytes because an offset such as 20 need not be aligned for T. The caller must have
// checked that the whole value lies within bytes.
template <class T>
T GetRaw(std::string_view bytes, std::size_t at) {
    T value{};
    std::memcpy(&value, bytes.data() + at, sizeof(T));
    return value;
}

template <class T>
void PutRaw(std::string& out, const T& value) {
    char raw[sizeof(T)];
    std::memcpy(raw, &value, sizeof raw);
    out.append(raw, sizeof raw);
}

// Aborting, rather than returning an error, makes the fuzzer record the current input as a crash.
[[noreturn]] void Breach(const std::string& what) {
    std::fprintf(stderr, "checkpoint harness: %s\n", what.c_str());
    std::abort();
}

void WriteFile(const std::string& path, std::string_view bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) Breach("cannot write " + path);
}

// Collects the names before returning, so a caller can delete entries without disturbing an open
// listing.
std::set<std::string> Names(const std::string& folder) {
    std::set<std::string> names;
    if (DIR* listing = opendir(folder.c_str())) {
        while (const dirent* entry = readdir(listing)) {
            const std::string name = entry->d_name;
            if (name != "." && name != "..") names.insert(name);
        }
        closedir(listing);
    }
    return names;
}

// A choice for every learning leader of the external kind: its state's first behaviour.
ExternalDecision FirstBehaviour(Agent& agent) {
    return {static_cast<std::uint8_t>(Agent::ActionsOf(agent.state).front()), {}};
}

}  // namespace

// Gives 0 when the frame cannot be followed; a real offset is at least 36. A header of 100 bytes
// puts the body at 28 + 100 + 8 = 136, the last 8 being the header's digest.
std::size_t BodyOffset(std::string_view bytes) {
    if (bytes.size() < kHeaderAt || bytes.substr(0, sizeof kMagic) != std::string_view(kMagic, sizeof kMagic)) {
        return 0;
    }
    const auto headerSize = GetRaw<std::uint64_t>(bytes, kHeaderSizeAt);
    // Subtracting from the known size avoids the overflow that adding a huge headerSize could
    // cause. The first test must come first, or the second subtraction could wrap.
    if (headerSize > bytes.size() - kHeaderAt || bytes.size() - kHeaderAt - headerSize < 8) return 0;
    return kHeaderAt + static_cast<std::size_t>(headerSize) + 8;
}

CheckpointHarness::CheckpointHarness() {
    const fs::path base = fs::exists("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
    std::string pattern = (base / "ecosim-checkpoint-fuzz-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) Breach("cannot make a scratch folder");
    // mkdtemp has by now replaced the X's in pattern with the folder's real name.
    root_ = pattern;
    work_ = root_ + "/work";
    fs::create_directory(work_);
}

CheckpointHarness::~CheckpointHarness() {
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::error_code ignored;
    fs::remove_all(root_, ignored);
}

// Input without a followable frame or a decodable header is returned unchanged, so the reader's
// early refusals are exercised too.
std::string CheckpointHarness::Sealed(std::string_view bytes) const {
    const std::size_t bodyAt = BodyOffset(bytes);
    if (bodyAt == 0) return std::string(bytes);
    CheckpointHeader header;
    try {
        ArchiveReader reader(bytes.substr(kHeaderAt, bodyAt - 8 - kHeaderAt));
        reader(header);
    } catch (const ArchiveError&) {
        return std::string(bytes);
    }
    const std::string_view body = bytes.substr(bodyAt);
    // These fields are set before the header is encoded, because its encoded length and its digest
    // depend on them.
    header.workingDirectory = work_;
    header.bodySize = body.size();
    header.bodyDigest = RunningHash::Of(body);
    ArchiveWriter fields;
    fields(header);
    // The magic word and the version as they are.
    std::string sealed(bytes.substr(0, kVersionAt + 4));
    PutRaw(sealed, CheckpointLayout());
    PutRaw(sealed, static_cast<std::uint64_t>(fields.Bytes().size()));
    sealed += fields.Bytes();
    // Hashes everything from the magic word through the header, so it must run before the body is
    // appended; the body is covered by its own digest in the header.
    PutRaw(sealed, RunningHash::Of(sealed));
    sealed += body;
    return sealed;
}

void CheckpointHarness::EmptyWorkFolder() const {
    for (const std::string& name : Names(work_)) fs::remove_all(fs::path(work_) / name);
}

// Compares names at the top level of each folder only; what lies inside the permitted folders is
// not examined.
void CheckpointHarness::CheckNothingElseChanged() const {
    for (const std::string& name : Names(root_)) {
        if (name != "work" && name != "in.ecosim" && name != "again.ecosim") {
            Breach("a file appeared beside the work folder: " + name);
        }
    }
    for (const std::string& name : Names(work_)) {
        if (name != "Program_Data" && name != "Run_Tables") Breach("a file appeared in the work folder: " + name);
    }
}

Outcome CheckpointHarness::Run(std::string_view bytes, long long ticks) {
    EmptyWorkFolder();
    const std::string path = root_ + "/in.ecosim";
    WriteFile(path, Sealed(bytes));
    auto loaded = LoadCheckpoint(path, {work_, {}});
    // Stands before the branch so that refused input is checked as well as accepted input.
    CheckNothingElseChanged();
    if (auto* problem = std::get_if<std::string>(&loaded)) {
        if (problem->empty()) Breach("a refusal without a message");
        return {false, *problem};
    }
    std::unique_ptr<Ecosystem> ecosystem = std::move(std::get<ResumedWorld>(loaded).ecosystem);
    // As the shells run it: a world of the external kind with a decider, the others without.
    TickLoopHooks hooks;
    if (!IsBuiltIn(ecosystem->Algorithm())) hooks.decide = FirstBehaviour;
    RunTicks(*ecosystem, ticks, hooks);

    // What the world became is a world the reader takes.
    std::string again;
    if (auto problem = EncodeCheckpoint(*ecosystem, {}, again)) Breach("cannot save: " + *problem);
    const std::string againPath = root_ + "/again.ecosim";
    WriteFile(againPath, again);
    // Ends the first world before the second load uses the same work folder.
    ecosystem.reset();
    auto reloaded = LoadCheckpoint(againPath, {work_, {}});
    if (auto* problem = std::get_if<std::string>(&reloaded)) {
        Breach("a world that ran on from an accepted one is refused: " + *problem);
    }
    CheckNothingElseChanged();
    return {true, {}};
}

}  // namespace ecosim::fuzz
