#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "storage/RecordTable.h"
#include "storage/RunningHash.h"

namespace ecosim {

// What a run has put into each of its record files: the bytes on disk and their running
// hash, kept as they are written. A saved world holds the sizes and hashes, so that a
// resumed run can cut its files back to them and tell a folder changed since.
class RecordLedger {
public:
    struct Entry {
        std::uint64_t size = 0;
        RunningHash hash;
    };

    // The file exists, with what it held so far (nothing when new).
    Entry& Of(std::string_view name) { return files_.Of(name); }
    // The file's entry, or nothing when the run has not made or written it.
    const Entry* Find(std::string_view name) { return files_.Find(name); }
    void Appended(std::string_view name, std::string_view bytes) { Add(Of(name), bytes); }
    static void Add(Entry& entry, std::string_view bytes) {
        entry.size += bytes.size();
        entry.hash.Add(bytes);
    }
    void Emptied(std::string_view name) { Of(name) = Entry{}; }
    void Erase(std::string_view name) { files_.Erase(name); }
    void Clear() { files_.Clear(); }
    std::size_t Size() const { return files_.Size(); }

    // Calls f(name, entry) for every file, in no particular order.
    template <class F>
    void ForEach(F&& f) {
        files_.ForEach(f);
    }

private:
    RecordTable<Entry> files_;
};

}  // namespace ecosim
