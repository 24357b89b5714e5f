#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <sys/types.h>
#include <unordered_set>
#include <vector>

#include "common/Descriptor.h"
#include "common/WorkerPool.h"
#include "storage/FolderLock.h"
#include "storage/NameHash.h"
#include "storage/RecordArena.h"
#include "storage/RecordLedger.h"
#include "storage/RecordNames.h"
#include "storage/RecordPrefix.h"

namespace ecosim {

class FileMaker;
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
// is skipped and the run goes on. What could not be written is counted, so a shell may tell
// its user that the records are incomplete.
//
// Nothing outside the folder is ever written, emptied or deleted: files are opened relative
// to the folder, and a record whose name leads elsewhere (a symbolic link, or a file with
// other hard links) is never written. Program_Data itself may be a link to a folder. A
// record file is always a beginning of what the run appended to it, whole records only: a
// write that fails part way is cut back to its last whole record (a line, or an ethogram
// block), and a file that lost bytes takes nothing more until the next Prepare.
//
// The waiting bytes of the buffered form are part of the folder's content, only not yet on
// disk: whatever may write them out (an append, a read, a flush) changes the folder.
class DataFolder {
public:
    static constexpr std::string_view kFolderName = "Program_Data";
    // Bytes that may wait in memory before every buffered file is written out: 4 KiB for
    // each file with waiting bytes, and at least 256 KiB, with no fixed ceiling (a world of
    // 50,000 swarms holds about 200 MB). Small enough that a long run's memory stays flat
    // (the standard world writes about 1.7 MB per thousand ticks into some thirty files; its
    // peak memory after 100,000 ticks is within 10% of that after 10,000, where 16 KiB a
    // file made it 12 to 20% more), large enough that a file is written a block at a time,
    // however many swarms there are. The memory that holds them may reach twice the budget
    // with bytes of files emptied since, which are then compacted away.
    static constexpr std::size_t kBufferPerFile = RecordArena::kBufferPerFile;
    static constexpr std::size_t kMinBufferBudget = RecordArena::kMinBudget;
    // Files to be opened by name before a write-out is shared among the threads (WriteOutOn):
    // opening is what they speed up; writing through descriptors kept open, they only
    // contend for the file system's locks (a world of 5,000 swarms wrote out as fast on one
    // thread as on eight, one of 50,000 faster on eight).
    static constexpr std::size_t kLeastSharedOpens = 1024;

    // workingDirectory: where Program_Data lives; "" or "." is the process's own.
    explicit DataFolder(std::string workingDirectory = ".", RecordMode mode = RecordMode::Direct);
    // Moved, never copied: two folders writing out the same waiting bytes would write
    // them twice.
    DataFolder(DataFolder&& other) noexcept;
    DataFolder& operator=(DataFolder&& other) noexcept;
    ~DataFolder();

    RecordMode Mode() const { return mode_; }
    // The threads that write the waiting bytes out, file by file (each file's bytes in
    // order, so the files end the same for any number), and with more than one, a thread
    // of the folder's own makes new files ahead: the owner's pool, which must outlive the
    // folder or be taken away first; none, and the calling thread does it all.
    void WriteOutOn(WorkerPool* writers) { writers_ = writers; }
    // Writes out what waits first, so no appended byte is lost by a change of mode.
    void SetMode(RecordMode mode);

    const std::string& Path() const { return path_; }
    std::string PathOf(std::string_view fileName) const;

    // At every Start: creates the folder when nothing of that name exists and takes its
    // lock (FolderLock), held until Release or the folder's end; then deletes the entries
    // whose names end in ".txt" and do not contain ".m": regular files and symbolic links
    // (the link, never what it leads to). Folders and other files are left alone. A record
    // file that cannot be deleted is a stale file: left as it was, and never appended to.
    // Returns a sentence for the user, and touches nothing, when another process holds the
    // folder's lock. With records off, touches nothing: an earlier run's records stay.
    std::optional<std::string> Prepare();
    // At the run's end (a Stop): writes out what waits and lets go of the folder and its
    // lock. What was counted stays until the next Prepare.
    void Release();

    // Deletes the entries of the folder whose names match: regular files and links (the
    // link, never what it leads to).
    void RemoveFiles(const std::function<bool(std::string_view name)>& matches);

    // Appends text, one whole record, to the file, creating it when missing.
    void Append(std::string_view fileName, std::string_view text);

    // Appends what format(std::string& out) appends to out, one whole record: buffered,
    // straight among the waiting bytes, so a record written at every tick costs no string
    // of its own; with records off, format is not called. format must only append to out.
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

    // As AppendFormatted, for rows that will be read back: format(out, numbers) appends the
    // rows' bytes to out and their numbers (RowNumbers) to numbers, whose vector it must
    // only append to. The buffered form keeps the numbers beside the bytes, for TakeRows.
    template <class Format>
    void AppendRows(std::string_view fileName, Format&& format) {
        if (mode_ == RecordMode::Off) return;
        rowScratch_.clear();
        if (mode_ == RecordMode::Direct) {
            std::string text;
            format(text, rowScratch_);
            Append(fileName, text);
            return;
        }
        std::string& tail = arena_->Tail();
        const std::size_t before = tail.size();
        format(tail, rowScratch_);
        Waited(fileName, before, &rowScratch_);
    }

