#pragma once

#include <cstdint>
#include <string_view>

#define XXH_STATIC_LINKING_ONLY  // the state by value: one per record file, no allocation
#include <xxhash.h>

namespace ecosim {

// The 64-bit XXH64 hash of a byte stream, continued as bytes come: a record file's hash is
// kept while it is written, never by reading the file back.
class RunningHash {
public:
    RunningHash() { XXH64_reset(&state_, 0); }

    void Add(std::string_view bytes) { XXH64_update(&state_, bytes.data(), bytes.size()); }
    // The hash of every byte added so far; more may be added afterwards.
    std::uint64_t Digest() const { return XXH64_digest(&state_); }

    static std::uint64_t Of(std::string_view bytes) { return XXH64(bytes.data(), bytes.size(), 0); }

private:
    XXH64_state_t state_;
};

}  // namespace ecosim
