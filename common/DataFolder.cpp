#include "common/DataFolder.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <iterator>
#include <system_error>
#include <utility>
#include <charconv>
#include <vector>

#include "common/CodeTable.h"

namespace ecosim {
namespace {

// A file descriptor closed when it goes.
class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    ~Descriptor() {
        if (fd_ >= 0) close(fd_);
    }
    explicit operator bool() const { return fd_ >= 0; }
    int Get() const { return fd_; }
    int Release() { return std::exchange(fd_, -1); }

private:
    int fd_;
};

// Never blocks: a FIFO that holds a record's name would otherwise wait for a partner
// forever, and a record is never worth a hung run.
Descriptor OpenOnce(const std::string& path, int flags) {
    return Descriptor(open(path.c_str(), flags | O_CLOEXEC | O_NONBLOCK, 0666));
}

// How many record files a folder keeps open between write-outs: half the process's
// open-file limit, within 65536 (a world of 100,000 agents writes about 53,000 files),
// leaving the rest to the process and to a second folder. When opening fails for want of
// descriptors all the same, the folder closes the ones it keeps.
std::size_t OpenFileAllowance() {
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0) return 0;
    const rlim_t soft = limit.rlim_cur == RLIM_INFINITY ? 32768 : limit.rlim_cur;
    return soft > 128 ? static_cast<std::size_t>(std::min<rlim_t>(soft / 2, 65536)) : 0;
}

// Records live only in regular files: a device of a record's name would swallow the rows
// (/dev/null) or, read back, never end (/dev/zero).
bool IsRegular(const Descriptor& file) {
    struct stat info {};
    return file && fstat(file.Get(), &info) == 0 && S_ISREG(info.st_mode);
}

// The number of bytes of text that did not reach the file.
std::size_t WriteAll(int fd, std::string_view text) {
    while (!text.empty()) {
        const ssize_t written = write(fd, text.data(), text.size());
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) break;  // a full disk, a size limit, a device that takes nothing
        text.remove_prefix(static_cast<std::size_t>(written));
    }
    return text.size();
}

// The names of a swarm's three record files begin so, by kind; the number and ".txt" follow.
constexpr std::string_view kRecordPrefixes[] = {"SwarmData_", "Ethogram_", "RMS_"};
constexpr std::string_view kRecordExtension = ".txt";

bool EndsWith(std::string_view text, std::string_view tail) {
    return text.size() >= tail.size() && text.substr(text.size() - tail.size()) == tail;
}

}  // namespace

struct DataFolder::Pending {
    // The waiting bytes of all files stand in one arena, in the order they were appended;
    // a file holds a chain of pieces of it. Appending writes at the arena's end, wherever
    // the file's earlier bytes are, and the arena keeps its room between write-outs, so
    // that a large world's thousands of files cost neither a buffer each nor fresh memory
    // at every write-out.
    static constexpr std::uint32_t kNoPiece = 0xFFFFFFFFu;
    struct Piece {
        std::size_t offset;
        std::size_t size;
        std::uint32_t next;
    };
    struct File {
        std::uint32_t first = kNoPiece;
        std::uint32_t last = kNoPiece;
        std::size_t size = 0;     // bytes appended, not yet on disk
        bool knownEmpty = false;  // on disk it exists and is empty, as this folder left it
    };
    std::string arena;
    std::vector<Piece> pieces;

