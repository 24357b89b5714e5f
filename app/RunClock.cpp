#include "app/RunClock.h"

#include <QTimer>

namespace ecosim {

RunClock::RunClock(Hooks hooks, QObject* parent)
    : QObject(parent),
      hooks_(std::move(hooks)),
      loop_(hooks_.loop),
      mainTimer_(new QTimer(this)),
      enviroTimer_(new QTimer(this)) {
    loop_.afterEnvironmentTick = [this](long long tick) {
        ++environmentTicks_;
        if (hooks_.loop.afterEnvironmentTick) hooks_.loop.afterEnvironmentTick(tick);
    };
    loop_.atTickEnd = [this](long long tick) {
        if (hooks_.loop.atTickEnd) hooks_.loop.atTickEnd(tick);
        emit Ticked();
    };
    mainTimer_->setObjectName("TimerMain");
    mainTimer_->setInterval(kMainInterval);
    enviroTimer_->setObjectName("TimerEnviro");
    enviroTimer_->setInterval(kEnviroInterval);
    // Coarse timers may drift by 5 %, which would let the two clocks part.
    mainTimer_->setTimerType(Qt::PreciseTimer);
    enviroTimer_->setTimerType(Qt::PreciseTimer);
    connect(mainTimer_, &QTimer::timeout, this, &RunClock::MainTimerEvent);
    connect(enviroTimer_, &QTimer::timeout, this, &RunClock::EnviroTimerEvent);
}

void RunClock::Start() {
    active_ = true;
    paused_ = false;
    environmentTicks_ = 0;
    lastShown_ = {};
    ApplyTimers();
    emit StateChanged();
}

void RunClock::Stop() {
    active_ = false;
    paused_ = false;
    ApplyTimers();
    emit StateChanged();
}

void RunClock::SetPaused(bool paused) {
    if (!active_ || paused == paused_) return;
    paused_ = paused;
    ApplyTimers();
    // What the last ticks of a fast run did is on the screen while it waits.
    if (paused_) Show();
    emit StateChanged();
}

void RunClock::Step() {
    if (!active_) return;
    SetPaused(true);
    TickOnCount();
    hooks_.endOfBatch();
    Show();
}

void RunClock::SetSpeed(RunSpeed speed) {
    if (speed == speed_) return;
    speed_ = speed;
    ApplyTimers();
    emit StateChanged();
}

void RunClock::ApplyTimers() {
    const int factor = InfoOf(speed_).factor;
    if (factor == 0) {
        enviroTimer_->setInterval(0);
    } else {
        enviroTimer_->setInterval(kEnviroInterval / factor);
    }
    if (!IsRunning()) {
        mainTimer_->stop();
        enviroTimer_->stop();
        return;
    }
    mainTimer_->start(factor == 0 ? 0 : kMainInterval / factor);
    if (factor != 1) {
        enviroTimer_->stop();
        return;
    }
    // The environment keeps its phase through a pause or a change of speed: it comes when
    // the tick loop would have it. Its next event restores the interval.
    enviroTimer_->start(MainTicksUntilEnvironment(hooks_.ecosystem()) * kMainInterval);
}

void RunClock::MainTimerEvent() {
    const int factor = InfoOf(speed_).factor;
    if (factor == 1) {
        TickAlone();
        hooks_.endOfBatch();
        Show();
        return;
    }
    if (factor > 1) {
        TickOnCount();
    } else {
        // As many ticks as fit in one slice, so that the event loop keeps its turns.
        const auto until = std::chrono::steady_clock::now() + kSlice;
        do {
            TickOnCount();
        } while (IsRunning() && std::chrono::steady_clock::now() < until);
    }
    hooks_.endOfBatch();
    ShowIfDue();
}

void RunClock::EnviroTimerEvent() {
    if (InfoOf(speed_).factor == 1 && enviroTimer_->interval() != kEnviroInterval) {
        enviroTimer_->setInterval(kEnviroInterval);
    }
    RunEnvironmentTick(hooks_.ecosystem(), loop_);
}

void RunClock::TickAlone() {
    Ecosystem& ecosystem = hooks_.ecosystem();
    ecosystem.MainTick();
    if (loop_.afterMainTick) loop_.afterMainTick(ecosystem.MainTicks());
    loop_.atTickEnd(ecosystem.MainTicks());
}

void RunClock::TickOnCount() { RunTicks(hooks_.ecosystem(), 1, loop_); }

void RunClock::ShowIfDue() {
    if (std::chrono::steady_clock::now() - lastShown_ >= kShowEvery) Show();
}

void RunClock::Show() {
    lastShown_ = std::chrono::steady_clock::now();
    hooks_.show();
}

}  // namespace ecosim
