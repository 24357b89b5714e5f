// Any bytes as a checkpoint whose checksums are right (CheckpointHarness): the reader
// either refuses them with a message, changing nothing outside its folder, or accepts a
// world that runs on without a fault and is still a world it accepts.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "fuzz/CheckpointHarness.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static ecosim::fuzz::CheckpointHarness harness;
    // Past the first environment tick after the save.
    constexpr long long kTicks = 30;
    const ecosim::fuzz::Outcome outcome =
        harness.Run(std::string_view(reinterpret_cast<const char*>(data), size), kTicks);
    // ECOSIM_FUZZ_SHOW=1: what became of each input, for running it on chosen files.
    static const bool show = std::getenv("ECOSIM_FUZZ_SHOW") != nullptr;
    if (show) std::printf("%s\n", outcome.accepted ? "accepted" : outcome.message.c_str());
    return 0;
}
