#include "app/RunClock.h"

#include <algorithm>

#include <QTimer>

namespace ecosim {

RunClock::RunClock(Hooks hooks, QObject* parent)
    : QObject(parent),
      hooks_(std::move(hooks)),
      mainTimer_(new QTimer(this)),
      enviroTimer_(new QTimer(this)) {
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

void RunClock::Start(int ticksSinceEnvironment) {
    active_ = true;
    paused_ = false;
    ticksSinceEnvironment_ = ticksSinceEnvironment;
    environmentTicks_ = 0;
    onCount_ = true;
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
    Tick(/*counted=*/true);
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
    // the 25th main tick since the last one would. Its next event restores the interval.
    const int ticksLeft = std::max(0, kMainTicksPerEnvironmentTick - ticksSinceEnvironment_);
    enviroTimer_->start(ticksLeft * kMainInterval);
}

void RunClock::MainTimerEvent() {
    const int factor = InfoOf(speed_).factor;
    if (factor == 1) {
        Tick(/*counted=*/false);
        hooks_.endOfBatch();
        Show();
        return;
    }
    if (factor > 1) {
        Tick(/*counted=*/true);
    } else {
        // As many ticks as fit in one slice, so that the event loop keeps its turns.
        const auto until = std::chrono::steady_clock::now() + kSlice;
        do {
            Tick(/*counted=*/true);
        } while (IsRunning() && std::chrono::steady_clock::now() < until);
    }
    hooks_.endOfBatch();
    ShowIfDue();
}

void RunClock::EnviroTimerEvent() {
    if (InfoOf(speed_).factor == 1 && enviroTimer_->interval() != kEnviroInterval) {
        enviroTimer_->setInterval(kEnviroInterval);
    }
    if (ticksSinceEnvironment_ != kMainTicksPerEnvironmentTick) onCount_ = false;
    hooks_.environmentTick();
    ticksSinceEnvironment_ = 0;
    ++environmentTicks_;
}

void RunClock::Tick(bool counted) {
    if (ticksSinceEnvironment_ >= kMainTicksPerEnvironmentTick) onCount_ = false;
    hooks_.mainTick();
    ++ticksSinceEnvironment_;
    if (counted && ticksSinceEnvironment_ >= kMainTicksPerEnvironmentTick) EnviroTimerEvent();
    emit Ticked();
}

void RunClock::ShowIfDue() {
    if (std::chrono::steady_clock::now() - lastShown_ >= kShowEvery) Show();
}

void RunClock::Show() {
    lastShown_ = std::chrono::steady_clock::now();
    hooks_.show();
}

}  // namespace ecosim
