// Pause, Step and the speeds through the window's own controls: the clocks stop and go,
// a step is one main tick, and the environment keeps to one tick in 25 at every speed.
#include <QAction>
#include <QComboBox>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLabel>
#include <QTimer>

#include "app/RunClock.h"
#include "tests/app/WindowTestSupport.h"

namespace ecosim::test {
namespace {

// Checks the run clock from the window's side, by pressing its controls and comparing tick counts,
// timer states and labels. Ticks are made in two ways: by running the event loop, where real time
// matters, and by Step or direct calls to the timer handlers, where the exact count matters. The
// main thread of the tests is the ratio of 25 main ticks to one environment tick, which has to
// survive steps, pauses and changes of speed. A run must be started before Pause or Step can do
// anything.
class RunControl : public WindowTest {
protected:
    RunClock& Clock() { return form->Clock(); }
    QTimer* MainTimer() { return Find<QTimer>("TimerMain"); }
    QTimer* EnviroTimer() { return Find<QTimer>("TimerEnviro"); }
    void Press(const char* button) { Find<QAbstractButton>(button)->click(); }
    void ChooseSpeed(RunSpeed speed) {
        auto* choice = Find<QComboBox>("ComboSpeed");
        // The index in the box is the RunSpeed value itself, so the two orders must agree.
        choice->setCurrentIndex(static_cast<int>(speed));
        // Qt emits activated for a user's choice and not for setCurrentIndex, so the signal is
        // sent by hand.
        emit choice->activated(static_cast<int>(speed));
    }
    // Lets the real timers run for a moment.
    static void RunEventLoopFor(int ms) {
        QElapsedTimer elapsed;
        elapsed.start();
        while (elapsed.elapsed() < ms) QApplication::processEvents(QEventLoop::AllEvents, 5);
    }
};

TEST_F(RunControl, PauseStopsTheClockAndStepAdvancesExactlyOneTick) {
    ChooseSpeed(RunSpeed::Fastest);
    StartWith("RadioButtonQ");
    RunEventLoopFor(30);
    ASSERT_GT(Eco().MainTicks(), 0) << "the fastest speed ticks on its own";

    Press("ButtonPause");
    EXPECT_TRUE(Clock().IsPaused());
    EXPECT_FALSE(MainTimer()->isActive());
    EXPECT_FALSE(EnviroTimer()->isActive());
    EXPECT_EQ(Find<QAbstractButton>("ButtonPause")->text(), "Resume");
    EXPECT_EQ(Find<QLabel>("StatusRun")->text(), "Paused");
    // Taken after the pause, because the number of ticks made in the 30 ms before it varies from
    // machine to machine.
    const long long paused = Eco().MainTicks();
    RunEventLoopFor(30);
    EXPECT_EQ(Eco().MainTicks(), paused);

    Press("ButtonStep");
    EXPECT_EQ(Eco().MainTicks(), paused + 1);
    EXPECT_EQ(Find<QLabel>("StatusTick")->text(), QString("Tick %1").arg(paused + 1));
    RunEventLoopFor(30);
    EXPECT_EQ(Eco().MainTicks(), paused + 1) << "a step leaves the clock paused";

    // The same button resumes, and the run goes on from the stepped count.
    Press("ButtonPause");
    EXPECT_FALSE(Clock().IsPaused());
    RunEventLoopFor(30);
    EXPECT_GT(Eco().MainTicks(), paused + 1);
}

// Counts the scenes an image is asked to show.
class PaintCounter final : public QObject {
public:
    int paints = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint) ++paints;
        // The base filter returns false, so the paint still reaches the image and is counted
        // without being swallowed.
        return QObject::eventFilter(watched, event);
    }
};

