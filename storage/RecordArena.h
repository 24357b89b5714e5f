#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "storage/RecordTable.h"
#include "storage/RowNumbers.h"

namespace ecosim {

// The bytes appended to record files that have not reached the disk yet. The waiting bytes
// of all files stand in one arena, in the order they were appended; a file holds a chain of
// pieces of it. Appending writes at the arena's end, wherever the file's earlier bytes are,
// and the arena keeps its room between write-outs, so that a large world's thousands of
// files cost neither a buffer each nor fresh memory at every write-out.
class RecordArena {
  public:
    static constexpr std::uint32_t kNoPiece = 0xFFFFFFFFu;
    // The numbers of the rows appended with theirs (DataFolder::AppendRows), and the bytes
    // they came with: while these are all the waiting bytes of a file known empty on disk,
    // the numbers are the whole file's.
    struct KeptNumbers {
        std::size_t rowBytes = 0;
        std::vector<RowNumbers> rows;
        // Changed at every append: the same stamp, the same waiting bytes.
        std::uint64_t stamp = 0;
        // The measure of the rows made ahead, for the stamp it was made at.
        std::shared_ptr<const RowsEvaluation> evaluation;
    };
    struct File {
        std::uint32_t first = kNoPiece;
        std::uint32_t last = kNoPiece;
        std::size_t size = 0;     // bytes appended, not yet on disk
        bool knownEmpty = false;  // on disk it exists and is empty, as the folder left it
        // Apart, so that the table of a large world's tens of thousands of files stays small.
        std::unique_ptr<KeptNumbers> kept;
        bool RowsAreWhole() const { return knownEmpty && (kept ? kept->rowBytes : 0) == size; }
    };

    RecordArena() = default;
    RecordArena(const RecordArena&) = delete;
    RecordArena& operator=(const RecordArena&) = delete;

    // Where appends are written; the bytes from `before` on are then given to a file by Add.
    std::string& Tail() {
        if (arena_.capacity() - arena_.size() < kTailRoom) Grow();
        return arena_;
    }
    // Gives the file the arena's bytes from before to its end: one whole record (a line, or
    // a block of ethogram rows), which a failed write cuts back to but never into.
    // Returns the file's entry; nothing when no byte was added.
    File* Add(std::string_view name, std::size_t before);
    // Takes back the arena's bytes from before on, never given to a file.
    void TakeBack(std::size_t before) { arena_.resize(before); }

    // The file's entry, or nothing; Of makes one when missing.
    File* Find(std::string_view name);
    File& Of(std::string_view name);
    void Erase(std::string_view name);
    // Forgets every file, and so what was known of them.
    void Clear();

    // The file's waiting bytes, in order.
    std::string BytesOf(const File& file) const;
    // The same without a copy where they lie in one piece of the arena; otherwise joined in
    // scratch. The view holds until the arena or scratch changes.
    std::string_view BytesOf(const File& file, std::string& scratch) const;
    // Calls f(bytes) for each piece of the file's waiting bytes, in order.
    template <class F>
    void ForEachPiece(const File& file, F&& f) const {
        for (std::uint32_t p = file.first; p != kNoPiece; p = pieces_[p].next) {
            f(std::string_view(arena_).substr(pieces_[p].offset, pieces_[p].size));
        }
    }
    // The length of the longest beginning of the file's waiting bytes, at most length long,
    // that ends where a record ends.
    std::size_t WholeRecords(const File& file, std::size_t length) const;
    // A stamp never given before.
    std::uint64_t NewStamp() { return ++clock_; }
    // Forgets the file's waiting bytes and the numbers kept with them; their room in the
    // arena is taken back later.
    void Drop(File& file);

    std::size_t Waiting() const { return waiting_; }
    // More bytes wait than the budget allows: time to write everything out.
    bool OverBudget() const { return waiting_ > Budget(); }
    // Moves the waiting bytes together when most of the arena holds bytes of files emptied
    // since (a file read back and emptied at every episode end leaves them behind).
    void CompactWhenSparse();

    // A file with waiting bytes, as TakeWaiting gives them.
    struct WaitingFile {
        std::string name;  // the table makes a record's name afresh at each visit
        const File* file;
    };
    // Gives write every file with waiting bytes at once, in no particular order, and then
    // forgets those files (a long run would otherwise keep an entry for every file it ever
    // wrote) and starts the arena afresh, keeping its room. The entries hold, and so do
    // their bytes, until write returns.
    void TakeWaiting(const std::function<void(std::span<const WaitingFile> waiting)>& write);

    // Bytes that may wait in memory: kBufferPerFile for each file with waiting bytes, and no
    // less than kMinBudget. No fixed ceiling: a world of 50,000 swarms needs its 200 MB, or
    // writes every file out again and again.
    static constexpr std::size_t kBufferPerFile = 4u << 10;
    static constexpr std::size_t kMinBudget = 256u << 10;

  private:
    struct Piece {
        std::size_t offset;
        std::size_t size;
        std::uint32_t next;
    };
    std::size_t Budget() const;
    // Room the arena keeps free for the next append before it grows.
    static constexpr std::size_t kTailRoom = 64u << 10;
    // Takes room for the whole budget at once (the pages are touched only as bytes come):
    // grown by doubling, a large world's arena would be copied into fresh pages, which the
    // system zeroes, about twice over.
    void Grow();
    void AppendBytesOf(const File& file, std::string& out) const;
    void Link(File& file, std::size_t offset);
    void Compact();

    std::string arena_;
    std::vector<Piece> pieces_;
    // Where each record added ends in the arena, in the order they were added, and so
    // ascending; a piece always ends where one of its records does.
    std::vector<std::size_t> recordEnds_;

    RecordTable<File> files_;

    std::uint64_t clock_ = 0;  // the last stamp given
    std::size_t waiting_ = 0;
    // Files whose bytes are not empty: the budget grows with them, not with the files
    // known to be empty, of which a long run of a table-steered algorithm has thousands.
    std::size_t filesWaiting_ = 0;
    // The most files that have waited at once: the budget follows it, so that writing
    // everything out does not shrink the budget to the few files written since.
    std::size_t peakFilesWaiting_ = 0;
};

}  // namespace ecosim
