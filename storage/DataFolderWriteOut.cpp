// The buffered form's write-out of many files at once, on the folder's threads.
#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <string>
#include <vector>

#include "storage/DataFolder.h"
#include "storage/OpenFileCache.h"
#include "storage/RecordOpening.h"

namespace ecosim {
namespace {

// What writing one file's waiting bytes came to, kept until the folder's books take it.
struct WriteOutcome {
    bool refused = false;  // the file takes nothing more: not even opened
    // Kept open from an earlier write-out: tried first, while its name still leads to it.
    int keptFd = -1;
    dev_t keptDevice = 0;
    ino_t keptInode = 0;
    bool mayKeep = false;  // a descriptor opened now may stay open for the next write-out
    bool forgetKept = false;
    // Not there yet, or out of descriptors: written the one-at-a-time way, after the others
    // (files made in one folder at the same time only wait for each other).
    bool retryAlone = false;
    bool openFailed = false;
    Descriptor opened;
    struct stat info {};
    std::size_t left = 0;  // bytes that did not reach the file
    int error = 0;         // why, as errno said
};

void WriteOne(int folder, const RecordArena::WaitingFile& waiting, std::string_view bytes,
              WriteOutcome& o) {
    int fd = -1;
    if (o.keptFd >= 0) {
        struct stat named {};
        if (folder >= 0 &&
            fstatat(folder, waiting.name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
            IsOwnRegularFile(named) && named.st_dev == o.keptDevice && named.st_ino == o.keptInode) {
            fd = o.keptFd;
        } else {
            o.forgetKept = true;
        }
    }
    if (fd < 0) {
        OpenedRecord record = OpenRecordIn(folder, waiting.name, O_WRONLY | O_APPEND);
        if (!record.file) {
            o.retryAlone = record.outOfDescriptors || record.error == ENOENT;
            o.openFailed = !o.retryAlone;
            return;
        }
        o.opened = std::move(record.file);
        o.info = record.info;
        fd = o.opened.Get();
    }
    o.left = WriteAll(fd, bytes);
    if (o.left > 0) {
        o.error = errno;
    } else if (!o.mayKeep) {
        o.opened.Reset();  // so that tens of thousands of files never hold a descriptor each
    }
}

}  // namespace

bool DataFolder::WriteOutShared(std::span<const RecordArena::WaitingFile> waiting) {
    if (!writers_->Splits(waiting.size(), kLeastSharedOpens)) return false;
    std::vector<WriteOutcome> outcomes(waiting.size());
    std::size_t room = open_->Room();
    std::size_t opens = 0;
    for (std::size_t i = 0; i < waiting.size(); ++i) {
        WriteOutcome& o = outcomes[i];
        if (Refused(waiting[i].name)) {
            o.refused = true;
        } else if (const OpenFileCache::Kept* kept = open_->Find(waiting[i].name)) {
            o.keptFd = kept->fd;
            o.keptDevice = kept->device;
            o.keptInode = kept->inode;
        } else if (ledger_.Find(waiting[i].name) == nullptr &&
                   made_.find(waiting[i].name) == made_.end()) {
            // Never written by this run nor made ahead: most likely not there yet, to be made.
            o.retryAlone = true;
        } else {
            ++opens;
            if (room > 0) {
                o.mayKeep = true;
                --room;
            }
        }
    }
    if (!writers_->Splits(opens, kLeastSharedOpens)) return false;
    Descriptor scratch;
    const int folder = Folder(scratch);
    // A file's bytes in several pieces are joined by the thread that writes them, in room
    // of its own.
    std::vector<std::string> joined(static_cast<std::size_t>(writers_->Threads()));
    writers_->ForEachRange(waiting.size(), writers_->Grain(waiting.size(), 64),
                           [&](std::size_t begin, std::size_t end, int worker) {
        for (std::size_t i = begin; i < end; ++i) {
            if (outcomes[i].refused || outcomes[i].retryAlone) continue;
            const RecordArena::WaitingFile& w = waiting[i];
            WriteOne(folder, w, arena_->BytesOf(*w.file, joined[static_cast<std::size_t>(worker)]),
                     outcomes[i]);
        }
    });
    std::string rejoined;  // for the books of the few files not written whole
    // The books, as WriteOut keeps them.
    for (std::size_t i = 0; i < waiting.size(); ++i) {
        const RecordArena::WaitingFile& w = waiting[i];
        WriteOutcome& o = outcomes[i];
        if (o.refused) {
            unwrittenBytes_ += static_cast<long long>(w.file->size);
            continue;
        }
        if (o.retryAlone) {
            WriteOut(w.name, arena_->BytesOf(*w.file, rejoined), *w.file);
            continue;
        }
        if (o.forgetKept) open_->Forget(w.name);
        if (o.openFailed) {
            unwrittenBytes_ += static_cast<long long>(w.file->size);
            Refuse(w.name);
            continue;
        }
        const bool openedNow = o.keptFd < 0 || o.forgetKept;
        if (openedNow) {
            ledger_.Of(w.name);  // it exists now, as the ledger says
            CountIfMadeAhead(w.name);
        }
        if (o.left > 0) {
            const std::size_t written = w.file->size - o.left;
            const std::size_t kept = arena_->WholeRecords(*w.file, written);
            errno = o.error;
            LoseBytes(w.name, openedNow ? o.opened.Get() : o.keptFd, written, kept, w.file->size);
            ledger_.Appended(w.name, arena_->BytesOf(*w.file, rejoined).substr(0, kept));
            open_->Forget(w.name);
            continue;
        }
        bytesKept_ += static_cast<long long>(w.file->size);
        // Hashed piece by piece: the same hash as of the bytes joined, with no copy.
        RecordLedger::Entry& entry = ledger_.Of(w.name);
        arena_->ForEachPiece(*w.file, [&](std::string_view piece) { RecordLedger::Add(entry, piece); });
        if (o.opened) open_->Keep(w.name, std::move(o.opened), o.info);
    }
    return true;
}

}  // namespace ecosim
