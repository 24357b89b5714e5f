#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

#include "common/CodeTable.h"
#include "common/RecordNames.h"
#include "common/RunningHash.h"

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
    Entry& Of(std::string_view name);
    void Appended(std::string_view name, std::string_view bytes) {
        Entry& entry = Of(name);
        entry.size += bytes.size();
        entry.hash.Add(bytes);
    }
    void Emptied(std::string_view name) { Of(name) = Entry{}; }
    void Erase(std::string_view name);
    void Clear();
    std::size_t Size() const { return records_.size() + others_.size(); }

    // Calls f(name, entry) for every file, in no particular order.
    template <class F>
    void ForEach(F&& f);

private:
    // Swarms' record files by kind and number, as the arena finds them.
    CodeTable<Entry> records_;
    struct NameHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view name) const {
            return std::hash<std::string_view>{}(name);
        }
    };
    std::unordered_map<std::string, Entry, NameHash, std::equal_to<>> others_;
};

template <class F>
void RecordLedger::ForEach(F&& f) {
    records_.ForEach([&](std::uint64_t code, Entry& entry) {
        f(std::string_view(RecordNameOf(code)), entry);
    });
    for (auto& [name, entry] : others_) f(std::string_view(name), entry);
}

}  // namespace ecosim
