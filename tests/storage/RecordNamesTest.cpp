// A swarm's record names are known by kind and number only when written exactly as the
// writers write them; any other name, however close, is somebody else's file.
#include "storage/RecordNames.h"

#include <gtest/gtest.h>

#include <string_view>

namespace ecosim {
namespace {

TEST(RecordNames, OnlyTheWritersOwnNamesAreKnownAsRecords) {
    const struct {
        std::string_view name;
        bool record;
        bool ethogram;
    } cases[] = {
        {"Ethogram_0.txt", true, true},
        {"Ethogram_24.txt", true, true},
        {"Ethogram_2147483647.txt", true, true},
        {"SwarmData_24.txt", true, false},
        {"RMS_7.txt", true, false},
        {"Ethogram_02.txt", false, false},  // not as written
        {"Ethogram_2147483648.txt", false, false},  // no swarm number
        {"Ethogram_-1.txt", false, false},
        {"Ethogram_.txt", false, false},
        {"Ethogram_1.txt.m", false, false},
        {"Ethogram_1.csv", false, false},
        {"ethogram_1.txt", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto code = RecordCode(c.name);
        EXPECT_EQ(code.has_value(), c.record);
        if (code) {
            EXPECT_EQ(std::string_view(RecordNameOf(*code)), c.name);
        }
        EXPECT_EQ(IsEthogramRecordName(c.name), c.ethogram);
    }
}

}  // namespace
}  // namespace ecosim
