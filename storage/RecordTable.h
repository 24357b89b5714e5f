#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "storage/CodeTable.h"
#include "storage/NameHash.h"
#include "storage/RecordNames.h"

namespace ecosim {

// A value for each record file, found by its name. The record files of swarms
// ("Ethogram_12.txt" and the like) are looked up by kind and number, at every tick of every
// leader: an integer key holds no string to compare, and a large world has tens of thousands
// of them. Any other name is looked up as given.
template <class Value>
class RecordTable {
public:
    Value* Find(std::string_view name) {
        if (const std::optional<std::uint64_t> code = RecordCode(name)) return records_.Find(*code);
        const auto at = others_.find(name);
        return at == others_.end() ? nullptr : &at->second;
    }
    // The value of the name, made when absent.
    Value& Of(std::string_view name) {
        if (const std::optional<std::uint64_t> code = RecordCode(name)) return records_[*code];
        const auto at = others_.find(name);
        if (at != others_.end()) return at->second;
        return others_.emplace(std::string(name), Value{}).first->second;
    }
    void Erase(std::string_view name) {
        if (const std::optional<std::uint64_t> code = RecordCode(name)) {
            records_.Erase(*code);
        } else if (const auto at = others_.find(name); at != others_.end()) {
            others_.erase(at);
        }
    }
    void Clear() {
        records_.Clear();
        others_.clear();
    }
    std::size_t Size() const { return records_.size() + others_.size(); }

    // Calls f(name, value) for every entry, in no particular order.
    template <class F>
    void ForEach(F&& f) {
        records_.ForEach([&](std::uint64_t code, Value& value) {
            f(std::string_view(RecordNameOf(code)), value);
        });
        for (auto& [name, value] : others_) f(std::string_view(name), value);
    }
    // Keeps the entries for which drop(value) is false.
    template <class Drop>
    void EraseIf(Drop&& drop) {
        records_.EraseIf(drop);
        std::erase_if(others_, [&](auto& entry) { return drop(entry.second); });
    }

private:
    CodeTable<Value> records_;
    std::unordered_map<std::string, Value, NameHash, std::equal_to<>> others_;
};

}  // namespace ecosim