    // The whole content of the file, or nothing when it cannot be read. Writes out the
    // file's waiting bytes first, unless the folder knows it holds nothing else.
    std::optional<std::string> Read(std::string_view fileName);
    struct BoundedRead {
        std::optional<std::string> text;  // nothing when the file cannot be read or is too large
        bool tooLarge = false;            // it holds more than the limit: read no further
    };
    // As Read, for a file that may have been made huge by someone else: never more than
    // limit bytes (and a buffer) are read or held.
    BoundedRead ReadAtMost(std::string_view fileName, std::size_t limit);

    // Leaves the file existing and empty (creates it when missing).
    void Truncate(std::string_view fileName);

    // ReadAtMost, then Truncate. When every byte of the file came from AppendRows since the
    // folder last emptied it, and none has reached the disk (where the file is still as
    // empty as the folder left it), the rows' numbers are given in place of the text: the
    // file is neither read nor parsed, and it is left as it stands, empty.
    struct TakenRows {
        std::optional<std::string> text;               // as ReadAtMost's
        std::optional<std::vector<RowNumbers>> numbers;  // in place of the text
        bool tooLarge = false;
        // With numbers: their measure, when it was made ahead (AttachEvaluation).
        std::shared_ptr<const RowsEvaluation> evaluation;
    };
    TakenRows TakeRows(std::string_view fileName, std::size_t limit);

    // The numbers TakeRows would give in place of the file's text now (unless someone else
    // wrote into it on disk, which only TakeRows looks at), when there are any and they are
    // within limit bytes, and the stamp of the waiting bytes they stand for; reading them
    // changes nothing, so several threads may at once.
    struct KeptRows {
        const std::vector<RowNumbers>* numbers = nullptr;
        std::uint64_t stamp = 0;
    };
    KeptRows PeekRows(std::string_view fileName, std::size_t limit);
    // Keeps the measure of the rows with the file's numbers while its waiting bytes are still
    // those of the stamp; the TakeRows that takes the numbers gives it with them.
    void AttachEvaluation(std::string_view fileName, std::uint64_t stamp,
                          std::shared_ptr<const RowsEvaluation> evaluation);

    // Writes every waiting append to its file. Does nothing in the direct form.
    void Flush();

    // Bytes of appends that did not reach the disk (or were cut back from it) since the last
    // Prepare: no folder, no permission, a full disk, a file size limit, a name held by a
    // link, a folder or a device, a stale file. Bytes still waiting are not counted until
    // written.
    long long UnwrittenBytes() const { return unwrittenBytes_; }
    // Record files that lost bytes since the last Prepare, stale ones included.
    long long IncompleteFiles() const { return incompleteFiles_; }
    // The stale files of the last Prepare, by name: left as they were, never appended to.
    const std::vector<std::string>& StaleFiles() const { return stale_; }
    // What this folder's own writes left in its files since the last Prepare (or since it
    // was made), so that a shell can show how large the records grow without scanning the
    // folder: bytes written less bytes emptied by Truncate or cut back, and files it created.
    long long BytesKept() const { return bytesKept_; }
    long long FilesCreated() const { return filesCreated_; }
    // Why the first write that failed part way since the last Prepare failed, as the system
    // said it ("No space left on device"); empty when none did.
    const std::string& WriteFailure() const { return writeFailure_; }
    // Reads refused since the last Prepare because the file held more than their limit.
    long long TooLargeReads() const { return tooLargeReads_; }
    // When Program_Data was a symbolic link at the last Prepare: the folder it led to,
    // where the records go.
    const std::optional<std::string>& LinkedFolder() const { return linkedFolder_; }

    // What a saved world keeps of its folder: what the run wrote into each record file it
    // made since the last Prepare (the sizes and hashes of the ledger, kept as the bytes
    // were written), the files that take nothing more, and the counts.
    struct State {
        std::vector<FilePrefix> files;  // by name
        std::vector<std::string> refused;
        std::vector<std::string> stale;
        long long unwrittenBytes = 0;
        long long incompleteFiles = 0;
        long long tooLargeReads = 0;
        long long bytesKept = 0;
        long long filesCreated = 0;

        template <class A>
        void Fields(A& a) {
            a(files, refused, stale, unwrittenBytes, incompleteFiles, tooLargeReads, bytesKept,
              filesCreated);
        }
    };
    // The waiting bytes are written out first: the files on disk then hold all of it.
    State SaveState();
    // The bytes the run wrote into a record file, read back; nothing when the file no
    // longer begins with them.
    std::optional<std::string> WrittenText(std::string_view fileName);
    // A file's whole content, as a saved world keeps the files a run empties and reads back.
    struct WholeFile {
        std::string name;
        std::string text;

