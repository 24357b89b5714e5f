/*
 * Gathers appended bytes in one string and finds each file's share through a chain of pieces that
 * index into it. A caller writes at Tail, then calls Add with the size from before, which links
 * the new bytes to the file and counts them; TakeWaiting later hands the waiting files to a writer
 * and empties the arena. Pieces hold offsets, not pointers, so the arena may move when it grows.
 * Offsets in the pieces and record ends fit only the present arena, so Compact and TakeWaiting
 * renew all three together.
 */
#include "storage/RecordArena.h"

#include <algorithm>
#include <iterator>

#include "storage/RecordNames.h"

namespace ecosim {

RecordArena::File* RecordArena::Add(std::string_view name, std::size_t before) {
    if (arena_.size() == before) return nullptr;
    File& file = Of(name);
    // Counted before Link raises the size: size 0 here means that the file was not waiting until
    // now.
    if (file.size == 0) {
        ++filesWaiting_;
        peakFilesWaiting_ = std::max(peakFilesWaiting_, filesWaiting_);
    }
    waiting_ += arena_.size() - before;
    // The size grows but rowBytes does not, so RowsAreWhole fails until rowBytes is raised to
    // match.
    if (file.kept) {
        file.kept->stamp = ++clock_;
        file.kept->evaluation.reset();
    }
    Link(file, before);
    recordEnds_.push_back(arena_.size());
    return &file;
}

void RecordArena::Link(File& file, std::size_t offset) {
    const std::size_t size = arena_.size() - offset;
    // Bytes 0 to 10 and then 10 to 15 of one file make one piece of 15; with another file's bytes
    // between them, the later ones become a new piece chained to the first.
    if (file.last != kNoPiece && pieces_[file.last].offset + pieces_[file.last].size == offset) {
        pieces_[file.last].size += size;  // the file appended last: one piece grows
    } else {
        const auto piece = static_cast<std::uint32_t>(pieces_.size());
        pieces_.push_back({offset, size, kNoPiece});
        if (file.last == kNoPiece) {
            file.first = piece;
        } else {
            pieces_[file.last].next = piece;
        }
        file.last = piece;
    }
    file.size += size;
}

RecordArena::File* RecordArena::Find(std::string_view name) { return files_.Find(name); }

RecordArena::File& RecordArena::Of(std::string_view name) { return files_.Of(name); }

void RecordArena::Erase(std::string_view name) { files_.Erase(name); }

void RecordArena::Clear() { files_.Clear(); }

void RecordArena::AppendBytesOf(const File& file, std::string& out) const {
    for (std::uint32_t p = file.first; p != kNoPiece; p = pieces_[p].next) {
        out.append(arena_, pieces_[p].offset, pieces_[p].size);
    }
}

std::string RecordArena::BytesOf(const File& file) const {
    std::string bytes;
    bytes.reserve(file.size);
    AppendBytesOf(file, bytes);
    return bytes;
}

std::string_view RecordArena::BytesOf(const File& file, std::string& scratch) const {
    if (file.first == file.last && file.first != kNoPiece) {
        return std::string_view(arena_).substr(pieces_[file.first].offset, pieces_[file.first].size);
    }
    scratch.clear();
    AppendBytesOf(file, scratch);
    return scratch;
}

std::size_t RecordArena::WholeRecords(const File& file, std::size_t length) const {
    std::size_t whole = 0;
    std::size_t at = 0;  // where the piece begins among the file's bytes
    for (std::uint32_t p = file.first; p != kNoPiece; p = pieces_[p].next) {
        const Piece& piece = pieces_[p];
        if (at + piece.size <= length) {
            whole = at + piece.size;
            at += piece.size;
            continue;
        }
        // The last record that ends inside the piece, at most length - at into it.
        const auto last =
            std::upper_bound(recordEnds_.begin(), recordEnds_.end(), piece.offset + (length - at));
        // For a first piece at 100 with records ending at 110 and 130 and a length of 25, the last
        // end up to 125 is 110, so 10 bytes are whole. An end at or before the piece's start
        // belongs to earlier bytes; the answer then stays at the end of the piece before.
        if (last != recordEnds_.begin() && *std::prev(last) > piece.offset) {
            whole = at + (*std::prev(last) - piece.offset);
        }
        break;
    }
    return whole;
}

void RecordArena::Drop(File& file) {
    if (file.size == 0) return;
    waiting_ -= file.size;
    --filesWaiting_;
    // Dropping the waiting bytes changes nothing on disk, so what is known of the file there
    // outlives the reset.
    const bool knownEmpty = file.knownEmpty;
    file = File{};
    file.knownEmpty = knownEmpty;
}

std::size_t RecordArena::Budget() const {
    return std::max(peakFilesWaiting_ * kBufferPerFile, kMinBudget);
}

void RecordArena::Grow() {
    const std::size_t budget = Budget();
    arena_.reserve(std::max(2 * arena_.capacity(), budget + budget / 4 + kTailRoom));
}

void RecordArena::CompactWhenSparse() {
    if (arena_.size() > 2 * Budget()) Compact();
}

// Moves every file's waiting bytes together, one piece each, leaving out the bytes of
// files emptied since they were appended.
void RecordArena::Compact() {
    std::string fresh;
    fresh.reserve(arena_.capacity());
    std::vector<Piece> freshPieces;
    std::vector<std::size_t> freshEnds;
    auto move = [&](File& file) {
        if (file.size == 0) return;
        const std::size_t offset = fresh.size();
        for (std::uint32_t p = file.first; p != kNoPiece; p = pieces_[p].next) {
            const Piece& piece = pieces_[p];
            const std::size_t shift = fresh.size();
            // Each end shifts with its piece: ends 110 and 130 of a piece at 100, moved to 40,
            // become 50 and 70. An end equal to the piece's start closes the record before it and
            // is skipped.
            auto end = std::upper_bound(recordEnds_.begin(), recordEnds_.end(), piece.offset);
            for (; end != recordEnds_.end() && *end <= piece.offset + piece.size; ++end) {
                freshEnds.push_back(shift + (*end - piece.offset));
            }
            fresh.append(arena_, piece.offset, piece.size);
        }
        file.first = file.last = static_cast<std::uint32_t>(freshPieces.size());
        freshPieces.push_back({offset, file.size, kNoPiece});
    };
    files_.ForEach([&](std::string_view, File& file) { move(file); });
    arena_.swap(fresh);
    pieces_.swap(freshPieces);
    recordEnds_.swap(freshEnds);
}

void RecordArena::TakeWaiting(const std::function<void(std::span<const WaitingFile> waiting)>& write) {
    if (waiting_ > 0) {
        std::vector<WaitingFile> waiting;
        waiting.reserve(filesWaiting_);
        files_.ForEach([&](std::string_view name, const File& file) {
            if (file.size > 0) waiting.push_back({std::string(name), &file});
        });
        // The list points into the table, so the entries are erased only after write returns; a
        // record added during write would be lost with them.
        write(waiting);
        files_.EraseIf([](const File& file) { return file.size > 0; });
    }
    // Done even when nothing waits, since bytes of dropped files may still fill the arena.
    arena_.clear();
    pieces_.clear();
    recordEnds_.clear();
    waiting_ = 0;
    filesWaiting_ = 0;
}

}  // namespace ecosim