TEST_F(RunControl, TheFastestSpeedLeavesTheEventLoopItsTurnsAndRepaintsAtMost30TimesASecond) {
    PaintCounter counter;
    // Qt drops the filter when the counter is destroyed at the end of the test, before the form
    // goes.
    Find("ImageMain")->installEventFilter(&counter);
    ChooseSpeed(RunSpeed::Fastest);
    StartWith("RadioButtonEGreedy");
    bool otherEventRan = false;
    // Fires at 20 ms, well within the 300 ms below, unless zero-interval ticks starve the other
    // events. The flag is captured by reference, so the timer has to fire inside this test.
    QTimer::singleShot(20, form.get(), [&] { otherEventRan = true; });
    QElapsedTimer elapsed;
    elapsed.start();
    RunEventLoopFor(300);
    // The time really taken is used, since the last round of events can run past 300 ms.
    const double seconds = elapsed.elapsed() / 1000.0;
    Press("ButtonPause");

    EXPECT_TRUE(otherEventRan);
    EXPECT_GT(Eco().MainTicks(), 100);
    EXPECT_GE(counter.paints, 2) << "the scene is shown while it runs";
    // At 0.3 seconds this allows 9 paints for the rate and 3 extra, 12 in all.
    EXPECT_LE(counter.paints, 30 * seconds + 3);
}

TEST_F(RunControl, StepOnARunningWorldPausesItFirst) {
    StartWith("RadioButtonEGreedy");
    ASSERT_TRUE(MainTimer()->isActive());
    Press("ButtonStep");
    // Just the step's own tick: the clock is paused before the timer can add another.
    EXPECT_EQ(Eco().MainTicks(), 1);
    EXPECT_TRUE(Clock().IsPaused());
    EXPECT_FALSE(MainTimer()->isActive());
}

TEST_F(RunControl, PauseAndStepNeedARunAndStopEndsThePause) {
    EXPECT_FALSE(Find("ButtonPause")->isEnabled());
    EXPECT_FALSE(Find("ButtonStep")->isEnabled());
    StartWith("RadioButtonEGreedy");
    Press("ButtonPause");
    Press("ButtonEcoStop");
    EXPECT_FALSE(Clock().IsPaused());
    EXPECT_FALSE(Find("ButtonStep")->isEnabled());
    // Qt ignores click() on a disabled button, so the stopped world stays empty.
    Press("ButtonStep");
    EXPECT_EQ(ObjectCount(), 0u);
    // A new Start runs at once, whatever the last run was doing.
    StartWith("RadioButtonEGreedy");
    EXPECT_TRUE(MainTimer()->isActive());
    EXPECT_EQ(Find<QAbstractButton>("ButtonPause")->text(), "Pause");
}

TEST_F(RunControl, StepsRunTheEnvironmentAfterEvery25thMainTick) {
    StartWith("RadioButtonSarsa");
    Press("ButtonPause");
    for (int tick = 1; tick <= 75; ++tick) {
        Press("ButtonStep");
        // Integer division gives the expected count: 0 up to tick 24, 1 from tick 25, 2 from 50
        // and 3 at 75.
        ASSERT_EQ(Clock().EnvironmentTicks(), tick / 25) << "after main tick " << tick;
    }
}

TEST_F(RunControl, EverySpeedKeepsTheTimersAtOneToTwentyFive) {
    const struct {
        RunSpeed speed;
        int mainInterval;  // ms
    } cases[] = {{RunSpeed::x1, 200}, {RunSpeed::x2, 100}, {RunSpeed::x5, 40},
                 {RunSpeed::x10, 20}, {RunSpeed::Fastest, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(InfoOf(c.speed).label));
        ChooseSpeed(c.speed);
        StartWith("RadioButtonTQ");
        EXPECT_EQ(MainTimer()->interval(), c.mainInterval);
        // At 1x this is 25 * 200 = 5000 ms; at the fastest speed both intervals are 0.
        EXPECT_EQ(EnviroTimer()->interval(), 25 * c.mainInterval);
        // At 1x the environment timer runs on its own; faster, the main ticks count it out.
        EXPECT_EQ(EnviroTimer()->isActive(), c.speed == RunSpeed::x1);
        if (c.speed != RunSpeed::x1) {
            while (Eco().MainTicks() < 120) form->TimerMainTimer();
            // The loop stops at 120 main ticks, so 120 / 25 gives 4 environment ticks.
            EXPECT_EQ(Clock().EnvironmentTicks(), Eco().MainTicks() / 25);
        }
        Press("ButtonEcoStop");
    }
    ChooseSpeed(RunSpeed::x1);
}

