#pragma once

#include <stdlib.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "storage/DataFolder.h"
#include "common/NumberText.h"
#include "common/Random.h"
#include "learning/contract/ControlInterface.h"
#include "tests/common/GeneratorStates.h"

namespace ecosim::test {

// A fresh working directory under the system's temporary folder, holding a prepared data
// folder; removed with everything in it at the end of the test.
class TempDataFolder {
public:
    explicit TempDataFolder(RecordMode mode = RecordMode::Direct) {
        std::string pattern = (std::filesystem::temp_directory_path() / "ecosim-XXXXXX").string();
        root_ = mkdtemp(pattern.data());
        folder_ = DataFolder(root_, mode);
        folder_.Prepare();
    }
    ~TempDataFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(root_, ignored);
    }
    TempDataFolder(const TempDataFolder&) = delete;
    TempDataFolder& operator=(const TempDataFolder&) = delete;

    DataFolder& Folder() { return folder_; }
    const std::string& Root() const { return root_; }
    DataFolder* operator->() { return &folder_; }

    // Leaves the ethogram file of swarm n holding exactly text.
    void WriteEthogram(int n, const std::string& text) {
        folder_.Truncate(EthogramFileName(n));
        folder_.Append(EthogramFileName(n), text);
    }
    // The file's content, or nothing when it does not exist.
    std::optional<std::string> EthogramText(int n) {
        return folder_.Read(EthogramFileName(n));
    }

private:
    std::string root_;
    DataFolder folder_;
};

// One line as the ethogram writer prints it: seven fields, single blanks, CRLF.
inline std::string EthogramLine(const std::string& state, const std::string& condition,
                                const std::string& action, double probability, double value,
                                double reward, bool taken) {
    return state + " " + condition + " " + action + " " + FormatFixed6(probability) + " " +
           FormatFixed6(value) + " " + FormatFixed6(reward) + " " + (taken ? "1" : "0") + "\r\n";
}

// A table of `classes` rows (at most 64) that no two rows share after discretization: the
// six condition fields of row i are the bits of i, and a column of two values keeps them
// apart. The row `takenRow` is taken, none when -1. Its measure is 1 / classes with a taken
// row, 0 without.
inline std::string DistinctClassesTable(int classes, int takenRow) {
    std::string text;
    for (int i = 0; i < classes; ++i) {
        const auto bit = [i](int b) { return (i >> b) & 1; };
        text += EthogramLine(std::to_string(bit(0)), std::to_string(bit(1)),
                             std::to_string(bit(2)), bit(3), bit(4), bit(5), i == takenRow);
    }
    return text;
}

// The table controllers' action lists: seven actions in even states, eight in odd ones.
inline const std::vector<int> kOpenStateIds = {1, 2, 3, 4, 5, 6, 7};
inline const std::vector<int> kTowerStateIds = {1, 2, 3, 4, 8, 9, 12, 10};
inline const std::vector<int>& StateIdsOf(int state) {
    return state % 2 == 0 ? kOpenStateIds : kTowerStateIds;
}

// A controller as the agent builds it, reading the ethogram file of swarm ethogramNumber:
// every parameter 0.1 (lambda 0.9), `states` states alternating seven and eight actions,
// every initial value 0.
template <class Controller>
Controller MakeTableController(Random& random, DataFolder* folder, int ethogramNumber,
                               int states = 4) {
    std::vector<StateActions> lists;
    for (int s = 0; s < states; ++s) lists.push_back({StateIdsOf(s), {}});
    Controller c(AgentParameters{}, lists, ControllerContext{&random, folder});
    c.SetEthogramNumber(ethogramNumber);
    return c;
}

}  // namespace ecosim::test
