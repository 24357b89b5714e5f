#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace ecosim {

// A size in bytes as a user writes it: a decimal number with an optional unit, k, M, G or
// T (powers of 1000, as disks are sold), with or without a B: "1G", "1.5 GB", "500M",
// "0". Nothing for a text that is not one, or a size beyond 1000 TB.
std::optional<long long> ParseByteSize(std::string_view text);

// "0 B", "812 B", "4.1 kB", "12.3 MB", "1 GB": three digits at most, in the largest unit.
std::string ByteSizeText(long long bytes);

}  // namespace ecosim
