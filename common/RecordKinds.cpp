/*
 * Turns a comma-separated list of record kinds into flags and back, with "none" for no kind at
 * all.
 */
#include "common/RecordKinds.h"

namespace ecosim {

std::optional<RecordKinds> ParseRecordKinds(std::string_view text) {
    if (text == "none") return RecordKinds{false, false, false};
    RecordKinds kinds{false, false, false};
    while (true) {
        // "swarm,rms" sets swarmData, drops six characters and ends on "rms". A trailing comma
        // leaves an empty item, which is refused, as is "none" within a list; a repeated kind
        // changes nothing.
        const auto comma = text.find(',');
        const std::string_view item = text.substr(0, comma);
        if (item == "swarm") {
            kinds.swarmData = true;
        } else if (item == "rms") {
            kinds.rms = true;
        } else if (item == "ethogram") {
            kinds.ethogram = true;
        } else {
            return std::nullopt;
        }
        if (comma == std::string_view::npos) return kinds;
        text.remove_prefix(comma + 1);
    }
}

std::string RecordKindsText(const RecordKinds& kinds) {
    std::string text;
    // The order is fixed here, so "rms,swarm" comes back as "swarm,rms".
    for (const auto& [kept, name] : {std::pair{kinds.swarmData, "swarm"}, std::pair{kinds.rms, "rms"},
                                     std::pair{kinds.ethogram, "ethogram"}}) {
        if (!kept) continue;
        if (!text.empty()) text += ',';
        text += name;
    }
    return text.empty() ? "none" : text;
}

}  // namespace ecosim