        template <class A>
        void Fields(A& a) {
            a(name, text);
        }
    };
    // In place of Prepare, for a saved world: takes the folder and its lock, and makes its
    // record files what they were when the state was saved: each cut back to what the run
    // had written, once every file is found to begin with exactly those bytes; the whole
    // files written anew; record files the state does not know deleted. With `from` (the
    // Program_Data of another working directory), the folder must hold no record files and
    // receives copies of the state's files from there instead. Returns what is wrong,
    // changing nothing, when a file does not match, the folder is missing, or another run
    // holds it.
    std::optional<std::string> Resume(const State& state, const std::vector<WholeFile>& whole,
                                      const std::string* from = nullptr);

private:
    // The buffered form's book-keeping after an append: the arena's bytes from before on
    // are the file's.
    // With rows, the numbers of the rows appended (AppendRows).
    void Waited(std::string_view fileName, std::size_t before,
                std::vector<RowNumbers>* rows = nullptr);

    // The direct form's append: opened, written line by line, closed.
    void AppendToDisk(std::string_view fileName, std::string_view text);
    // The buffered form's write of a file's waiting bytes, through a descriptor kept open;
    // file tells where its records end.
    void WriteOut(std::string_view fileName, std::string_view text, const RecordArena::File& file);
    // The same for many files at once, when enough of them are to be opened: the threads
    // open and write, and what the writes tell the folder's books (the ledger, the counts,
    // the descriptors kept, the refusals) is then taken in the files' order, as WriteOut
    // would one after the other. False, having done nothing, when too few are to be opened.
    bool WriteOutShared(std::span<const RecordArena::WaitingFile> waiting);
    // Hands a file that has waiting bytes for the first time in this run to the maker.
    void MakeAhead(std::string_view fileName);
    // Waits for the maker and takes what it made: before the folder opens a file itself.
    void TakeMade();
    // A file the maker made is counted as made when the folder first opens it.
    void CountIfMadeAhead(std::string_view fileName);

    // The folder's descriptor: after a Prepare the one it opened, if any; before, the
    // folder opened now into scratch; -1 when there is no folder, or another run holds it.
    int Folder(Descriptor& scratch) const;
    // Opens a record of the folder for writing or reading: a regular file with one link,
    // named without a '/', never through a symbolic link; an invalid descriptor otherwise.
    // When the process is out of descriptors, the folder gives back the ones it keeps and
    // tries once more. info receives the file's status.
    Descriptor OpenRecord(std::string_view fileName, int flags, struct stat& info);
    BoundedRead ReadFromDisk(std::string_view fileName, std::size_t limit);
    // Whether the file could be opened for writing and was emptied.
    bool TruncateOnDisk(std::string_view fileName);
    // Whether the file is on disk, regular and empty, as a truncation left it.
    bool EmptyOnDisk(std::string_view fileName) const;
    // After a write that failed part way, with `written` bytes of text on disk: cuts the
    // file back to the end of its first `kept` bytes (its whole records) and refuses it
    // from now on; the rest of text is lost.
    void LoseBytes(std::string_view fileName, int fd, std::size_t written, std::size_t kept,
                   std::size_t textSize);
    // Whether the file takes nothing more: a stale file, or one that lost bytes.
    bool Refused(std::string_view fileName) const {
        return !refused_.empty() && refused_.find(fileName) != refused_.end();
    }
    void Refuse(std::string_view fileName);
    void Forget();
    // Every count and name of the run before: the start of a Prepare or a Resume.
    void Restart();
    // Opens the folder (made when missing and `make`) and takes its lock; a sentence when
    // another process holds it. Without a folder to open, folder_ stays closed.
    std::optional<std::string> TakeFolder(bool make, bool& existed);
    std::optional<std::string> ResumeInPlace(const State& state, const std::vector<WholeFile>& whole);
    std::optional<std::string> ResumeCopying(const State& state, const std::vector<WholeFile>& whole,
                                             const std::string& from);
    void Adopt(const State& state);
    // Deletes the matching regular files and links; returns the names that would not go.
    std::vector<std::string> Remove(const std::function<bool(std::string_view)>& matches);

    std::string path_;
    RecordMode mode_;
    std::unique_ptr<RecordArena> arena_;
    std::vector<RowNumbers> rowScratch_;  // the numbers of one AppendRows
    std::unique_ptr<OpenFileCache> open_;
    WorkerPool* writers_ = nullptr;
    // With more than one writer: the files new to the run, made ahead of their first
    // write-out, and those it made that the folder has not opened since (counted as made
    // when it does, as if it had made them then).
    std::unique_ptr<FileMaker> maker_;
    std::unordered_set<std::string, NameHash, std::equal_to<>> made_;
    Descriptor folder_;
    // Since a Prepare, until Release: records go only where that Prepare found the folder.
    bool prepared_ = false;
    std::unique_ptr<FolderLock> lock_;
    std::unordered_set<std::string, NameHash, std::equal_to<>> refused_;
    std::vector<std::string> stale_;
    std::optional<std::string> linkedFolder_;
    long long unwrittenBytes_ = 0;
    long long incompleteFiles_ = 0;
    long long tooLargeReads_ = 0;
    long long bytesKept_ = 0;
    long long filesCreated_ = 0;
    std::string writeFailure_;
    RecordLedger ledger_;
};

}  // namespace ecosim
