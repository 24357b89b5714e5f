// How the program starts and ends around the window: Start once the window has its final
// size, and an ending signal turned into an event between two main ticks.
#include <csignal>

#include <QElapsedTimer>
#include <QScreen>

#include "app/ExitSignals.h"
#include "app/WindowPlacement.h"
#include "tests/app/WindowTestSupport.h"

namespace ecosim::testing {
namespace {

// Checks two things that must happen later, from the event loop, and not inside the call that asks
// for them: the callback once the window is maximised, and the handling of a signal. Both tests
// first assert that nothing has happened yet, then process events until it does or a time limit
// runs out.
TEST(ShowMaximisedThen, CallsBackOnceTheWindowFillsItsScreenAndOnlyOnce) {
    TestApplication();
    TFormRL form(std::filesystem::temp_directory_path().string());
    int calls = 0;
    bool filled = false;
    ShowMaximisedThen(form, [&] {
        ++calls;
        const QRect area = form.screen()->availableGeometry();
        // Two pixels of slack in each direction still count as filling the screen.
        filled = form.frameGeometry().width() >= area.width() - 2 &&
                 form.frameGeometry().height() >= area.height() - 2;
    });
    EXPECT_EQ(calls, 0) << "not before the window has its size";
    QElapsedTimer waited;
    waited.start();
    // The longest wait is the sum of the three phases; the loop allows 500 ms more.
    const auto bound = kWaitForWindowManager + kWaitForOwnSizing + kSizeSettles;
    while (calls == 0 && waited.elapsed() < bound.count() + 500) QApplication::processEvents();
    ASSERT_EQ(calls, 1) << "never waits longer than its bound";
    // Events run on for three settling times, so that a second callback would show up.
    waited.restart();
    while (waited.elapsed() < 3 * kSizeSettles.count()) QApplication::processEvents();
    EXPECT_EQ(calls, 1) << "only once";
    EXPECT_TRUE(filled);
}

TEST(ExitSignals, ASignalIsHandledFromTheEventLoopNotInsideWhatRuns) {
    TestApplication();
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(signal);
        int received = 0;
        // Made anew for each signal and kept until the end of the round, as the callback arrives
        // during the wait below. Without a handler in place, raise would end the test program.
        const ExitSignals endings([&](int s) { received = s; });
        std::raise(signal);
        EXPECT_EQ(received, 0) << "nothing happens inside the handler";
        QElapsedTimer waited;
        waited.start();
        while (received == 0 && waited.elapsed() < 2000) QApplication::processEvents();
        EXPECT_EQ(received, signal);
    }
}

}  // namespace
}  // namespace ecosim::testing
