// Any bytes as an ethogram file: loading and measuring them must end, without a fault, in
// either no result or a measure in [0, 1], and must leave the file empty. The first two
// bytes give a cap on the bytes read, below or above the rest's length: a table past the
// cap gives no result and counts as too large; within it, the same as with no cap.

#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "storage/DataFolder.h"
#include "ethogram/EthogramRows.h"
#include "ethogram/EthogramTable.h"

namespace {

constexpr int kSwarm = 1;

// A data folder of its own for the whole run, in memory when /dev/shm exists.
class ScratchFolder {
public:
    explicit ScratchFolder(ecosim::RecordMode mode = ecosim::RecordMode::Direct) {
        const std::filesystem::path base = std::filesystem::exists("/dev/shm")
                                               ? std::filesystem::path("/dev/shm")
                                               : std::filesystem::temp_directory_path();
        std::string pattern = (base / "ecosim-fuzz-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) std::abort();
        root_ = pattern;
        folder_ = ecosim::DataFolder(root_, mode);
        folder_.Prepare();
    }
    ~ScratchFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(root_, ignored);
    }
    ecosim::DataFolder& Folder() { return folder_; }

private:
    std::string root_;
    ecosim::DataFolder folder_;
};

void Check(bool condition) {
    if (!condition) std::abort();
}

// Bounds may hold NaN (a spread that overflows), which == never matches.
bool SameBits(const std::vector<std::vector<double>>& a, const std::vector<std::vector<double>>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a[i].size() != b[i].size()) return false;
        if (!a[i].empty() && std::memcmp(a[i].data(), b[i].data(), a[i].size() * sizeof(double)) != 0) {
            return false;
        }
    }
    return true;
}

bool SameResult(const std::optional<double>& a, const std::optional<double>& b) {
    return a.has_value() == b.has_value() && (!a || std::memcmp(&*a, &*b, sizeof(double)) == 0);
}

// Read with a cap, from the disk (direct) or from the bytes waiting in memory (buffered).
void CheckBounded(ecosim::DataFolder& folder, std::string_view text, std::size_t cap,
                  const std::optional<double>& unbounded) {
    const std::string fileName = ecosim::EthogramFileName(kSwarm);
    folder.Truncate(fileName);
    folder.Append(fileName, text);
    const long long tooLargeBefore = folder.TooLargeReads();
    ecosim::EthogramTable table;
    const std::optional<double> measure = table.EvaluateTable(folder, kSwarm, ecosim::PathMode::Fast, cap);
    Check(folder.Read(fileName) == std::string());
    if (text.size() > cap) {
        Check(!measure && table.TooLarge() && table.RawRows().empty());
        Check(folder.TooLargeReads() == tooLargeBefore + 1);
        // Still nothing from the empty file of the next episode end.
        Check(!table.EvaluateTable(folder, kSwarm, ecosim::PathMode::Fast, cap) && table.TooLarge());
    } else {
        Check(!table.TooLarge() && folder.TooLargeReads() == tooLargeBefore);
        Check(SameResult(measure, unbounded));
        Check(table.RawRows() == ecosim::ParseEthogramRows(text));
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static ScratchFolder scratch;
    static ScratchFolder buffered(ecosim::RecordMode::Buffered);
    ecosim::DataFolder& folder = scratch.Folder();
    std::size_t cap = 0;
    if (size >= 2) {
        cap = (std::size_t{data[0]} | std::size_t{data[1]} << 8) % (size + 16);
        data += 2;
        size -= 2;
    }
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::string fileName = ecosim::EthogramFileName(kSwarm);
    folder.Truncate(fileName);
    folder.Append(fileName, text);

    ecosim::EthogramTable table;
    const std::optional<double> measure = table.EvaluateTable(folder, kSwarm);
    Check(folder.Read(fileName) == std::string());
    Check(table.RawRows() == ecosim::ParseEthogramRows(text));
    if (measure) {
        Check(*measure >= 0.0 && *measure <= 1.0);
        Check(table.Rows().size() == table.RawRows().size());
        Check(table.IntervalBounds().size() == ecosim::kConditionColumnCount);
    }

    // The file is empty now: the same rows are measured again, with the same result.
    Check(table.EvaluateTable(folder, kSwarm) == measure);

    // The reference form, step by step on rows of strings, agrees in every bit and leaves the
    // same working rows and interval bounds.
    folder.Append(fileName, text);
    ecosim::EthogramTable straightforward;
    const std::optional<double> reference =
        straightforward.EvaluateTable(folder, kSwarm, ecosim::PathMode::Reference);
    Check(reference.has_value() == measure.has_value());
    Check(!measure || std::memcmp(&*reference, &*measure, sizeof(double)) == 0);
    Check(straightforward.Rows() == table.Rows());
    Check(SameBits(straightforward.IntervalBounds(), table.IntervalBounds()));

    CheckBounded(folder, text, cap, measure);
    CheckBounded(buffered.Folder(), text, cap, measure);
    return 0;
}
