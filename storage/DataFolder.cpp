/*
 * Holds a run's record files in one folder and accounts for the bytes that reach them. In buffered
 * mode appended text waits in arena_ until Flush, a read of its file or the byte budget sends it
 * to disk through WriteOut; in direct mode it goes there at once. Prepare or Resume comes first:
 * both take the folder with its lock, one for a fresh run, the other to put the files back as a
 * State describes them. ledger_ follows the written size and running hash of a file, which
 * SaveState turns into that State. A file that fails to be written is put in refused_, and later
 * appends to it are only counted as lost.
 */
#include "storage/DataFolder.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "storage/FileMaker.h"
#include "storage/OpenFileCache.h"
#include "storage/RecordOpening.h"

namespace ecosim {
DataFolder::DataFolder(std::string workingDirectory, RecordMode mode)
    : mode_(mode),
      arena_(std::make_unique<RecordArena>()),
      open_(std::make_unique<OpenFileCache>()) {
    // An empty directory means the current one. Trailing slashes go, so "runs//" and "runs" give
    // the same path_, but a lone "/" is left, since cutting it would turn the root into a relative
    // path.
    if (workingDirectory.empty()) workingDirectory = ".";
    while (workingDirectory.size() > 1 && workingDirectory.back() == '/') workingDirectory.pop_back();
    path_ = workingDirectory + "/" + std::string(kFolderName);
}

// The source is left without an arena, which is how Flush, and so its destructor, knows that it
// has nothing to write.
DataFolder::DataFolder(DataFolder&& other) noexcept
    : path_(std::move(other.path_)),
      mode_(other.mode_),
      arena_(std::move(other.arena_)),
      open_(std::move(other.open_)),
      writers_(other.writers_),
      maker_(std::move(other.maker_)),
      made_(std::move(other.made_)),
      folder_(std::move(other.folder_)),
      prepared_(other.prepared_),
      lock_(std::move(other.lock_)),
      refused_(std::move(other.refused_)),
      stale_(std::move(other.stale_)),
      linkedFolder_(std::move(other.linkedFolder_)),
      unwrittenBytes_(other.unwrittenBytes_),
      incompleteFiles_(other.incompleteFiles_),
      tooLargeReads_(other.tooLargeReads_),
      bytesKept_(other.bytesKept_),
      filesCreated_(other.filesCreated_),
      writeFailure_(std::move(other.writeFailure_)),
      ledger_(std::move(other.ledger_)) {}

DataFolder& DataFolder::operator=(DataFolder&& other) noexcept {
    if (this != &other) {
        // What waits here belongs to the old path_, folder_ and ledger_, so it is written before
        // the first of them is replaced; afterwards the old arena is gone.
        Flush();
        path_ = std::move(other.path_);
        mode_ = other.mode_;
        arena_ = std::move(other.arena_);
        open_ = std::move(other.open_);
        maker_ = std::move(other.maker_);
        made_ = std::move(other.made_);
        folder_ = std::move(other.folder_);
        prepared_ = other.prepared_;
        lock_ = std::move(other.lock_);
        refused_ = std::move(other.refused_);
        stale_ = std::move(other.stale_);
        linkedFolder_ = std::move(other.linkedFolder_);
        unwrittenBytes_ = other.unwrittenBytes_;
        incompleteFiles_ = other.incompleteFiles_;
        tooLargeReads_ = other.tooLargeReads_;
        bytesKept_ = other.bytesKept_;
        filesCreated_ = other.filesCreated_;
        writeFailure_ = std::move(other.writeFailure_);
        ledger_ = std::move(other.ledger_);
    }
    return *this;
}

// Text still waiting in memory is written when the folder object ends; a write that fails here can
// no longer be reported through the counters.
DataFolder::~DataFolder() { Flush(); }

// Flush comes before Forget, which clears the arena and would drop the waiting text. The ledger,
// the refused names and the counters carry over into the new mode.
void DataFolder::SetMode(RecordMode mode) {
    Flush();
    Forget();
    mode_ = mode;
}

std::string DataFolder::PathOf(std::string_view fileName) const {
    return path_ + "/" + std::string(fileName);
}

// Callers flush first, because waiting text is discarded here. maker_ was built on folder_'s
// descriptor number, so it goes too, before folder_ is closed or taken anew; the next MakeAhead
// builds another.
void DataFolder::Forget() {
    arena_->Clear();  // what this folder knew of its files no longer holds
    open_->CloseAll();
    maker_.reset();
    made_.clear();
}

// Asks maker_ to create a file before its first text is written out. Done only when several
// threads write in buffered mode into a folder that was taken; a name in the ledger or in made_
// exists already and needs no making.
void DataFolder::MakeAhead(std::string_view fileName) {
    if (writers_ == nullptr || writers_->Threads() <= 1 || mode_ != RecordMode::Buffered ||
        !prepared_ || !folder_ || !IsPlainName(fileName) || ledger_.Find(fileName) != nullptr ||
        made_.find(fileName) != made_.end()) {
        return;
    }
    if (!maker_) maker_ = std::make_unique<FileMaker>(folder_.Get());
    maker_->Make(std::string(fileName));
}

// A file made ahead is counted in filesCreated_ when it is first opened for writing, not when it
// is made, for OpenRecord then finds it existing and reports nothing created. Taking the name out
// of made_ keeps it from being counted twice.
void DataFolder::CountIfMadeAhead(std::string_view fileName) {
    if (const auto at = made_.find(fileName); at != made_.end()) {
        made_.erase(at);
        ++filesCreated_;
    }
}

// Gathers the names maker_ has finished. Flush and OpenRecord call this before they go on, so that
// CountIfMadeAhead can find them in made_.
void DataFolder::TakeMade() {
    if (!maker_) return;
    for (std::string& name : maker_->Drain()) made_.insert(std::move(name));
}

// Back to a folder of which nothing is known. folder_ and lock_ are left alone, so that TakeFolder
// can keep a lock that already guards the right folder.
void DataFolder::Restart() {
    Flush();
    Forget();
    refused_.clear();
    stale_.clear();
    linkedFolder_.reset();
    ledger_.Clear();
    unwrittenBytes_ = incompleteFiles_ = tooLargeReads_ = bytesKept_ = filesCreated_ = 0;
    writeFailure_.clear();
    // From here on Folder answers with folder_ alone and no longer opens the path by itself, even
    // when folder_ turns out to be unset.
    prepared_ = true;
}

// Opens the folder and locks it against a second run. A message comes back only when the lock is
// held elsewhere or its name is taken by something else; a folder that cannot be opened gives no
// message but leaves folder_ unset, which callers must check. existed tells whether the name was
// there before the call.
std::optional<std::string> DataFolder::TakeFolder(bool make, bool& existed) {
    struct stat info {};
    existed = lstat(path_.c_str(), &info) == 0;
    if (!existed && errno == ENOENT) {
        // The result is not looked at: if the folder could not be made, the open below fails and
        // that case is handled there.
        if (make) mkdir(path_.c_str(), 0777);
    } else if (existed && S_ISLNK(info.st_mode)) {
        // Users keep their records on another disk so.
        if (char* real = realpath(path_.c_str(), nullptr)) {
            // The resolved path is kept beside path_, which stays as given. A link that leads
            // nowhere resolves to null and leaves linkedFolder_ empty.
            linkedFolder_ = real;
            std::free(real);
        }
    }
    Descriptor folder(open(path_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!folder) {  // a regular file of that name, or no right to enter it: nothing is written
        folder_.Reset();
        lock_.reset();
        return std::nullopt;
    }
    // A lock that guards this very directory is kept, so a second Prepare does not collide with
    // its own lock. If the path now leads elsewhere, the old lock is let go before a new one is
    // tried.
    if (!lock_ || !lock_->Guards(folder.Get())) {
        lock_.reset();
        FolderLock::Attempt attempt = FolderLock::Take(folder.Get());
        if (attempt.heldBy) {
            folder_.Reset();
            return "Another run is writing its records into '" + path_ + "' (" + *attempt.heldBy +
                   "). Wait for it to end, or give this run a data folder of its own.";
        }
        if (attempt.notALock) {
            folder_.Reset();
            return "'" + PathOf(FolderLock::kFileName) + "' is " + *attempt.notALock +
                   ", not the lock file that keeps a second run out of the folder. Remove it, "
                   "or give this run a data folder of its own.";
        }
        lock_ = std::move(attempt.lock);
    }
    folder_ = std::move(folder);
    return std::nullopt;
}

// Starts a fresh run: clears what was known, takes the folder and deletes old record files. A
// problem is returned only from TakeFolder; without a usable folder the run goes on and writes
// nothing.
std::optional<std::string> DataFolder::Prepare() {
    Restart();
    if (mode_ == RecordMode::Off) return std::nullopt;  // nothing is written: the folder stays

    bool existed = false;
    if (auto problem = TakeFolder(/*make=*/true, existed)) return problem;
    if (!folder_ || !existed) return std::nullopt;  // a new folder holds nothing to delete

    // The test is on the name alone: "a.txt" is deleted, while "a.m.txt" stays, as does any name
    // with ".m" somewhere in it.
    for (const std::string& name : Remove([](std::string_view name) {
             return name.ends_with(".txt") && name.find(".m") == std::string_view::npos;
         })) {
        // An old file that could not be deleted is refused, so that new rows are not added behind
        // those of an earlier run. stale_ also keeps its name for ResumeInPlace, which leaves such
        // files where they are.
        stale_.push_back(name);
        Refuse(name);
    }
    return std::nullopt;
}

// Deletes the matching files and returns the names that could not be deleted. Names are gathered
// first and deleted afterwards, so the listing is not changed while it is being read.
std::vector<std::string> DataFolder::Remove(const std::function<bool(std::string_view)>& matches) {
    std::vector<std::string> doomed, kept;
    Descriptor scratch;
    const int folder = Folder(scratch);
    if (folder < 0) return kept;
    if (DIR* listing = fdopendir(fcntl(folder, F_DUPFD_CLOEXEC, 0))) {
        while (const dirent* entry = readdir(listing)) {
            if (matches(entry->d_name)) doomed.emplace_back(entry->d_name);
        }
        closedir(listing);
    }
    std::sort(doomed.begin(), doomed.end());
    for (const std::string& name : doomed) {
        struct stat file {};
        // The entry itself is examined, so a symbolic link is removed and its target left alone.
        // Directories and other special entries are passed over and not reported as kept.
        if (fstatat(folder, name.c_str(), &file, AT_SYMLINK_NOFOLLOW) != 0) continue;
        if (!S_ISREG(file.st_mode) && !S_ISLNK(file.st_mode)) continue;
        // A file that vanished in the meantime counts as deleted, and its ledger entry goes as
        // well.
        if (unlinkat(folder, name.c_str(), 0) != 0 && errno != ENOENT) {
            kept.push_back(name);
        } else {
            ledger_.Erase(name);
        }
    }
    return kept;
}

// Flushed first, or waiting text would make the deleted files again at the next flush. Forget
// follows, since the arena's notion of an empty file and the open descriptors may speak of files
// that are gone.
void DataFolder::RemoveFiles(const std::function<bool(std::string_view name)>& matches) {
    Flush();
    for (const std::string& name : Remove(matches)) Refuse(name);
    Forget();
}

// The last writes are made while the lock is still held, and the lock goes before the folder's
// descriptor. With prepared_ false, later calls open the folder by its path when they need it.
void DataFolder::Release() {
    Flush();
    Forget();
    lock_.reset();
    folder_.Reset();
    prepared_ = false;
}

// The set lets a name in once, so a file that fails repeatedly adds one to incompleteFiles_, not
// one for each failure.
void DataFolder::Refuse(std::string_view fileName) {
    if (refused_.emplace(fileName).second) ++incompleteFiles_;
}

void DataFolder::Append(std::string_view fileName, std::string_view text) {
    switch (mode_) {
        case RecordMode::Off: return;
        case RecordMode::Direct: AppendToDisk(fileName, text); return;
        case RecordMode::Buffered: break;
    }
    // The text goes straight onto the arena's shared tail. Waited gets the length from before:
    // with 100 bytes there and 20 appended, it finds 120 - 100 = 20 new ones.
    std::string& tail = arena_->Tail();
    const std::size_t before = tail.size();
    tail.append(text);
    Waited(fileName, before);
}

// Gives the bytes behind position before on the arena's tail to fileName, or takes them back and
// counts them as lost if the file is refused. The caller has already put them there; rows, if
// given, are the numbers of those same bytes.
void DataFolder::Waited(std::string_view fileName, std::size_t before,
                        std::vector<RowNumbers>* rows) {
    const std::size_t added = arena_->Tail().size() - before;
    if (Refused(fileName)) {
        unwrittenBytes_ += static_cast<long long>(added);
        arena_->TakeBack(before);
        return;
    }
    RecordArena::File* file = arena_->Add(fileName, before);
    // A size equal to what was just added means nothing else of this file was waiting, the moment
    // to have it made. A file known to be empty is on disk already.
    if (file != nullptr && file->size == added && !file->knownEmpty) MakeAhead(fileName);
    // Numbers are kept only while they can stand for the whole file.
    if (file != nullptr && rows != nullptr && !rows->empty() && file->knownEmpty &&
        (file->kept ? file->kept->rowBytes : 0) + added == file->size) {
        // Example: rows cover 300 bytes and 50 more come with their numbers; 300 + 50 equals the
        // size of 350, so they are added. Had 30 bytes come without numbers in between, the size
        // would be 380, and the rows would stop growing until the file is emptied.
        if (!file->kept) {
            file->kept = std::make_unique<RecordArena::KeptNumbers>();
            file->kept->stamp = arena_->NewStamp();
        }
        file->kept->rowBytes += added;
        file->kept->rows.insert(file->kept->rows.end(), rows->begin(), rows->end());
    }
    if (arena_->OverBudget()) {
        Flush();
    } else {
        arena_->CompactWhenSparse();  // mostly the bytes of files emptied since
    }
}

std::optional<std::string> DataFolder::Read(std::string_view fileName) {
    return ReadAtMost(fileName, SIZE_MAX).text;
}

// Returns the file's text, or tooLarge without text when it exceeds limit. No text and no tooLarge
// means there was nothing to read: mode off, a refused or missing file, or a failed read.
DataFolder::BoundedRead DataFolder::ReadAtMost(std::string_view fileName, std::size_t limit) {
    BoundedRead read;
    switch (mode_) {
        case RecordMode::Off: return read;
        case RecordMode::Direct: read = ReadFromDisk(fileName, limit); break;
        case RecordMode::Buffered: {
            RecordArena::File* file = arena_->Find(fileName);
            if (file == nullptr) {
                read = ReadFromDisk(fileName, limit);
            } else if (file->knownEmpty && EmptyOnDisk(fileName)) {
                // Trusted only while the disk agrees: someone else may have written into it.
                if (file->size > limit) {
                    read.tooLarge = true;
                } else {
                    // Nothing is on disk, so the waiting bytes are the whole file and no write is
                    // needed to read it.
                    read.text = arena_->BytesOf(*file);
                }
            } else {
                // The disk may hold earlier text, so the waiting part is written behind it before
                // the whole is read back. Drop comes after WriteOut, which still needs the arena's
                // bytes.
                if (file->size > 0) WriteOut(fileName, arena_->BytesOf(*file), *file);
                arena_->Drop(*file);
                arena_->Erase(fileName);
                read = ReadFromDisk(fileName, limit);
            }
            break;
        }
    }
    tooLargeReads_ += read.tooLarge;
    return read;
}

void DataFolder::Truncate(std::string_view fileName) {
    switch (mode_) {
        case RecordMode::Off: return;
        case RecordMode::Direct:
            // A file that cannot be emptied is refused, as in buffered mode, so old and new rows
            // do not mix.
            if (!Refused(fileName) && !TruncateOnDisk(fileName)) Refuse(fileName);
            return;
        case RecordMode::Buffered: break;
    }
    if (Refused(fileName)) return;
    RecordArena::File& file = arena_->Of(fileName);
    arena_->Drop(file);
    // Dropping the waiting bytes was enough: the disk file is checked but not opened or written.
    if (file.knownEmpty && EmptyOnDisk(fileName)) return;
    // Known empty only when it could be written: the appends to come may then wait in
    // memory and be read from there, as they would have been read from the disk.
    file.knownEmpty = TruncateOnDisk(fileName) && EmptyOnDisk(fileName);
    // A file that keeps what it held would mix it with the rows to come.
    if (!file.knownEmpty) {
        arena_->Erase(fileName);
        Refuse(fileName);
    }
}

// Reads a file and empties it in one step. The rows come as numbers when those stand for the whole
// file, otherwise as text. A file over the limit is emptied too, its content reported only as
// tooLarge.
DataFolder::TakenRows DataFolder::TakeRows(std::string_view fileName, std::size_t limit) {
    TakenRows taken;
    if (mode_ == RecordMode::Buffered && !Refused(fileName)) {
        RecordArena::File* file = arena_->Find(fileName);
        // One look at the disk serves the read and the emptying: nothing of the file is
        // there, so both are done in memory.
        if (file != nullptr && file->knownEmpty && EmptyOnDisk(fileName)) {
            if (file->size > limit) {
                taken.tooLarge = true;
                ++tooLargeReads_;
            } else if (file->RowsAreWhole()) {
                // Set even when no rows were kept, so an empty list of numbers differs from no
                // numbers at all, where the caller has to look at text.
                taken.numbers.emplace();
                if (file->kept) {
                    *taken.numbers = std::move(file->kept->rows);
                    taken.evaluation = std::move(file->kept->evaluation);
                }
            } else {
                taken.text = arena_->BytesOf(*file);
            }
            // Comes last, after the rows were moved out or the text copied.
            arena_->Drop(*file);
            return taken;
        }
    }
    // Direct mode, refused files and files that may hold something on disk take the plain way, a
    // read and then a truncation.
    BoundedRead read = ReadAtMost(fileName, limit);
    taken.text = std::move(read.text);
    taken.tooLarge = read.tooLarge;
    Truncate(fileName);
    return taken;
}

// Shows the kept rows without taking them. The result is empty unless the numbers cover the whole
// file and its size is within limit. Only memory is consulted; the disk is not checked as in
// ReadAtMost.
DataFolder::KeptRows DataFolder::PeekRows(std::string_view fileName, std::size_t limit) {
    KeptRows kept;
    if (mode_ != RecordMode::Buffered || Refused(fileName)) return kept;
    RecordArena::File* file = arena_->Find(fileName);
    if (file == nullptr || !file->RowsAreWhole() || !file->kept || file->kept->rows.empty() ||
        file->size > limit) {
        return kept;
    }
    // The rows stay the arena's own, so the pointer must not be used after a call that takes or
    // drops them, such as TakeRows or Truncate.
    kept.numbers = &file->kept->rows;
    kept.stamp = file->kept->stamp;
    return kept;
}

// Stores a result beside the rows it was worked out from, for TakeRows to hand out with them. The
// stamp is the one PeekRows gave; if the rows were dropped and new ones begun since, it no longer
// matches and the result is ignored.
void DataFolder::AttachEvaluation(std::string_view fileName, std::uint64_t stamp,
                                  std::shared_ptr<const RowsEvaluation> evaluation) {
    RecordArena::File* file = mode_ == RecordMode::Buffered ? arena_->Find(fileName) : nullptr;
    if (file != nullptr && file->kept && file->kept->stamp == stamp && file->RowsAreWhole()) {
        file->kept->evaluation = std::move(evaluation);
    }
}

void DataFolder::Flush() {
    if (!arena_) return;  // moved from
    TakeMade();
    arena_->TakeWaiting([&](std::span<const RecordArena::WaitingFile> waiting) {
        // With several threads WriteOutShared is tried first; when it returns false, the files are
        // written one after another here.
        if (writers_ == nullptr || writers_->Threads() <= 1 || !WriteOutShared(waiting)) {
            std::string scratch;
            for (const RecordArena::WaitingFile& w : waiting) {
                WriteOut(w.name, arena_->BytesOf(*w.file, scratch), *w.file);
            }
        }
    });
}

// The descriptor returned is borrowed, or -1 without a folder. If the path had to be opened,
// scratch owns it and must live as long as the number is used.
int DataFolder::Folder(Descriptor& scratch) const {
    if (prepared_) return folder_ ? folder_.Get() : -1;
    scratch.Reset(open(path_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    return scratch.Get();
}

// Opens a record file and fills info, which is set only on success. Opening with O_CREAT also
// enters the file in the ledger, so even one that stays empty appears in SaveState.
Descriptor DataFolder::OpenRecord(std::string_view fileName, int flags, struct stat& info) {
    TakeMade();
    Descriptor scratch;
    const int folder = Folder(scratch);
    OpenedRecord opened = OpenRecordIn(folder, fileName, flags);
    // Descriptors may have run out because open_ holds so many; closing them costs only later
    // reopening, and the open is tried once more.
    if (opened.outOfDescriptors && !open_->Empty()) {
        open_->CloseAll();  // the descriptors this folder keeps are wanted elsewhere
        opened = OpenRecordIn(folder, fileName, flags);
    }
    filesCreated_ += opened.created;
    if (!opened.file) return Descriptor();
    if (!opened.created && (flags & O_CREAT) != 0) CountIfMadeAhead(fileName);
    info = opened.info;
    if ((flags & O_CREAT) != 0) ledger_.Of(fileName);  // it exists now, as the ledger says
    return std::move(opened.file);
}

// Settles a write that stopped part way: written bytes of the text reached the file, kept of them
// may stay. Example: a file of 1000 bytes gets 130 of 200, of which 90 are whole records; its 1130
// bytes are cut to 1130 - 130 + 90 = 1090, 110 count as unwritten and 90 as kept.
void DataFolder::LoseBytes(std::string_view fileName, int fd, std::size_t written,
                           std::size_t kept, std::size_t textSize) {
    // Read before the calls below can change errno. The message of the first failure stays; later
    // ones do not replace it.
    if (writeFailure_.empty()) writeFailure_ = std::strerror(errno);
    // Cut back, the file ends with its last whole record; the bytes after it are lost.
    struct stat info {};
    if (fstat(fd, &info) == 0) {
        const off_t end = info.st_size - static_cast<off_t>(written) + static_cast<off_t>(kept);
        [[maybe_unused]] const int cut = ftruncate(fd, end);
    }
    unwrittenBytes_ += static_cast<long long>(textSize - kept);
    bytesKept_ += static_cast<long long>(kept);
    Refuse(fileName);
}

void DataFolder::AppendToDisk(std::string_view fileName, std::string_view text) {
    if (Refused(fileName)) {
        unwrittenBytes_ += static_cast<long long>(text.size());
        return;
    }
    // The straightforward form: opened, every line written and flushed on its own, closed.
    struct stat info {};
    const Descriptor file = OpenRecord(fileName, O_WRONLY | O_APPEND | O_CREAT, info);
    if (!file) {
        unwrittenBytes_ += static_cast<long long>(text.size());
        Refuse(fileName);
        return;
    }
    for (std::string_view rest = text; !rest.empty();) {
        // One line with its newline: in "a\nb" the newline is at 1, so end is 2, and then "b" has
        // none and is taken whole, since size - 1 + 1 is its size.
        const std::size_t end = std::min(rest.find('\n'), rest.size() - 1) + 1;
        const std::size_t left = WriteAll(file.Get(), rest.substr(0, end));
        // The written count takes in the earlier lines: of 30 bytes in three lines of 10, a second
        // line with 4 left gives 30 - 20 + 10 - 4 = 16 bytes to cut off again.
        if (left > 0) {
            // The record is one append: none of it stays.
            LoseBytes(fileName, file.Get(), text.size() - rest.size() + end - left, 0, text.size());
            return;
        }
        rest.remove_prefix(end);
    }
    bytesKept_ += static_cast<long long>(text.size());
    ledger_.Appended(fileName, text);
}

// Writes a file's waiting text in one go, through a descriptor kept from an earlier flush or a
// newly opened one. file serves to find the record boundaries should the write stop part way.
void DataFolder::WriteOut(std::string_view fileName, std::string_view text,
                          const RecordArena::File& file) {
    if (Refused(fileName)) {
        unwrittenBytes_ += static_cast<long long>(text.size());
        return;
    }
    int fd = -1;
    if (const OpenFileCache::Kept* kept = open_->Find(fileName)) {
        // Written on only while the name still leads to it: a file deleted or moved away
        // behind the folder's back is made anew, as the direct form would make it, and a
        // link put in its place is refused.
        struct stat named {};
        Descriptor scratch;
        const int folder = Folder(scratch);
        if (folder >= 0 &&
            fstatat(folder, std::string(fileName).c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
            IsOwnRegularFile(named) && named.st_dev == kept->device && named.st_ino == kept->inode) {
            fd = kept->fd;
        } else {
            open_->Forget(fileName);
        }
    }
    Descriptor opened;
    struct stat info {};
    if (fd < 0) {
        opened = OpenRecord(fileName, O_WRONLY | O_APPEND | O_CREAT, info);
        if (!opened) {
            unwrittenBytes_ += static_cast<long long>(text.size());
            Refuse(fileName);
            return;
        }
        fd = opened.Get();
    }
    const std::size_t left = WriteAll(fd, text);
    if (left > 0) {
        const std::size_t written = text.size() - left;
        // Unlike the direct form, which drops the whole append, this keeps the records that were
        // completed: with three of 40 bytes and 100 bytes written, 80 stay, and the ledger is told
        // of just those 80.
        const std::size_t kept = arena_->WholeRecords(file, written);
        LoseBytes(fileName, fd, written, kept, text.size());
        ledger_.Appended(fileName, text.substr(0, kept));
        open_->Forget(fileName);
        return;
    }
    bytesKept_ += static_cast<long long>(text.size());
    ledger_.Appended(fileName, text);
    // Kept for the next flush with the device and inode from info, against which the name is then
    // checked.
    if (opened) open_->Keep(fileName, std::move(opened), info);
}

// Reads at most limit bytes. The size from the opening spares reading a file already too large;
// the loop still counts, because the file may grow meanwhile.
DataFolder::BoundedRead DataFolder::ReadFromDisk(std::string_view fileName, std::size_t limit) {
    BoundedRead result;
    if (Refused(fileName)) return result;
    struct stat info {};
    const Descriptor file = OpenRecord(fileName, O_RDONLY, info);
    if (!file) return result;
    if (static_cast<unsigned long long>(info.st_size) > limit) {
        result.tooLarge = true;
        return result;
    }
    std::string content;
    char buffer[65536];
    for (;;) {
        // Never more than one byte past the limit, whatever the file grows to meanwhile.
        const std::size_t room = limit - content.size();
        // The extra byte tells an exact fit from an overrun: with a limit of 100 and 100 bytes
        // read, one more is asked for; getting none means the end, getting one makes 101 and
        // tooLarge.
        const std::size_t ask = room >= sizeof buffer ? sizeof buffer : room + 1;
        const ssize_t got = read(file.Get(), buffer, ask);
        if (got < 0 && errno == EINTR) continue;
        // What was read up to the error is thrown away rather than passed off as the whole file.
        if (got < 0) return result;
        if (got == 0) break;
        content.append(buffer, static_cast<std::size_t>(got));
        if (content.size() > limit) {
            result.tooLarge = true;
            return result;
        }
    }
    result.text = std::move(content);
    return result;
}

// Makes the file if it is missing. bytesKept_ falls by the size the file had when opened, and the
// ledger entry is emptied with it.
bool DataFolder::TruncateOnDisk(std::string_view fileName) {
    struct stat info {};
    const Descriptor file = OpenRecord(fileName, O_WRONLY | O_CREAT, info);
    if (!file || ftruncate(file.Get(), 0) != 0) return false;
    bytesKept_ -= static_cast<long long>(info.st_size);
    ledger_.Emptied(fileName);
    return true;
}

// True only for a regular file that exists with no bytes in it. A missing file gives false, so
// Truncate goes on to create it, and a link is not followed.
bool DataFolder::EmptyOnDisk(std::string_view fileName) const {
    Descriptor scratch;
    const int folder = Folder(scratch);
    struct stat info {};
    return folder >= 0 && IsPlainName(fileName) &&
           fstatat(folder, std::string(fileName).c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 &&
           IsOwnRegularFile(info) && info.st_size == 0;
}

}  // namespace ecosim

namespace ecosim {
namespace {

bool HoldsName(const std::vector<std::string>& names, std::string_view name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

// The pointer leads into whole and lives as long as that list. Null means the file is to be
// restored from its own first bytes instead.
const DataFolder::WholeFile* WholeNamed(const std::vector<DataFolder::WholeFile>& whole,
                                        std::string_view name) {
    for (const auto& file : whole) {
        if (file.name == name) return &file;
    }
    return nullptr;
}

// The names of the swarms' record files in the folder open as dir.
std::vector<std::string> RecordNamesIn(int dir) {
    std::vector<std::string> names;
    if (DIR* listing = fdopendir(fcntl(dir, F_DUPFD_CLOEXEC, 0))) {
        while (const dirent* entry = readdir(listing)) {
            if (RecordCode(entry->d_name)) names.emplace_back(entry->d_name);
        }
        closedir(listing);
    }
    // Directory order is not fixed; sorting makes messages and deletions follow the same order
    // each time.
    std::sort(names.begin(), names.end());
    return names;
}

std::string RecordProblem(std::string_view name, const std::string& problem) {
    return "the record file '" + std::string(DataFolder::kFolderName) + "/" + std::string(name) +
           "' " + problem;
}

}  // namespace

// Flush comes first, so that the ledger covers what was appended so far. Files and refused names
// are sorted, which makes equal folders give equal states.
DataFolder::State DataFolder::SaveState() {
    Flush();
    State state;
    ledger_.ForEach([&](std::string_view name, const RecordLedger::Entry& entry) {
        state.files.push_back({std::string(name), entry.size, entry.hash.Digest()});
    });
    std::sort(state.files.begin(), state.files.end(),
              [](const FilePrefix& a, const FilePrefix& b) { return a.name < b.name; });
    state.refused.assign(refused_.begin(), refused_.end());
    std::sort(state.refused.begin(), state.refused.end());
    state.stale = stale_;
    state.unwrittenBytes = unwrittenBytes_;
    state.incompleteFiles = incompleteFiles_;
    state.tooLargeReads = tooLargeReads_;
    state.bytesKept = bytesKept_;
    state.filesCreated = filesCreated_;
    return state;
}

// The ledger's size and digest go to PrefixText, so the text asked for is what this folder wrote,
// not what someone may have added behind it.
std::optional<std::string> DataFolder::WrittenText(std::string_view fileName) {
    Flush();
    Descriptor scratch;
    const int folder = Folder(scratch);
    if (folder < 0 || !IsPlainName(fileName)) return std::nullopt;
    RecordLedger::Entry& entry = ledger_.Of(fileName);
    return PrefixText(folder, {std::string(fileName), entry.size, entry.hash.Digest()});
}

// Names go into refused_ directly, not through Refuse, because incompleteFiles_ from the state
// already counts them. Called once the files are restored, so a failed Resume takes over nothing.
void DataFolder::Adopt(const State& state) {
    refused_.insert(state.refused.begin(), state.refused.end());
    stale_ = state.stale;
    unwrittenBytes_ = state.unwrittenBytes;
    incompleteFiles_ = state.incompleteFiles;
    tooLargeReads_ = state.tooLargeReads;
    bytesKept_ = state.bytesKept;
    filesCreated_ = state.filesCreated;
}

// Brings the folder back to a saved state, in place, or with from by copying the files out of
// another folder. whole lists files whose full text is supplied. With recording off, only the
// counters and names are taken over.
std::optional<std::string> DataFolder::Resume(const State& state, const std::vector<WholeFile>& whole,
                                              const std::string* from) {
    Restart();
    if (mode_ == RecordMode::Off) {
        Adopt(state);
        return std::nullopt;
    }
    std::optional<std::string> problem =
        from ? ResumeCopying(state, whole, *from) : ResumeInPlace(state, whole);
    if (problem) {
        Release();  // the lock goes, and with it its file: the folder is as it was
        // The ledger may be filled in part by the failed attempt.
        ledger_.Clear();
        return problem;
    }
    Adopt(state);
    return std::nullopt;
}

std::optional<std::string> DataFolder::ResumeInPlace(const State& state,
                                                     const std::vector<WholeFile>& whole) {
    bool existed = false;
    // The folder is made only if the state lists no files; otherwise a missing folder has lost
    // records, and making an empty one would hide that.
    if (auto problem = TakeFolder(/*make=*/state.files.empty(), existed)) return problem;
    if (!folder_) {
        if (state.files.empty()) return std::nullopt;  // the run before had no folder either
        return "the data folder '" + path_ + "' is missing";
    }
    const int dir = folder_.Get();
    // Everything is checked before anything changes.
    std::vector<std::pair<const FilePrefix*, RunningHash>> kept;
    for (const FilePrefix& file : state.files) {
        // Its content on disk does not matter, since it will be replaced; only the name must be
        // writable. The ledger takes the hash from this text but the size from the state, so both
        // must describe the same content.
        if (const WholeFile* content = WholeNamed(whole, file.name)) {
            if (!WritableName(dir, file.name)) {
                return RecordProblem(file.name, "is not a regular file of its own");
            }
            RunningHash hash;
            hash.Add(content->text);
            kept.emplace_back(&file, hash);
            continue;
        }
        auto checked = CheckPrefix(dir, file);
        if (auto* problem = std::get_if<std::string>(&checked)) return RecordProblem(file.name, *problem);
        // The running hash is kept, not just compared, so that later appends continue it without
        // reading the file again.
        kept.emplace_back(&file, std::get<RunningHash>(checked));
    }
    std::vector<std::string> later;
    for (std::string& name : RecordNamesIn(dir)) {
        const bool known = std::any_of(state.files.begin(), state.files.end(),
                                       [&](const FilePrefix& f) { return f.name == name; });
        // Example: the state lists A and B, C is stale and the folder holds A to D. D alone was
        // written after the state was saved and is deleted; C stays as it did before.
        if (!known && !HoldsName(state.stale, name)) later.push_back(std::move(name));
    }
    // The folder matches: its files are made what they were.
    for (auto& [file, hash] : kept) {
        // Supplied text replaces the file; otherwise it is cut back, say from 800 bytes to the 500
        // it had when the state was saved.
        const WholeFile* content = WholeNamed(whole, file->name);
        const bool done = content ? WriteWhole(dir, file->name, content->text)
                                  : CutBack(dir, file->name, file->size);
        if (!done) return RecordProblem(file->name, "cannot be restored");
        RecordLedger::Entry& entry = ledger_.Of(file->name);
        entry.size = file->size;
        entry.hash = hash;
    }
    for (const std::string& name : later) {
        if (unlinkat(dir, name.c_str(), 0) != 0 && errno != ENOENT) {
            return RecordProblem(name, "was written after the checkpoint and cannot be deleted");
        }
    }
    return std::nullopt;
}

std::optional<std::string> DataFolder::ResumeCopying(const State& state,
                                                     const std::vector<WholeFile>& whole,
                                                     const std::string& from) {
    const Descriptor source(open(from.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    // Without files in the state nothing is read from the source, so it may be missing.
    if (!source && !state.files.empty()) return "the data folder '" + from + "' is missing";
    // The source's files first, read only.
    for (const FilePrefix& file : state.files) {
        if (WholeNamed(whole, file.name)) continue;
        auto checked = CheckPrefix(source.Get(), file);
        if (auto* problem = std::get_if<std::string>(&checked)) {
            return "in '" + from + "', " + RecordProblem(file.name, *problem);
        }
    }
    {
        // Looked at before TakeFolder, so that a folder already holding records is turned down
        // before a lock is taken in it.
        const Descriptor existing(open(path_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (existing) {
            const std::vector<std::string> names = RecordNamesIn(existing.Get());
            if (!names.empty()) {
                return "'" + path_ + "' holds record files already (" + names.front() +
                       "); give the branch a folder without records";
            }
        }
    }
    bool existed = false;
    if (auto problem = TakeFolder(/*make=*/true, existed)) return problem;
    // Prepare puts up with a folder that cannot be opened, but here the records need a place to
    // go, so it is an error.
    if (!folder_) return "cannot make the data folder '" + path_ + "'";
    for (const FilePrefix& file : state.files) {
        RecordLedger::Entry& entry = ledger_.Of(file.name);
        entry.size = file.size;
        if (const WholeFile* content = WholeNamed(whole, file.name)) {
            if (!WriteWhole(folder_.Get(), file.name, content->text)) {
                return RecordProblem(file.name, "cannot be written");
            }
            entry.hash = RunningHash();
            entry.hash.Add(content->text);
            continue;
        }
        // This can still fail after the check above. On success the hash continues in the ledger,
        // as after a resume in place.
        auto copied = CopyPrefix(source.Get(), folder_.Get(), file);
        if (auto* problem = std::get_if<std::string>(&copied)) return RecordProblem(file.name, *problem);
        entry.hash = std::get<RunningHash>(copied);
    }
    return std::nullopt;
}

}  // namespace ecosim
