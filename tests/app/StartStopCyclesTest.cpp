// Many runs in one window: 200 Start / Stop cycles through all twelve algorithms, each with
// a few ticks, leave the window as it opened and, in the sanitizer build, leak nothing.
#include <QAbstractButton>

#include <iterator>

#include "tests/app/WindowTestSupport.h"

namespace ecosim::test {
namespace {

constexpr int kCycles = 200;

const char* const kRadioNames[] = {"RadioButtonEGreedy", "RadioButtonMCOFFP", "RadioButtonMCOP",
                                   "RadioButtonQ",       "RadioButtonSarsa",  "RadioButtonTS",
                                   "RadioButtonTQ",      "RadioButtonRCI",    "RadioButtonRCR",
                                   "RadioButtonMCRS",    "RadioButtonAC",     "RadioButtonACRS"};

class StartStopCycles : public WindowTest {};

TEST_F(StartStopCycles, TwoHundredLeaveTheWindowAsItWas) {
    for (int cycle = 0; cycle < kCycles; ++cycle) {
        SCOPED_TRACE("cycle " + std::to_string(cycle));
        StartWith(kRadioNames[cycle % std::size(kRadioNames)]);
        ASSERT_TRUE(form->IsRunning());
        ASSERT_EQ(ObjectCount(), 53u);
        // Enough main ticks for an episode end, and an environment tick.
        for (int tick = 0; tick < 21; ++tick) form->TimerMainTimer();
        form->TimerEnviroTimer();
        // A second Start without Stop now and then: the world doubles.
        if (cycle % 10 == 9) Find<QAbstractButton>("ButtonEcoStart")->click();
        Find<QAbstractButton>("ButtonEcoStop")->click();
        QApplication::processEvents();  // what Qt deletes later goes now
        ASSERT_FALSE(form->IsRunning());
        ASSERT_EQ(ObjectCount(), 0u);
    }
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(Edit("EditDRate")->text(), "1");
    EXPECT_TRUE(Edit("EditEpsilon")->isEnabled());
}

}  // namespace
}  // namespace ecosim::test