    // Links arena[offset, arena.size()) to the end of the file's bytes.
    void Link(File& file, std::size_t offset) {
        const std::size_t size = arena.size() - offset;
        if (file.last != kNoPiece && pieces[file.last].offset + pieces[file.last].size == offset) {
            pieces[file.last].size += size;  // the file appended last: one piece grows
        } else {
            const auto piece = static_cast<std::uint32_t>(pieces.size());
            pieces.push_back({offset, size, kNoPiece});
            if (file.last == kNoPiece) {
                file.first = piece;
            } else {
                pieces[file.last].next = piece;
            }
            file.last = piece;
        }
        file.size += size;
    }
    // Appends the file's waiting bytes, in order, to out.
    void AppendBytesOf(const File& file, std::string& out) const {
        for (std::uint32_t p = file.first; p != kNoPiece; p = pieces[p].next) {
            out.append(arena, pieces[p].offset, pieces[p].size);
        }
    }
    std::string BytesOf(const File& file) const {
        std::string bytes;
        bytes.reserve(file.size);
        AppendBytesOf(file, bytes);
        return bytes;
    }
    // Moves every file's waiting bytes together, one piece each, leaving out the bytes of
    // files emptied since they were appended (a file read back and emptied at every
    // episode end leaves them behind).
    void Compact() {
        std::string fresh;
        fresh.reserve(arena.capacity());
        std::vector<Piece> freshPieces;
        auto move = [&](File& file) {
            if (file.size == 0) return;
            const std::size_t offset = fresh.size();
            AppendBytesOf(file, fresh);
            file.first = file.last = static_cast<std::uint32_t>(freshPieces.size());
            freshPieces.push_back({offset, file.size, kNoPiece});
        };
        records.ForEach([&](std::uint64_t, File& file) { move(file); });
        for (auto& [name, file] : others) move(file);
        arena.swap(fresh);
        pieces.swap(freshPieces);
    }
    // The record files of swarms ("Ethogram_12.txt" and the like) are looked up by kind and
    // number, at every tick of every leader: an integer key holds no string to compare, and
    // a large world has tens of thousands of them. Any other name is looked up as given.
    struct NameHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view name) const {
            return std::hash<std::string_view>{}(name);
        }
    };
    CodeTable<File> records;
    std::unordered_map<std::string, File, NameHash, std::equal_to<>> others;

    // Files written out before, kept open for the write-outs to come: a run writes the
    // same files again and again, and opening one by its path costs more than the write.
    std::unordered_map<std::string, int, NameHash, std::equal_to<>> open;
    std::size_t openAllowance = OpenFileAllowance();

    Pending() = default;
    Pending(const Pending&) = delete;
    Pending& operator=(const Pending&) = delete;
    ~Pending() { CloseAll(); }
    void CloseAll() {
        for (const auto& [name, fd] : open) close(fd);
        open.clear();
    }

    File* Find(std::string_view name) {
        if (const std::optional<std::uint64_t> code = RecordCode(name)) {
            return records.Find(*code);
        }
        const auto at = others.find(name);
        return at == others.end() ? nullptr : &at->second;
    }
    File& Of(std::string_view name) {
        if (const std::optional<std::uint64_t> code = RecordCode(name)) return records[*code];
        const auto at = others.find(name);
        if (at != others.end()) return at->second;
        return others.emplace(std::string(name), File{}).first->second;
    }
    void Erase(std::string_view name) {
        if (const std::optional<std::uint64_t> code = RecordCode(name)) {
            records.Erase(*code);
        } else if (const auto at = others.find(name); at != others.end()) {
            others.erase(at);
        }
    }
    void Clear() {
        records.Clear();
        others.clear();
    }
    // Calls write(name, file) for every file with waiting bytes and forgets it.
    template <class Write>
    void TakeWaiting(Write&& write) {
        records.ForEach([&](std::uint64_t code, const File& file) {
            if (file.size > 0) write(std::string_view(NameOf(code)), file);
        });
        records.EraseIf([](const File& file) { return file.size > 0; });
        for (auto at = others.begin(); at != others.end();) {
            if (at->second.size == 0) {
                ++at;
                continue;
            }
            write(std::string_view(at->first), at->second);
            at = others.erase(at);
        }
    }

    // The kind and number of a record file's name, when the name is exactly what
    // RecordFileName makes of a number from 0 up.
    static std::optional<std::uint64_t> RecordCode(std::string_view name) {
        if (!EndsWith(name, kRecordExtension)) return std::nullopt;
        name.remove_suffix(kRecordExtension.size());
        for (std::uint64_t kind = 0; kind < std::size(kRecordPrefixes); ++kind) {
            const std::string_view prefix = kRecordPrefixes[kind];
            if (name.size() <= prefix.size() || !name.starts_with(prefix)) continue;
            const std::string_view digits = name.substr(prefix.size());
            if (digits.size() > 1 && digits[0] == '0') return std::nullopt;  // not as written
            std::uint32_t number = 0;
            const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
            if (error != std::errc() || end != digits.data() + digits.size() || number > 0x7FFFFFFFu) {
                return std::nullopt;
            }
            return kind << 32 | number;
        }
        return std::nullopt;
    }
    static RecordFileName NameOf(std::uint64_t code) {
        return {kRecordPrefixes[code >> 32], static_cast<int>(code & 0xFFFFFFFFu)};
    }
    std::size_t waiting = 0;
    // Files whose bytes are not empty: the budget grows with them, not with the files
    // known to be empty, of which a long run of a table-steered algorithm has thousands.
    std::size_t filesWaiting = 0;
    // The most files that have waited at once: the budget follows it, so that writing
    // everything out does not shrink the budget to the few files written since.
    std::size_t peakFilesWaiting = 0;

    // Forgets the file's waiting bytes; their room in the arena is taken back later.
    void Drop(File& file) {
        if (file.size == 0) return;
        waiting -= file.size;
        --filesWaiting;
        file = File{kNoPiece, kNoPiece, 0, file.knownEmpty};
    }
};

