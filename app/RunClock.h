#pragma once

#include <chrono>
#include <functional>

#include <QObject>

#include "app/RunSpeed.h"
#include "ecosystem/Ecosystem.h"
#include "ecosystem/TickLoop.h"

class QTimer;

namespace ecosim {

// The window's two clocks: the main tick and the environment tick, at a chosen speed,
// running or paused, or one main tick at a time.
//
// At 1x the two timers run on their own, every 200 ms and every 5000 ms, as the window
// always did. At every other speed, and for Step, the ticks go through the shared tick
// loop (ecosystem/TickLoop.h), whose environment tick follows every 25th main tick since
// the last one, as in the headless runner; the main timer then ticks every 200/k ms (the
// environment timer's interval is kept at 5000/k for the record, but the loop decides),
// and at the fastest speed it runs batches of main ticks of up to kSlice each, letting the
// event loop run between them.
//
// Above 1x the scene is shown at most every kShowEvery, not after every tick; at 1x
// after every tick.
class RunClock final : public QObject {
    Q_OBJECT

public:
    static constexpr int kMainInterval = 200;  // ms at 1x
    static constexpr int kEnviroInterval = kMainInterval * Ecosystem::kMainTicksPerEnvironmentTick;
    static constexpr std::chrono::milliseconds kSlice{15};
    static constexpr std::chrono::milliseconds kShowEvery{33};

    struct Hooks {
        // The world the clock drives, asked at every tick: opening a saved world replaces it.
        std::function<Ecosystem&()> ecosystem;
        // Around the ticks, as the tick loop calls them; Ticked follows each tick's end.
        TickLoopHooks loop;
        std::function<void()> endOfBatch;  // after the ticks of one event: records out
        std::function<void()> show;        // the scene and what reads the world
    };

    RunClock(Hooks hooks, QObject* parent);

    // A new run, at the chosen speed. The environment keeps the world's own count of main
    // ticks since its last tick, so a world saved between two of them goes on in phase.
    void Start();
    // The run ends; both clocks stop.
    void Stop();
    void SetPaused(bool paused);
    // Exactly one main tick, and the environment tick when it is the 25th since the last;
    // a running clock is paused first.
    void Step();
    void SetSpeed(RunSpeed speed);

    bool IsActive() const { return active_; }  // between Start and Stop
    bool IsPaused() const { return paused_; }
    bool IsRunning() const { return active_ && !paused_; }
    RunSpeed Speed() const { return speed_; }
    // Environment ticks since Start, whichever clock made them.
    long long EnvironmentTicks() const { return environmentTicks_; }

    // The two timers' events, as they come at the current speed.
    void MainTimerEvent();
    void EnviroTimerEvent();

    QTimer* MainTimer() const { return mainTimer_; }
    QTimer* EnviroTimer() const { return enviroTimer_; }

signals:
    // After every main tick, and after the environment tick that follows it when the
    // count decides: the moment for whatever samples the world tick by tick.
    void Ticked();
    // Started, stopped, paused, resumed or a new speed.
    void StateChanged();

private:
    // A main tick with the environment on its own timer (1x), and one through the tick
    // loop, which has the environment tick follow when it is due.
    void TickAlone();
    void TickOnCount();
    void ShowIfDue();
    void Show();
    void ApplyTimers();

    Hooks hooks_;
    TickLoopHooks loop_;  // the given ones, with the clock's own counts and signal
    QTimer* mainTimer_;
    QTimer* enviroTimer_;
    RunSpeed speed_ = RunSpeed::x1;
    bool active_ = false;
    bool paused_ = false;
    long long environmentTicks_ = 0;
    std::chrono::steady_clock::time_point lastShown_;
};

}  // namespace ecosim
