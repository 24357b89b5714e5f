#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace ecosim {

// How the record files are written.
enum class RecordMode {
    // Every append opens, writes and closes its file: the straightforward form.
    Direct,
    // Appends wait in memory and reach the disk at Flush, when the waiting bytes pass a
    // budget, and before a file is read; the files on disk end up byte for byte as in the
    // direct form, and a read always sees everything appended before it.
    Buffered,
    // No record is written or read: for timing the simulation alone.
    Off,
};

// The folder "Program_Data" inside a working directory, where swarm leaders keep their
// run records. Every file operation here fails silently: a record that cannot be written
// is skipped and the run goes on. The bytes that could not be written are counted, so a
// shell may tell its user that the records are incomplete.
class DataFolder {
public:
    static constexpr std::string_view kFolderName = "Program_Data";
    // Bytes that may wait in memory before every buffered file is written out: 4 KiB for
    // each file with waiting bytes, within 256 KiB and kBufferBudget. Small enough that a
    // long run's memory stays flat (the standard world writes about 1.7 MB per thousand
    // ticks into some thirty files; its peak memory after 100,000 ticks is within 10% of
    // that after 10,000, where 16 KiB a file made it 12 to 20% more), large enough that
    // a file is written a block at a time, even with ten thousand swarms. The memory that
    // holds them may reach twice the budget with bytes of files emptied since, which are
    // then compacted away.
    static constexpr std::size_t kBufferPerFile = 4u << 10;
    static constexpr std::size_t kMinBufferBudget = 256u << 10;
    static constexpr std::size_t kBufferBudget = 256u << 20;

    // workingDirectory: where Program_Data lives; "" or "." is the process's own.
    explicit DataFolder(std::string workingDirectory = ".", RecordMode mode = RecordMode::Direct);
    DataFolder(const DataFolder& other);
    DataFolder& operator=(const DataFolder& other);
    ~DataFolder();

    RecordMode Mode() const { return mode_; }
    // Writes out what waits first, so no appended byte is lost by a change of mode.
    void SetMode(RecordMode mode);

    const std::string& Path() const { return path_; }
    std::string PathOf(std::string_view fileName) const;

    // At every Start: creates the folder when nothing of that name exists; otherwise deletes
    // its regular files whose names end in ".txt" and do not contain ".m", clearing a
    // read-only mode first. Symbolic links, folders and other files are left alone. With
    // records off, does nothing: the records of an earlier run stay.
    void Prepare() const;

    // Appends text to the file, creating it when missing.
    void Append(std::string_view fileName, std::string_view text) const;

    // Appends what format(std::string& out) appends to out: buffered, straight among the
    // waiting bytes, so a record written at every tick costs no string of its own; with
    // records off, format is not called. format must only append to out.
    template <class Format>
    void AppendFormatted(std::string_view fileName, Format&& format) const {
        if (mode_ == RecordMode::Off) return;
        if (mode_ == RecordMode::Direct) {
            std::string text;
            format(text);
            Append(fileName, text);
            return;
        }
        std::string& arena = WaitingArena();
        const std::size_t before = arena.size();
        format(arena);
        Waited(fileName, before);
    }

    // The whole content of the file, or nothing when it cannot be read.
    std::optional<std::string> Read(std::string_view fileName) const;

    // Leaves the file existing and empty (creates it when missing).
    void Truncate(std::string_view fileName) const;

    // Writes every waiting append to its file. Does nothing in the direct form.
    void Flush() const;

    // Bytes of appends that did not reach the disk since this folder was made: no folder,
    // no permission, a full disk, a file size limit, or a name held by something that is
    // not a regular file. Bytes still waiting in memory are not counted until written.
    long long UnwrittenBytes() const { return unwrittenBytes_; }
    // What this folder's own writes left in its files since the last Prepare (or since it
    // was made), so that a shell can show how large the records grow without scanning the
    // folder: bytes written less bytes emptied by Truncate, and files it created.
    long long BytesKept() const { return bytesKept_; }
    long long FilesCreated() const { return filesCreated_; }

private:
    struct Pending;  // the buffered form's state

    // Where the buffered form's appends are written, and the book-keeping after one: the
    // bytes from arenaBefore on are the file's.
    std::string& WaitingArena() const;
    void Waited(std::string_view fileName, std::size_t arenaBefore) const;

    // The direct form's append: opened, written line by line, closed.
    void AppendToDisk(std::string_view fileName, std::string_view text) const;
    // The buffered form's write of a file's waiting bytes, through a descriptor kept open.
    void WriteOut(std::string_view fileName, std::string_view text) const;
    // Writes text to an open file, counting what reached it and what did not.
    void WriteCounted(int fd, std::string_view text) const;
    // Opens a file of the folder (a descriptor, or -1); when the process is out of
    // descriptors, the folder gives back the ones it keeps and tries once more.
    int OpenFile(const std::string& path, int flags) const;
    std::optional<std::string> ReadFromDisk(std::string_view fileName) const;
    // Whether the file could be opened for writing (and so was emptied).
    bool TruncateOnDisk(std::string_view fileName) const;
    // Whether the file is on disk, regular and empty, as a truncation left it.
    bool EmptyOnDisk(std::string_view fileName) const;

    std::string path_;
    RecordMode mode_;
    // Logically const: waiting bytes are part of the folder's content, only not yet on disk.
    mutable std::unique_ptr<Pending> pending_;
    mutable long long unwrittenBytes_ = 0;
    mutable long long bytesKept_ = 0;
    mutable long long filesCreated_ = 0;
};

// A record file's name held in place: leaders name their files at every tick.
class RecordFileName {
public:
    RecordFileName(std::string_view prefix, int swarmNumber);
    operator std::string_view() const { return {text_, size_}; }
    std::string str() const { return std::string(text_, size_); }

private:
    char text_[48];
    std::size_t size_ = 0;
};

// File names of the three run records of a swarm: "SwarmData_24.txt" and so on.
RecordFileName SwarmDataRecordName(int swarmNumber);
RecordFileName EthogramRecordName(int swarmNumber);
RecordFileName RmsRecordName(int swarmNumber);
inline std::string SwarmDataFileName(int swarmNumber) { return SwarmDataRecordName(swarmNumber).str(); }
inline std::string EthogramFileName(int swarmNumber) { return EthogramRecordName(swarmNumber).str(); }
inline std::string RmsFileName(int swarmNumber) { return RmsRecordName(swarmNumber).str(); }

}  // namespace ecosim
