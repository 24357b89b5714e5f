/*
 * Turns a live ecosystem into the bytes of a checkpoint and such bytes back into a new ecosystem,
 * handing back the problems it looks for as text. Saving and loading walk the body in the same
 * order through the same field templates, and CheckpointLayout runs samples through them to hash
 * their shape, so a change of order on one side has to be made on the others. Loading goes through
 * OpenCheckpoint, which settles version, digests and layout before a field of the world is read.
 */
#include "ecosystem/CheckpointFormat.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "common/Descriptor.h"
#include "common/Version.h"
#include "ecosystem/Archive.h"
#include "storage/RunningHash.h"
#include "world/Adversary.h"
#include "world/Agent.h"
#include "world/AgentStates.h"
#include "world/ControllerKinds.h"
#include "world/Tower.h"

namespace ecosim {
namespace {

constexpr char kMagic[8] = {'E', 'C', 'O', 'S', 'I', 'M', 'C', 'K'};
// The magic word, the version, the layout and the header's size come first, in this order.
constexpr std::size_t kFixedBytes = sizeof kMagic + 4 + 8 + 8;
constexpr std::size_t kDigestBytes = 8;

std::string Build() {
    return std::string("ecosim ") + kProgramVersion + " (commit " + kSourceCommit + ")";
}

// The world's fields in the order they are saved; the objects, the generator and the
// records follow.
template <class A>
void WorldFields(A& a, World& world) {
    world.Fields(a);
    a.Check(!Ecosystem::WorldSizeProblem(world.Width(), world.Height()).has_value(), [&] {
        return "the world's size " + std::to_string(world.Width()) + " x " +
               std::to_string(world.Height()) + " is out of its range";
    });
}

template <class A>
void ObjectFields(A& a, RLObject& object) {
    switch (object.kind) {
        case ObjectKind::Agent: static_cast<Agent&>(object).Fields(a); break;
        case ObjectKind::Adversary: static_cast<Adversary&>(object).Fields(a); break;
        case ObjectKind::Tower: static_cast<Tower&>(object).Fields(a); break;
    }
}

// Makes a blank object for a reader to fill: the arguments are placeholders, and the saved fields
// are read in right after. A kind outside the enum would come out as a tower, so DecodeCheckpoint
// checks the kind first.
std::unique_ptr<RLObject> MakeObject(World& world, ObjectKind kind) {
    switch (kind) {
        case ObjectKind::Agent:
            return std::make_unique<Agent>(world, Vector2D{}, 0, 0, ControllerKind::EGreedy,
                                           AgentParameters{});
        case ObjectKind::Adversary: return std::make_unique<Adversary>(world, Vector2D{}, 0, 0);
        case ObjectKind::Tower: break;
    }
    return std::make_unique<Tower>(world, Vector2D{}, 0, 0);
}

bool IsEthogramName(std::string_view name) {
    const std::optional<std::uint64_t> code = RecordCode(name);
    return code && std::string_view(RecordNameOf(*code)).starts_with("Ethogram_");
}

// A name from a file, as a message shows it: at most 60 characters, control characters as
// '?'.
std::string Printable(std::string_view name) {
    std::string shown;
    // The cast matters where char is signed: a byte such as 0xC3 would otherwise be negative, fall
    // below 0x20 and turn into '?'.
    for (const char c : name.substr(0, 60)) shown += static_cast<unsigned char>(c) < 0x20 || c == 0x7F ? '?' : c;
    return name.size() > 60 ? shown + "..." : shown;
}

// Sorting brings equal names side by side: b, a, b becomes a, b, b and fails, while an empty list
// passes. The views point into the list's own strings, so name must return a reference and not a
// copy.
template <class List, class Name>
bool Unique(const List& list, Name&& name) {
    std::vector<std::string_view> names;
    for (const auto& item : list) names.push_back(name(item));
    std::sort(names.begin(), names.end());
    return std::adjacent_find(names.begin(), names.end()) == names.end();
}

// Every name a record file's, each file once (a name is opened inside the data folder:
// anything else could reach a file outside it), every count within its range.
template <class A>
void CheckFolderState(A& a, const DataFolder::State& folder) {
    auto recordName = [&](const std::string& name, const char* what) {
        a.Check(RecordCode(name).has_value(), [&] {
            return std::string(what) + " is named '" + Printable(name) +
                   "', which is no record file's name";
        });
    };
    for (const FilePrefix& file : folder.files) recordName(file.name, "a record file of its data folder");
    for (const std::string& name : folder.refused) recordName(name, "a record file it refused");
    for (const std::string& name : folder.stale) recordName(name, "a stale record file");
    a.Check(Unique(folder.files, [](const FilePrefix& f) -> const std::string& { return f.name; }),
            "a record file of its data folder is named twice");
    a.Check(IsSavedCount(folder.unwrittenBytes) && IsSavedCount(folder.incompleteFiles) &&
                IsSavedCount(folder.tooLargeReads) && IsSavedCount(folder.filesCreated) &&
                folder.bytesKept >= -kLargestSavedCount && folder.bytesKept <= kLargestSavedCount,
            "a count of its data folder is out of its range");
}

// Writes the value as it lies in memory, so these numbers take the byte order of the machine that
// saves.
template <class T>
void PutRaw(std::string& out, const T& value) {
    char raw[sizeof(T)];
    std::memcpy(raw, &value, sizeof raw);
    out.append(raw, sizeof raw);
}

// Copies rather than casts the pointer, since at need not be aligned: the 8-byte layout starts at
// offset 12. The caller must first make sure that at + sizeof(T) lies within bytes.
template <class T>
T GetRaw(std::string_view bytes, std::size_t at) {
    T value{};
    std::memcpy(&value, bytes.data() + at, sizeof(T));
    return value;
}

// Index 0 is the contents, index 1 the problem; both are strings, so results are built and told
// apart by index, not by type.
std::variant<std::string, std::string> ReadFileWhole(const std::string& path) {
    using Result = std::variant<std::string, std::string>;
    // O_NONBLOCK keeps the open of a FIFO from waiting for a writer; the check of its kind below
    // then refuses it.
    const Descriptor file(open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (!file) return Result(std::in_place_index<1>, "cannot read '" + path + "': " + std::strerror(errno));
    struct stat info {};
    if (fstat(file.Get(), &info) != 0 || !S_ISREG(info.st_mode)) {
        return Result(std::in_place_index<1>, "'" + path + "' is not a file");
    }
    std::string bytes(static_cast<std::size_t>(info.st_size), '\0');
    std::size_t got = 0;
    // A read may return fewer bytes than asked or be interrupted by a signal, so it goes on until
    // the size from fstat is reached. A return of 0 means the file shrank meanwhile; the resize
    // then drops the unfilled tail.
    while (got < bytes.size()) {
        const ssize_t n = read(file.Get(), bytes.data() + got, bytes.size() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return Result(std::in_place_index<1>, "cannot read '" + path + "': " + std::strerror(errno));
        if (n == 0) break;
        got += static_cast<std::size_t>(n);
    }
    bytes.resize(got);
    return Result(std::in_place_index<0>, std::move(bytes));
}

// A checkpoint's bytes, split and checked: the header, and where the world begins.
struct Opened {
    CheckpointHeader header;
    std::string bytes;
    // An offset and not a view, because Opened is moved on its way out, and moving a short string
    // can move its characters.
    std::size_t bodyAt = 0;
};

std::variant<Opened, std::string> OpenCheckpoint(const std::string& path) {
    auto read = ReadFileWhole(path);
    if (read.index() == 1) return std::get<1>(read);
    Opened opened;
    opened.bytes = std::move(std::get<0>(read));
    const std::string_view bytes = opened.bytes;
    const std::string name = "the checkpoint '" + path + "'";
    auto cutShort = [&](std::uint64_t whole) {
        return name + " is cut short: it holds " + std::to_string(bytes.size()) + " of its " +
               std::to_string(whole) + " bytes";
    };
    auto headerCut = [&](std::uint64_t header) {
        return name + " is cut short: it holds " + std::to_string(bytes.size()) +
               " bytes, fewer than its header's " + std::to_string(header);
    };
    const std::string_view magic(kMagic, sizeof kMagic);
    // A file shorter than the magic word is compared by what it has: the 4 bytes ECOS count as a
    // checkpoint cut short, ECOX as no checkpoint. An empty file would be a prefix too, so it is
    // ruled out apart.
    if (!magic.starts_with(bytes.substr(0, magic.size())) || bytes.empty()) {
        return "'" + path + "' is not an ecosim checkpoint";
    }
    if (bytes.size() < kFixedBytes) return headerCut(kFixedBytes);
    CheckpointHeader& header = opened.header;
    header.version = GetRaw<std::uint32_t>(bytes, sizeof kMagic);
    // Comes before the digest and the fields, since another version may arrange them differently.
    if (header.version != kCheckpointVersion) {
        return name + " has format version " + std::to_string(header.version) +
               "; this ecosim reads version " + std::to_string(kCheckpointVersion);
    }
    header.layout = GetRaw<std::uint64_t>(bytes, sizeof kMagic + 4);
    const auto headerSize = GetRaw<std::uint64_t>(bytes, sizeof kMagic + 12);
    // headerSize is still unchecked, so it is compared by subtraction, which cannot go below zero
    // after the size test above. With 100 bytes and a headerSize of 70, 70 fits in the 72 left but
    // leaves 2 for the digest's 8, so the header is cut: it needs 106.
    if (headerSize > bytes.size() - kFixedBytes ||
        bytes.size() - kFixedBytes - headerSize < kDigestBytes) {
        return headerCut(kFixedBytes + headerSize + kDigestBytes);
    }
    const std::size_t digestAt = kFixedBytes + static_cast<std::size_t>(headerSize);
    // Covers the bytes from the magic word to the last header field. The fields are decoded only
    // once it matches, and the body's size and digest among them then serve to judge the body.
    if (GetRaw<std::uint64_t>(bytes, digestAt) != RunningHash::Of(bytes.substr(0, digestAt))) {
        return name + " is damaged: its header does not match its checksum";
    }
    try {
        ArchiveReader reader(bytes.substr(kFixedBytes, static_cast<std::size_t>(headerSize)));
        reader(header);
        reader.Check(reader.Left() == 0, "its header is longer than its fields");
        reader.Check(static_cast<int>(header.controllerKind) < kControllerKindCount,
                     "its algorithm is none this build knows");
        reader.Check(IsSavedCount(header.tick),
                     [&] { return "its tick " + std::to_string(header.tick) + " is out of its range"; });
        // Made absolute when saved; a run's arguments and folders hold no NUL byte.
        reader.Check(header.workingDirectory.starts_with('/') &&
                         header.workingDirectory.find('\0') == std::string::npos,
                     "its working directory is not an absolute path");
        reader.Check(std::none_of(header.command.begin(), header.command.end(),
                                  [](const std::string& word) { return word.find('\0') != std::string::npos; }),
                     "its command holds a NUL byte");
    } catch (const ArchiveError& error) {
        return name + " is damaged: " + error.what();
    }
    // Left until the header is read because the message needs its build. The layout hash does not
    // take in the header's own fields, so a change to those has to be marked by the version
    // instead.
    if (header.layout != CheckpointLayout()) {
        return name + " was written by " + header.build +
               ", whose saved worlds are laid out otherwise than this build's (" + Build() +
               "); resume it with that build";
    }
    // With bodyAt 300 and a bodySize of 1000 the file must hold exactly 1300 bytes: 1290 is cut
    // short, 1301 has 1 byte past its end. Size goes before digest so that a truncated file is
    // reported as such.
    opened.bodyAt = digestAt + kDigestBytes;
    const std::uint64_t whole = opened.bodyAt + header.bodySize;
    if (bytes.size() < whole) return cutShort(whole);
    if (bytes.size() > whole) {
        const std::uint64_t extra = bytes.size() - whole;
        return name + " is damaged: it has " + std::to_string(extra) +
               (extra == 1 ? " byte" : " bytes") + " past its end";
    }
    if (RunningHash::Of(bytes.substr(opened.bodyAt)) != header.bodyDigest) {
        return name + " is damaged: its contents do not match their checksum";
    }
    return opened;
}

// Reads a part of the world; a value it refuses is named with the part.
template <class Read>
void InPart(const std::string& part, Read&& read) {
    try {
        read();
    } catch (const ArchiveError& error) {
        throw ArchiveError(part + ": " + error.what());
    }
}

std::string KindName(ObjectKind kind) {
    switch (kind) {
        case ObjectKind::Agent: return "an agent";
        case ObjectKind::Adversary: return "an adversary";
        case ObjectKind::Tower: break;
    }
    return "a tower";
}

// Differs from == in two cases: 0.0 and -0.0 are not the same, while a NaN matches a NaN of the
// same bits, so a parameter saved in two places agrees with itself.
bool SameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// The header, the shell and its tables each state the run's tick, algorithm and Start: a
// saved world has them all the same.
std::optional<std::string> Disagreement(const CheckpointHeader& header, const Ecosystem& ecosystem,
                                        const RunDescription& run,
                                        const std::vector<Resumption>& resumptions) {
    if (header.tick != ecosystem.MainTicks()) {
        return "its header's tick " + std::to_string(header.tick) + " is not its world's " +
               std::to_string(ecosystem.MainTicks());
    }
    if (header.controllerKind != ecosystem.Algorithm()) {
        return "its header's algorithm is not its world's";
    }
    if (!resumptions.empty() && resumptions.back().tick > ecosystem.MainTicks()) {
        return "its run tables tell of a resumption at tick " + std::to_string(resumptions.back().tick) +
               ", past its world's " + std::to_string(ecosystem.MainTicks());
    }
    const World& world = ecosystem.GetWorld();
    const AgentParameters& p = run.parameters;
    const AgentParameters& q = ecosystem.Parameters();
    const bool sameStart =
        run.controllerKind == ecosystem.Algorithm() && run.seed == ecosystem.Seed() &&
        SameBits(p.alpha, q.alpha) && SameBits(p.epsilon, q.epsilon) &&
        SameBits(p.discountRate, q.discountRate) && SameBits(p.lambda, q.lambda) &&
        SameBits(p.beta, q.beta);
    if (!sameStart) return "its run tables state another Start (algorithm, seed or parameters) than its world";
    // The tables keep the size of one tile, the world its full size: tiles 200 wide at scale 3
    // need a world 600 wide. The scale is tested before it is used, and the products are taken in
    // long long.
    if (run.scale < 1 || Ecosystem::WorldSizeProblem(run.width, run.height, run.scale) ||
        static_cast<long long>(run.width) * run.scale != world.Width() ||
        static_cast<long long>(run.height) * run.scale != world.Height()) {
        return "its run tables state a world of " + std::to_string(run.scale) + " x " +
               std::to_string(run.scale) + " tiles of " + std::to_string(run.width) + " x " +
               std::to_string(run.height) + ", not its world of " + std::to_string(world.Width()) +
               " x " + std::to_string(world.Height());
    }
    return std::nullopt;
}

// A world's agents decide inside the world, or all outside it when the world's algorithm
// does: only the window starts a world again over the agents of another algorithm, and it
// offers only those that decide inside.
std::optional<std::string> AgentOfAnotherWorld(const Ecosystem& ecosystem) {
    // Agents need not learn with the world's own algorithm; they must only stand on the same side
    // of IsBuiltIn. The first that does not is reported, counted from 1.
    const auto& objects = ecosystem.GetWorld().Objects();
    for (std::size_t i = 0; i < objects.size(); ++i) {
        if (objects[i]->kind != ObjectKind::Agent) continue;
        const ControllerKind kind = static_cast<const Agent&>(*objects[i]).controllerKind;
        if (IsBuiltIn(kind) != IsBuiltIn(ecosystem.Algorithm())) {
            return "object " + std::to_string(i + 1) + " of " + std::to_string(objects.size()) +
                   " (an agent) learns with " + std::string(InfoOf(kind).name) + ", which decides " +
                   (IsBuiltIn(kind) ? "inside" : "outside") + " the world, in a world of " +
                   std::string(InfoOf(ecosystem.Algorithm()).name);
        }
    }
    return std::nullopt;
}

}  // namespace

template <class A>
void SavedRecords::Fields(A& a) {
    a(folder, whole, tables);
    if constexpr (A::kLoading) CheckFolderState(a, folder);
    for (const DataFolder::WholeFile& file : whole) {
        a.Check(IsEthogramName(file.name), [&] {
            return "a whole record file is named '" + Printable(file.name) +
                   "', which is no ethogram file's name";
        });
        // The text must fit the size and digest the folder's state gives for that name, so a whole
        // file missing from folder.files is refused. The end test comes first, as known may not be
        // dereferenced otherwise.
        const auto known = std::find_if(folder.files.begin(), folder.files.end(),
                                        [&](const FilePrefix& f) { return f.name == file.name; });
        a.Check(known != folder.files.end() && known->size == file.text.size() &&
                    known->digest == RunningHash::Of(file.text),
                "a whole record file differs from what the run wrote into it");
    }
    // Two copies of one file would each match the same entry of folder.files above, so repeats
    // need their own test.
    a.Check(Unique(whole, [](const DataFolder::WholeFile& f) -> const std::string& { return f.name; }),
            "a whole record file is kept twice");
}

std::string AbsolutePath(const std::string& path) {
    // realpath allocates its answer, which must be freed here. When it fails, as for a path that
    // does not exist, the fallback works on the text: in /work, runs/../out becomes /work/out,
    // with no link followed. If that fails too, the path comes back unchanged.
    if (char* real = realpath(path.c_str(), nullptr)) {
        std::string resolved = real;
        std::free(real);
        return resolved;
    }
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(path, error);
    return error ? path : absolute.lexically_normal().string();
}

std::uint64_t CheckpointLayout() {
    // Worked out at the first call and kept, as it builds an ecosystem and samples of the objects
    // and controllers.
    static const std::uint64_t layout = [] {
        ArchiveLayout a;
        Ecosystem sample("/nonexistent", PathMode::Fast, RecordKeeping::Off);
        World& world = sample.GetWorld();
        PathMode paths = PathMode::Fast;
        bool recordsOn = true;
        a(paths, recordsOn);
        a(sample);
        WorldFields(a, world);
        // One sample of each kind, whichever kinds a given world holds. A new ObjectKind has to be
        // added to this list by hand, or a change in its fields would leave the hash as it was.
        for (const ObjectKind kind : {ObjectKind::Agent, ObjectKind::Adversary, ObjectKind::Tower}) {
            std::unique_ptr<RLObject> object = MakeObject(world, kind);
            a.Mark("object:");
            ObjectFields(a, *object);
        }
        // Every kind's controller: an agent saves the one it drives.
        [&]<std::size_t... I>(std::index_sequence<I...>) {
            ((a.Mark(InfoOf(static_cast<ControllerKind>(I)).name),
              [&] {
                  // The fold runs through the kinds in the order of their numbers, each name
                  // marked ahead of its fields, so adding, renaming or reordering a kind changes
                  // the hash.
                  ControllerClassAt<I> controller(AgentParameters{}, AgentStates(), world.Context());
                  a(controller);
              }()),
             ...);
        }(std::make_index_sequence<kControllerKindCount>{});
        std::uint32_t random = 0;
        SavedRecords records;
        a(random, records);
        return RunningHash::Of(a.Text());
    }();
    return layout;
}

// The refusals come before the first change to bytes, so the caller's string is untouched when a
// problem is returned; otherwise it is replaced whole. The body is built first because the header,
// though ahead of it in the file, holds its size and digest.
std::optional<std::string> EncodeCheckpoint(Ecosystem& ecosystem,
                                            const std::vector<std::string>& command,
                                            std::string& bytes) {
    if (const Agent* waiting = ecosystem.PendingDecision()) {
        return "the main tick waits for agent " + std::to_string(waiting->objectId) +
               "'s choice; a world is saved between two ticks";
    }
    // Must come before SaveState and WrittenText below, so that both take in the records still
    // waiting to be written.
    ecosystem.FlushRecords();
    World& world = ecosystem.GetWorld();
    DataFolder& folder = world.Folder();
    ArchiveWriter body;
    // Held in locals because the archives take what they handle by reference, which a reader
    // writes through. These two stand first since a loader needs them to construct the ecosystem.
    PathMode paths = world.Paths();
    bool recordsOn = folder.Mode() != RecordMode::Off;
    body(paths, recordsOn);
    body(ecosystem);
    WorldFields(body, world);
    std::uint64_t count = world.Objects().size();
    body(count);
    for (const auto& object : world.Objects()) {
        ObjectKind kind = object->kind;
        body(kind);
        ObjectFields(body, *object);
    }
    std::uint32_t random = world.Rng().State();
    SavedRecords records{folder.SaveState(), {}, ecosystem.Tables().SaveState()};
    // Only an algorithm that reads its ethogram back needs the files' text in the checkpoint; for
    // the others whole stays empty.
    if (KeepsOf(ecosystem.Algorithm()).readsEthogram) {
        for (const FilePrefix& file : records.folder.files) {
            if (!IsEthogramName(file.name)) continue;
            std::optional<std::string> text = folder.WrittenText(file.name);
            if (!text) {
                return "cannot save the world: the record file '" + folder.PathOf(file.name) +
                       "' no longer holds what the run wrote into it";
            }
            records.whole.push_back({file.name, std::move(*text)});
        }
    }
    body(random, records);

    CheckpointHeader header;
    header.layout = CheckpointLayout();
    header.build = Build();
    header.command = command;
    header.tick = ecosystem.MainTicks();
    header.workingDirectory = AbsolutePath(ecosystem.WorkingDirectory());
    header.controllerKind = ecosystem.Algorithm();
    header.bodySize = body.Bytes().size();
    header.bodyDigest = RunningHash::Of(body.Bytes());
    ArchiveWriter headerFields;
    headerFields(header);

    bytes.assign(kMagic, sizeof kMagic);
    PutRaw(bytes, header.version);
    PutRaw(bytes, header.layout);
    PutRaw(bytes, static_cast<std::uint64_t>(headerFields.Bytes().size()));
    bytes += headerFields.Bytes();
    // The digest is taken before it is appended, so it covers the magic word to the last header
    // field and not itself. The body that follows is covered by bodyDigest in the header instead.
    PutRaw(bytes, RunningHash::Of(bytes));
    bytes += body.Bytes();
    return std::nullopt;
}

// Costs as much reading as a full load: the whole file is read and the body's digest checked,
// though the body's fields are not decoded.
std::variant<CheckpointHeader, std::string> ReadCheckpointHeader(const std::string& path) {
    auto opened = OpenCheckpoint(path);
    if (auto* problem = std::get_if<std::string>(&opened)) return *problem;
    return std::get<Opened>(opened).header;
}

std::variant<DecodedCheckpoint, std::string> DecodeCheckpoint(
    const std::string& path, const std::optional<std::string>& workingDirectory) {
    auto opened = OpenCheckpoint(path);
    if (auto* problem = std::get_if<std::string>(&opened)) return *problem;
    const Opened& file = std::get<Opened>(opened);
    DecodedCheckpoint decoded;
    decoded.header = file.header;
    const std::string target = workingDirectory ? *workingDirectory : file.header.workingDirectory;
    try {
        ArchiveReader body(std::string_view(file.bytes).substr(file.bodyAt));
        PathMode paths = PathMode::Fast;
        bool recordsOn = true;
        body(paths, recordsOn);
        body.Check(paths == PathMode::Fast || paths == PathMode::Reference, "its path mode is unknown");
        decoded.ecosystem = std::make_unique<Ecosystem>(target, paths,
                                                        recordsOn ? RecordKeeping::On : RecordKeeping::Off);
        Ecosystem& ecosystem = *decoded.ecosystem;
        World& world = ecosystem.GetWorld();
        InPart("its run state", [&] { body(ecosystem); });
        InPart("its world", [&] { WorldFields(body, world); });
        std::uint64_t count = 0;
        body(count);
        // Each object takes up some bytes, so a count above the bytes left must be wrong: 1000
        // objects in 40 bytes are refused here, before the loop starts.
        body.Check(count <= body.Left(), "it counts more objects than its bytes hold");
        for (std::uint64_t i = 0; i < count; ++i) {
            ObjectKind kind = ObjectKind::Agent;
            body(kind);
            body.Check(kind == ObjectKind::Agent || kind == ObjectKind::Tower ||
                           kind == ObjectKind::Adversary,
                       [&] { return "object " + std::to_string(i + 1) + " of " + std::to_string(count) + " is of no known kind"; });
            std::unique_ptr<RLObject> object = MakeObject(world, kind);
            InPart("object " + std::to_string(i + 1) + " of " + std::to_string(count) + " (" +
                       KindName(kind) + ")",
                   [&] { ObjectFields(body, *object); });
            // Added only once its fields are read, and in the saved order, which the contact
            // passes follow.
            world.Append(std::move(object));
        }
        std::uint32_t random = 0;
        body(random);
        InPart("its records", [&] { body(decoded.records); });
        body.Check(body.Left() == 0, "bytes follow the end of the world");
        if (auto problem = Disagreement(file.header, ecosystem, decoded.records.tables.run, decoded.records.tables.resumptionRows)) body.Check(false, *problem);
        if (auto problem = AgentOfAnotherWorld(ecosystem)) body.Check(false, *problem);
        // Comes last, so that a random draw made while the world was being built cannot shift the
        // saved generator state.
        world.Rng().Seed(random);
    } catch (const ArchiveError& error) {
        return "the checkpoint '" + path + "' is damaged: " + error.what();
    }
    return decoded;
}

}  // namespace ecosim
