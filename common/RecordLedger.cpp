/*
 * Keeps one entry per record file name: a name that RecordCode turns into a number is looked up in
 * an integer-keyed table, any other in a map by its text, and Clear empties both.
 */
#include "common/RecordLedger.h"

namespace ecosim {

RecordLedger::Entry& RecordLedger::Of(std::string_view name) {
    if (const std::optional<std::uint64_t> code = RecordCode(name)) return records_[*code];
    const auto at = others_.find(name);
    if (at != others_.end()) return at->second;
    return others_.emplace(std::string(name), Entry{}).first->second;
}

void RecordLedger::Erase(std::string_view name) {
    if (const std::optional<std::uint64_t> code = RecordCode(name)) {
        records_.Erase(*code);
    } else if (const auto at = others_.find(name); at != others_.end()) {
        others_.erase(at);
    }
}

void RecordLedger::Clear() {
    records_.Clear();
    others_.clear();
}

}  // namespace ecosim