DataFolder::DataFolder(std::string workingDirectory, RecordMode mode)
    : mode_(mode), pending_(std::make_unique<Pending>()) {
    if (workingDirectory.empty()) workingDirectory = ".";
    while (workingDirectory.size() > 1 && workingDirectory.back() == '/') workingDirectory.pop_back();
    path_ = workingDirectory + "/" + std::string(kFolderName);
}

// A copy starts with nothing waiting: the waiting bytes are written out first, so that each
// reaches the disk once, not once from each folder.
DataFolder::DataFolder(const DataFolder& other)
    : path_(other.path_), mode_(other.mode_), pending_(std::make_unique<Pending>()) {
    other.Flush();
}

DataFolder& DataFolder::operator=(const DataFolder& other) {
    if (this != &other) {
        Flush();
        other.Flush();
        path_ = other.path_;
        mode_ = other.mode_;
        pending_ = std::make_unique<Pending>();
    }
    return *this;
}

DataFolder::~DataFolder() { Flush(); }

void DataFolder::SetMode(RecordMode mode) {
    Flush();
    pending_->Clear();
    pending_->CloseAll();
    mode_ = mode;
}

std::string DataFolder::PathOf(std::string_view fileName) const {
    return path_ + "/" + std::string(fileName);
}

void DataFolder::Prepare() const {
    if (mode_ == RecordMode::Off) return;  // nothing is written, so nothing of before is lost
    Flush();
    pending_->Clear();  // what this folder knew of its files no longer holds
    pending_->CloseAll();
    bytesKept_ = 0;
    filesCreated_ = 0;
    struct stat info {};
    if (lstat(path_.c_str(), &info) != 0) {
        mkdir(path_.c_str(), 0777);  // a new folder holds nothing to delete
        return;
    }
    DIR* dir = opendir(path_.c_str());
    if (dir == nullptr) return;  // a regular file of that name, or no right to read it
    std::vector<std::string> doomed;
    while (const dirent* entry = readdir(dir)) {
        const std::string_view name = entry->d_name;
        if (!EndsWith(name, ".txt") || name.find(".m") != std::string_view::npos) continue;
        const std::string path = PathOf(name);
        struct stat file {};
        if (lstat(path.c_str(), &file) != 0 || !S_ISREG(file.st_mode)) continue;
        doomed.push_back(path);
        if ((file.st_mode & S_IWUSR) == 0) chmod(path.c_str(), file.st_mode | S_IWUSR);
    }
    closedir(dir);
    for (const auto& path : doomed) unlink(path.c_str());
}

