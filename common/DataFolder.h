#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "common/RecordArena.h"
#include "common/RecordNames.h"

namespace ecosim {

class OpenFileCache;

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
//
// The waiting bytes of the buffered form are part of the folder's content, only not yet on
// disk: whatever may write them out (an append, a read, a flush) changes the folder.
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
    static constexpr std::size_t kBufferPerFile = RecordArena::kBufferPerFile;
    static constexpr std::size_t kMinBufferBudget = RecordArena::kMinBudget;
    static constexpr std::size_t kBufferBudget = RecordArena::kMaxBudget;

    // workingDirectory: where Program_Data lives; "" or "." is the process's own.
    explicit DataFolder(std::string workingDirectory = ".", RecordMode mode = RecordMode::Direct);
    // Moved, never copied: two folders writing out the same waiting bytes would write
    // them twice.
    DataFolder(DataFolder&& other) noexcept;
    DataFolder& operator=(DataFolder&& other) noexcept;
    ~DataFolder();

    RecordMode Mode() const { return mode_; }
    // Writes out what waits first, so no appended byte is lost by a change of mode.
    void SetMode(RecordMode mode);

    const std::string& Path() const { return path_; }
    std::string PathOf(std::string_view fileName) const;

    // At every Start: creates the folder when nothing of that name exists; otherwise deletes
    // its regular files whose names end in ".txt" and do not contain ".m", clearing a
    // read-only mode first. Symbolic links, folders and other files are left alone.
    void Prepare();

    // Appends text to the file, creating it when missing.
    void Append(std::string_view fileName, std::string_view text);

    // Appends what format(std::string& out) appends to out: buffered, straight among the
    // waiting bytes, so a record written at every tick costs no string of its own; with
    // records off, format is not called. format must only append to out.
    template <class Format>
    void AppendFormatted(std::string_view fileName, Format&& format) {
        if (mode_ == RecordMode::Off) return;
        if (mode_ == RecordMode::Direct) {
            std::string text;
            format(text);
            Append(fileName, text);
            return;
        }
        std::string& tail = arena_->Tail();
        const std::size_t before = tail.size();
        format(tail);
        Waited(fileName, before);
    }

    // The whole content of the file, or nothing when it cannot be read. Writes out the
    // file's waiting bytes first, unless the folder knows it holds nothing else.
    std::optional<std::string> Read(std::string_view fileName);

    // Leaves the file existing and empty (creates it when missing).
    void Truncate(std::string_view fileName);

    // Writes every waiting append to its file. Does nothing in the direct form.
    void Flush();

    // Bytes of appends that did not reach the disk since this folder was made: no folder,
    // no permission, a full disk, a file size limit, or a name held by something that is
    // not a regular file. Bytes still waiting in memory are not counted until written.
    long long UnwrittenBytes() const { return unwrittenBytes_; }

private:
    // The buffered form's book-keeping after an append: the arena's bytes from before on
    // are the file's.
    void Waited(std::string_view fileName, std::size_t before);

    // The direct form's append: opened, written line by line, closed.
    void AppendToDisk(std::string_view fileName, std::string_view text);
    // The buffered form's write of a file's waiting bytes, through a descriptor kept open.
    void WriteOut(std::string_view fileName, std::string_view text);
    // Opens a file of the folder (a descriptor, or -1); when the process is out of
    // descriptors, the folder gives back the ones it keeps and tries once more.
    int OpenFile(const std::string& path, int flags);
    std::optional<std::string> ReadFromDisk(std::string_view fileName);
    // Whether the file could be opened for writing (and so was emptied).
    bool TruncateOnDisk(std::string_view fileName);
    // Whether the file is on disk, regular and empty, as a truncation left it.
    bool EmptyOnDisk(std::string_view fileName) const;

    std::string path_;
    RecordMode mode_;
    std::unique_ptr<RecordArena> arena_;
    std::unique_ptr<OpenFileCache> open_;
    long long unwrittenBytes_ = 0;
};

}  // namespace ecosim
