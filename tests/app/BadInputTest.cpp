// What a user may type into the five parameter edits, at Start and at a placement, and a
// data folder that cannot take records: a clear message and nothing changed, or a run that
// goes on without its records.
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include <QAbstractButton>
#include <QLabel>

#include "common/ByteSize.h"
#include "tests/app/WindowTestSupport.h"

namespace ecosim::test {
namespace {

namespace fs = std::filesystem;

const char* const kEdits[] = {"EditEpsilon", "EditAlpha", "EditDRate", "EditLambda", "EditBeta"};
// Each edit's field as a refusal names it.
const char* const kCaptions[] = {"Epsilon", "Alpha", "Discount Rate", "Lambda", "Beta"};

// Texts refused with the conversion message, and texts that are numbers.
const char* const kRefused[] = {"",     "   ",   "abc", "0.1.2", "nan",  "inf",
                                "-inf", "1e999", "0,1", " 0.1",  "0.1 ", "1e"};
// Underflow is taken and overflow is not: 1e-999 is too small for a double and becomes 0, while
// 1e999 stands in the refused list.
const struct {
    const char* text;
    double value;
} kAccepted[] = {{"-0", -0.0}, {"+0.5", 0.5}, {"1e-999", 0.0}, {"2.5E-1", 0.25}, {".5", 0.5}};

// A name that matches none of the first four falls through to beta, so another edit in kEdits
// would need its own line here.
double ParameterOf(const AgentParameters& p, const std::string& edit) {
    if (edit == "EditEpsilon") return p.epsilon;
    if (edit == "EditAlpha") return p.alpha;
    if (edit == "EditDRate") return p.discountRate;
    if (edit == "EditLambda") return p.lambda;
    return p.beta;
}

class BadInput : public WindowTest {
  protected:
    std::vector<QString> Texts() {
        std::vector<QString> texts;
        for (const char* name : kEdits) texts.push_back(Edit(name)->text());
        return texts;
    }
    void Stop() { Find<QAbstractButton>("ButtonEcoStop")->click(); }
};

TEST_F(BadInput, EveryEditRefusesATextThatIsNoNumberAndStartChangesNothing) {
    for (int e = 0; e < 5; ++e) {
        const char* edit = kEdits[e];
        for (const char* text : kRefused) {
            SCOPED_TRACE(std::string(edit) + " '" + text + "'");
            messages.clear();
            Edit(edit)->setText(text);
            const std::vector<QString> before = Texts();
            StartWith("RadioButtonQ");

            ASSERT_EQ(messages.size(), 1u);
            EXPECT_EQ(messages[0].text,
                      "'" + std::string(text) + "' is not a valid floating point value");
            EXPECT_TRUE(messages[0].isError);
            // Below the conversion's message, and in the status bar: the field, and what it
            // takes.
            EXPECT_EQ(messages[0].detail.rfind(kCaptions[e], 0), 0u) << messages[0].detail;
            EXPECT_NE(messages[0].detail.find("e.g. "), std::string::npos) << messages[0].detail;
            EXPECT_EQ(Find<QLabel>("StatusMessage")->text().toStdString(), messages[0].detail);
            EXPECT_FALSE(form->IsRunning());
            EXPECT_EQ(ObjectCount(), 0u);
            EXPECT_FALSE(DataFolderExists());
            EXPECT_EQ(Texts(), before);
            EXPECT_TRUE(Edit(edit)->isEnabled());
            Edit(edit)->setText("0.1");
        }
    }
}

// "-0" is negative zero, a number like any other.
TEST_F(BadInput, SignedAndExponentTextsAreNumbers) {
    for (const char* edit : kEdits) {
        for (const auto& accepted : kAccepted) {
            SCOPED_TRACE(std::string(edit) + " '" + accepted.text + "'");
            Edit(edit)->setText(accepted.text);
            StartWith("RadioButtonSarsa");
            EXPECT_TRUE(messages.empty());
            ASSERT_TRUE(form->IsRunning());
            const double value = ParameterOf(Eco().Parameters(), edit);
            EXPECT_EQ(value, accepted.value);
            EXPECT_EQ(std::signbit(value), std::signbit(accepted.value));
            form->TimerMainTimer();
            Stop();
            Edit(edit)->setText("0.1");
        }
    }
}

TEST_F(BadInput, APlacementWithATextThatIsNoNumberAddsNothing) {
    StartWith("RadioButtonEGreedy");
    form->TimerMainTimer();
    Stop();
    Find<QAbstractButton>("SpeedButtonAddAgent")->click();
    for (const char* text : kRefused) {
        SCOPED_TRACE(std::string("'") + text + "'");
        messages.clear();
        Edit("EditBeta")->setText(text);
        const std::string before = WorldTrace(Eco());
        form->ImageMainMouseDown(200, 200);
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0].text,
                  "'" + std::string(text) + "' is not a valid floating point value");
        EXPECT_EQ(messages[0].detail.rfind("Beta", 0), 0u) << messages[0].detail;
        EXPECT_EQ(WorldTrace(Eco()), before);
    }
}

// The records are skipped, as a file that cannot be written always is, and the run goes
// on; the status bar tells what could not be written, without a box to press.
TEST_F(BadInput, AFolderThatCannotTakeRecordsLeavesTheRunGoing) {
    const struct {
        const char* name;
        bool needsNonRoot;
    } cases[] = {{"a regular file named Program_Data", false}, {"a read-only Program_Data", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.needsNonRoot && geteuid() == 0) continue;  // root writes read-only folders
        const fs::path folder = fs::path(Root()) / "Program_Data";
        fs::remove_all(folder);
        if (c.needsNonRoot) {
            fs::create_directory(folder);
            fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec);
        } else {
            std::ofstream(folder) << "mine";
        }
        messages.clear();
        StartWith("RadioButtonRCR");
        for (int tick = 0; tick < 60; ++tick) form->TimerMainTimer();
        form->TimerEnviroTimer();
        EXPECT_TRUE(messages.empty());
        EXPECT_TRUE(form->IsRunning());
        EXPECT_EQ(Eco().MainTicks(), 60);
        const long long lost = Eco().GetWorld().Folder().UnwrittenBytes();
        EXPECT_GT(lost, 0);
        const QString records = Find<QLabel>("StatusRecords")->text();
        EXPECT_EQ(records, QString("Records 0 B in 0 files, %1 not written")
                               .arg(QString::fromStdString(ByteSizeText(lost))));
        if (c.needsNonRoot) {
            EXPECT_TRUE(fs::is_empty(folder));
            fs::permissions(folder, fs::perms::owner_all);
        } else {
            std::ifstream in(folder);
            EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "mine");
        }
        Stop();
    }
}

}  // namespace
}  // namespace ecosim::test