void DataFolder::Append(std::string_view fileName, std::string_view text) const {
    switch (mode_) {
        case RecordMode::Off: return;
        case RecordMode::Direct: AppendToDisk(fileName, text); return;
        case RecordMode::Buffered: break;
    }
    std::string& arena = WaitingArena();
    const std::size_t before = arena.size();
    arena.append(text);
    Waited(fileName, before);
}

std::string& DataFolder::WaitingArena() const { return pending_->arena; }

void DataFolder::Waited(std::string_view fileName, std::size_t arenaBefore) const {
    Pending& p = *pending_;
    if (p.arena.size() == arenaBefore) return;
    Pending::File& file = p.Of(fileName);
    if (file.size == 0) {
        ++p.filesWaiting;
        p.peakFilesWaiting = std::max(p.peakFilesWaiting, p.filesWaiting);
    }
    p.waiting += p.arena.size() - arenaBefore;
    p.Link(file, arenaBefore);
    const std::size_t budget = std::clamp(p.peakFilesWaiting * kBufferPerFile, kMinBufferBudget,
                                          kBufferBudget);
    if (p.waiting > budget) {
        Flush();
    } else if (p.arena.size() > 2 * budget) {
        p.Compact();  // mostly the bytes of files emptied since
    }
}

std::optional<std::string> DataFolder::Read(std::string_view fileName) const {
    switch (mode_) {
        case RecordMode::Off: return std::nullopt;
        case RecordMode::Direct: return ReadFromDisk(fileName);
        case RecordMode::Buffered: break;
    }
    Pending::File* file = pending_->Find(fileName);
    if (file == nullptr) return ReadFromDisk(fileName);
    // Trusted only while the disk agrees: someone else may have written into the file.
    if (file->knownEmpty && EmptyOnDisk(fileName)) return pending_->BytesOf(*file);
    if (file->size > 0) WriteOut(fileName, pending_->BytesOf(*file));
    pending_->Drop(*file);
    pending_->Erase(fileName);
    return ReadFromDisk(fileName);
}

void DataFolder::Truncate(std::string_view fileName) const {
    switch (mode_) {
        case RecordMode::Off: return;
        case RecordMode::Direct: TruncateOnDisk(fileName); return;
        case RecordMode::Buffered: break;
    }
    Pending::File& file = pending_->Of(fileName);
    pending_->Drop(file);
    if (file.knownEmpty && EmptyOnDisk(fileName)) return;
    // Known empty only when it could be written: the appends to come may then wait in
    // memory and be read from there, as they would have been read from the disk.
    file.knownEmpty = TruncateOnDisk(fileName) && EmptyOnDisk(fileName);
}

void DataFolder::Flush() const {
    if (!pending_) return;
    Pending& p = *pending_;
    if (p.waiting > 0) {
        // The written files leave the table; a long run would otherwise keep an entry for
        // every file it ever wrote. The arena keeps its room for the bytes to come.
        p.TakeWaiting([&](std::string_view name, const Pending::File& file) {
            if (file.first == file.last) {
                const Pending::Piece& piece = p.pieces[file.first];
                WriteOut(name, std::string_view(p.arena).substr(piece.offset, piece.size));
            } else {
                WriteOut(name, p.BytesOf(file));
            }
        });
    }
    p.arena.clear();
    p.pieces.clear();
    p.waiting = 0;
    p.filesWaiting = 0;
}

int DataFolder::OpenFile(const std::string& path, int flags) const {
    if ((flags & (O_CREAT | O_EXCL)) == O_CREAT) {
        // A file that exists is opened as it stands; one that does not is made, and counted.
        const int existing = OpenFile(path, flags & ~O_CREAT);
        if (existing >= 0 || errno != ENOENT) return existing;
        const int made = OpenFile(path, flags | O_EXCL);
        if (made >= 0) ++filesCreated_;
        if (made >= 0 || errno != EEXIST) return made;
        return OpenFile(path, flags & ~O_CREAT);  // made by someone else meanwhile
    }
    Descriptor file = OpenOnce(path, flags);
    if (!file && (errno == EMFILE || errno == ENFILE) && !pending_->open.empty()) {
        pending_->CloseAll();  // the descriptors this folder keeps are wanted elsewhere
        return OpenOnce(path, flags).Release();
    }
    return file.Release();
}

