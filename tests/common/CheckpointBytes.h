#pragma once

// A checkpoint's bytes changed as anyone can change them (the format is documented): a
// value in the header or the world replaced, and the checksums made right again, so that
// only the reader's checks of the values stand between the change and the world.

#include <cstdint>
#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <string>
#include <string_view>

#include "storage/RunningHash.h"

namespace ecosim::test {

// The fixed part: the magic word, the version (4 bytes), the layout hash and the header's
// size (8 bytes each); then the header's fields and their hash, then the world.
inline constexpr std::size_t kCheckpointHeaderSizeAt = 20;
inline constexpr std::size_t kCheckpointHeaderAt = 28;

template <class T>
std::string BytesOf(const T& value) {
    return std::string(reinterpret_cast<const char*>(&value), sizeof value);
}

template <class T>
T ValueAt(const std::string& bytes, std::size_t at) {
    T value{};
    std::memcpy(&value, bytes.data() + at, sizeof value);
    return value;
}

inline std::size_t CheckpointBodyAt(const std::string& bytes) {
    return kCheckpointHeaderAt + ValueAt<std::uint64_t>(bytes, kCheckpointHeaderSizeAt) + 8;
}

// The world's size and both checksums made right: the world's size and hash are the
// header's last fields, and the header's hash follows them.
inline void Reseal(std::string& bytes) {
    const std::size_t bodyAt = CheckpointBodyAt(bytes);
    const std::size_t digestAt = bodyAt - 8;
    const std::uint64_t size = bytes.size() - bodyAt;
    const std::uint64_t body = RunningHash::Of(std::string_view(bytes).substr(bodyAt));
    std::memcpy(bytes.data() + digestAt - 16, &size, 8);
    std::memcpy(bytes.data() + digestAt - 8, &body, 8);
    const std::uint64_t header = RunningHash::Of(std::string_view(bytes).substr(0, digestAt));
    std::memcpy(bytes.data() + digestAt, &header, 8);
}

// Where the world's bytes hold `pattern` (the first time from `from`); throws when nowhere.
inline std::size_t FindInWorld(const std::string& bytes, std::string_view pattern, std::size_t from = 0) {
    const std::size_t at = bytes.find(pattern, std::max(from, CheckpointBodyAt(bytes)));
    if (at == std::string::npos) throw std::logic_error("the checkpoint's world holds no such bytes");
    return at;
}

// The `size` bytes at `at` (as many as `with` holds when not given) replaced by `with`, and
// the checkpoint sealed again.
inline void Forge(std::string& bytes, std::size_t at, std::string_view with,
                  std::size_t size = std::string::npos) {
    bytes.replace(at, size == std::string::npos ? with.size() : size, with);
    Reseal(bytes);
}

// A text as the checkpoint holds it: its length (8 bytes), then its bytes.
inline std::string SavedText(std::string_view text) {
    return BytesOf(static_cast<std::uint64_t>(text.size())) + std::string(text);
}

// Where the header's tick is: after the build's text and the command's list of texts.
inline std::size_t CheckpointTickAt(const std::string& bytes) {
    std::size_t at = kCheckpointHeaderAt;
    at += 8 + ValueAt<std::uint64_t>(bytes, at);
    const auto words = ValueAt<std::uint64_t>(bytes, at);
    at += 8;
    for (std::uint64_t i = 0; i < words; ++i) at += 8 + ValueAt<std::uint64_t>(bytes, at);
    return at;
}

}  // namespace ecosim::test