TEST_F(RunControl, AChangeOfSpeedKeepsTheEnvironmentsPhase) {
    StartWith("RadioButtonEGreedy");
    for (int i = 0; i < 10; ++i) form->TimerMainTimer();  // 1x: the timer owns the environment
    // The handler was called directly and almost no time has passed, so the environment timer has
    // not fired. The 10 main ticks still count towards its phase.
    EXPECT_EQ(Clock().EnvironmentTicks(), 0);

    ChooseSpeed(RunSpeed::x5);
    // With the 10 ticks made at 1x this comes to 24, one short of the environment's turn.
    for (int i = 0; i < 14; ++i) form->TimerMainTimer();
    EXPECT_EQ(Clock().EnvironmentTicks(), 0) << "24 main ticks";
    form->TimerMainTimer();
    EXPECT_EQ(Clock().EnvironmentTicks(), 1) << "the 25th";

    // Back at 1x after 5 more: the environment timer comes when the 25th would, 20 ticks on.
    for (int i = 0; i < 5; ++i) form->TimerMainTimer();
    ChooseSpeed(RunSpeed::x1);
    ASSERT_TRUE(EnviroTimer()->isActive());
    // 30 main ticks are 5 past the last environment tick, leaving 20 of 200 ms, or 4000 ms. The 50
    // ms allow for time spent since the timer was set.
    EXPECT_NEAR(EnviroTimer()->remainingTime(), 20 * 200, 50);
    // The shortened wait serves once; this tick must put the regular interval back.
    form->TimerEnviroTimer();
    EXPECT_EQ(EnviroTimer()->interval(), 5000) << "then every 5000 ms again";
}

TEST_F(RunControl, ThePauseKeepsTheEnvironmentsPhaseAt1x) {
    StartWith("RadioButtonEGreedy");
    for (int i = 0; i < 15; ++i) form->TimerMainTimer();
    Press("ButtonPause");
    Press("ButtonPause");
    // 15 of 25 ticks are done, so 10 remain, 2000 ms. The wait comes from the tick count: hardly
    // any real time passed, and a plain restart would give 5000 ms.
    EXPECT_NEAR(EnviroTimer()->remainingTime(), 10 * 200, 50);
}

TEST_F(RunControl, KeyboardShortcuts) {
    StartWith("RadioButtonEGreedy");
    form->activateWindow();
    QApplication::processEvents();
    auto key = [&](int k, const QString& text) {
        QKeyEvent press(QEvent::KeyPress, k, Qt::NoModifier, text);
        // Sent to the form itself, so the test does not depend on which child has the focus.
        QApplication::sendEvent(form.get(), &press);
    };
    key(Qt::Key_Space, " ");
    EXPECT_TRUE(Clock().IsPaused()) << "Space pauses";
    key(Qt::Key_Right, "");
    EXPECT_EQ(Eco().MainTicks(), 1) << "Right steps";
    const struct {
        int key;
        const char* text;
        RunSpeed speed;
    } speeds[] = {{Qt::Key_5, "5", RunSpeed::Fastest}, {Qt::Key_3, "3", RunSpeed::x5},
                  {Qt::Key_4, "4", RunSpeed::x10},     {Qt::Key_2, "2", RunSpeed::x2},
                  {Qt::Key_1, "1", RunSpeed::x1}};
    // The order makes each key change the speed, starting away from 1x and returning to it at the
    // end.
    for (const auto& s : speeds) {
        key(s.key, s.text);
        EXPECT_EQ(Clock().Speed(), s.speed) << s.text;
        EXPECT_EQ(Find<QComboBox>("ComboSpeed")->currentIndex(), static_cast<int>(s.speed));
    }
    // Space toggles, so this also shows that the speed keys left the pause in place; had one
    // resumed the run, Space would pause it here.
    key(Qt::Key_Space, " ");
    EXPECT_FALSE(Clock().IsPaused()) << "Space resumes";
}

}  // namespace
}  // namespace ecosim::test