void DataFolder::AppendToDisk(std::string_view fileName, std::string_view text) const {
    // The straightforward form: opened, every line written and flushed on its own, closed.
    const Descriptor file(OpenFile(PathOf(fileName), O_WRONLY | O_APPEND | O_CREAT));
    if (!IsRegular(file)) {
        unwrittenBytes_ += static_cast<long long>(text.size());
        return;
    }
    while (!text.empty()) {
        const std::size_t end = std::min(text.find('\n'), text.size() - 1) + 1;
        WriteCounted(file.Get(), text.substr(0, end));
        text.remove_prefix(end);
    }
}

void DataFolder::WriteOut(std::string_view fileName, std::string_view text) const {
    auto& open = pending_->open;
    if (const auto at = open.find(fileName); at != open.end()) {
        struct stat info {};
        // A file deleted behind the folder's back is made anew, as the direct form would.
        if (fstat(at->second, &info) == 0 && info.st_nlink > 0) {
            WriteCounted(at->second, text);
            return;
        }
        close(at->second);
        open.erase(at);
    }
    Descriptor file(OpenFile(PathOf(fileName), O_WRONLY | O_APPEND | O_CREAT));
    if (!IsRegular(file)) {
        unwrittenBytes_ += static_cast<long long>(text.size());
        return;
    }
    WriteCounted(file.Get(), text);
    if (open.size() < pending_->openAllowance) open.emplace(std::string(fileName), file.Release());
}

std::optional<std::string> DataFolder::ReadFromDisk(std::string_view fileName) const {
    const Descriptor file(OpenFile(PathOf(fileName), O_RDONLY));
    if (!IsRegular(file)) return std::nullopt;
    std::string content;
    char buffer[65536];
    for (;;) {
        const ssize_t got = read(file.Get(), buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return std::nullopt;
        if (got == 0) return content;
        content.append(buffer, static_cast<std::size_t>(got));
    }
}

void DataFolder::WriteCounted(int fd, std::string_view text) const {
    const auto lost = static_cast<long long>(WriteAll(fd, text));
    unwrittenBytes_ += lost;
    bytesKept_ += static_cast<long long>(text.size()) - lost;
}

bool DataFolder::TruncateOnDisk(std::string_view fileName) const {
    const Descriptor file(OpenFile(PathOf(fileName), O_WRONLY | O_CREAT));
    if (!file) return false;
    struct stat info {};
    if (fstat(file.Get(), &info) == 0 && S_ISREG(info.st_mode) && ftruncate(file.Get(), 0) == 0) {
        bytesKept_ -= static_cast<long long>(info.st_size);
    }
    return true;
}

bool DataFolder::EmptyOnDisk(std::string_view fileName) const {
    struct stat info {};
    return stat(PathOf(fileName).c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
           info.st_size == 0;
}

RecordFileName::RecordFileName(std::string_view prefix, int swarmNumber) {
    // An int takes at most 11 characters; the prefixes are short words.
    prefix = prefix.substr(0, sizeof text_ - 11 - kRecordExtension.size());
    char* at = std::copy(prefix.begin(), prefix.end(), text_);
    at = std::to_chars(at, text_ + sizeof text_, swarmNumber).ptr;
    at = std::copy(kRecordExtension.begin(), kRecordExtension.end(), at);
    size_ = static_cast<std::size_t>(at - text_);
}

RecordFileName SwarmDataRecordName(int swarmNumber) { return {kRecordPrefixes[0], swarmNumber}; }
RecordFileName EthogramRecordName(int swarmNumber) { return {kRecordPrefixes[1], swarmNumber}; }
RecordFileName RmsRecordName(int swarmNumber) { return {kRecordPrefixes[2], swarmNumber}; }

}  // namespace ecosim
