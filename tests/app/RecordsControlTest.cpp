// The records under the user's control: their size in the status bar, a warning once per
// run when they pass the size the user set, and sizes as users write them.
#include <QApplication>
#include <QLabel>

#include "common/ByteSize.h"
#include "tests/app/WindowTestSupport.h"

namespace ecosim::test {
namespace {

using RecordsControl = WindowTest;

TEST_F(RecordsControl, ALargeRunIsWarnedOfOncePerRunAndNeverWithoutALimit) {
    auto steps = [&](int n) {
        for (int i = 0; i < n; ++i) Find<QAbstractButton>("ButtonStep")->click();
        QApplication::processEvents();  // the warning comes from the event loop
    };
    auto startPaused = [&] {
        // The same seed for each run keeps the amount written comparable, so 400 steps that pass
        // the limit once will do so again.
        Edit("EditSeed")->setText("6");
        StartWith("RadioButtonQ");
        // With the timers stopped, ticks come just from the Step clicks, even though steps() lets
        // the event loop run.
        Find<QAbstractButton>("ButtonPause")->click();
    };
    form->SetRecordsWarningBytes(20'000);
    startPaused();
    steps(5);
    EXPECT_TRUE(messages.empty()) << "nothing much written yet";
    steps(400);
    // Makes sure the limit really was passed; without this a missing warning could mean too few
    // records.
    ASSERT_GT(Eco().GetWorld().Folder().BytesKept(), 20'000);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_FALSE(messages[0].isError);
    EXPECT_NE(messages[0].text.find("have passed 20 kB"), std::string::npos) << messages[0].text;
    EXPECT_EQ(Find<QLabel>("StatusMessage")->text(), "Records passed 20 kB");
    steps(100);
    EXPECT_EQ(messages.size(), 1u) << "once per run";

    Find<QAbstractButton>("ButtonEcoStop")->click();
    startPaused();
    EXPECT_TRUE(Find<QLabel>("StatusMessage")->isHidden()) << "a new run, no warning yet";
    steps(400);
    // The list is not cleared between runs, so 2 is one warning from each of the two runs.
    EXPECT_EQ(messages.size(), 2u) << "and once in the next run";

    Find<QAbstractButton>("ButtonEcoStop")->click();
    // A limit of 0 turns the warning off, so the third run leaves the count at 2.
    form->SetRecordsWarningBytes(0);
    startPaused();
    steps(400);
    EXPECT_EQ(messages.size(), 2u) << "0: never";
}

TEST(ByteSize, ReadsWhatUsersWriteAndShowsThreeDigits) {
    // Units are decimal, in either case, with an optional space and B: "1.5g" is 1'500'000'000. A
    // number is required, a sign is refused, and so is "2000T", although 2 * 10^15 would fit a
    // long long.
    const struct {
        const char* text;
        std::optional<long long> bytes;
    } read[] = {{"0", 0},           {"812", 812},     {"1G", 1'000'000'000},
                {"1 GB", 1'000'000'000}, {"1.5g", 1'500'000'000}, {"500M", 500'000'000},
                {"500 mb", 500'000'000}, {"64k", 64'000}, {"2T", 2'000'000'000'000},
                {"", std::nullopt}, {"G", std::nullopt}, {"-1G", std::nullopt},
                {"1X", std::nullopt}, {"lots", std::nullopt}, {"2000T", std::nullopt}};
    for (const auto& c : read) EXPECT_EQ(ParseByteSize(c.text), c.bytes) << c.text;

    // The decimal place goes when it is zero or when three digits stand before the point.
    // 99'960'000 is 99.96 MB, which rounds to 100.0 and so shows as "100 MB", while 4'149 gives
    // "4.1 kB".
    const struct {
        long long bytes;
        const char* text;
    } shown[] = {{0, "0 B"},          {999, "999 B"},           {1000, "1 kB"},
                 {4'149, "4.1 kB"},   {12'345'678, "12.3 MB"},  {99'960'000, "100 MB"},
                 {512'400'000, "512 MB"}, {1'000'000'000, "1 GB"}, {8'600'000'000, "8.6 GB"}};
    for (const auto& c : shown) EXPECT_EQ(ByteSizeText(c.bytes), c.text) << c.bytes;
}

}  // namespace
}  // namespace ecosim::test
