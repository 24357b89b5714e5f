#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace ecosim {

// The kinds of record file a run keeps on disk: the swarm data and RMS lines and the
// ethogram rows. A kind left out is not written, except the ethogram files of the
// algorithms that read them back: those are written as always while the run lasts, so
// that what a run learns never depends on this choice, and removed at its end.
struct RecordKinds {
    bool swarmData = true;
    bool rms = true;
    bool ethogram = true;
    bool operator==(const RecordKinds&) const = default;

    template <class A>
    void Fields(A& a) {
        a(swarmData, rms, ethogram);
    }
};

// "swarm,rms,ethogram" in any order and any subset, or "none"; nothing for anything else.
std::optional<RecordKinds> ParseRecordKinds(std::string_view text);
// The same form, the kinds in that order: "swarm,ethogram", "none".
std::string RecordKindsText(const RecordKinds& kinds);

}  // namespace ecosim
