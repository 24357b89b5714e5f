#pragma once

#include <QStatusBar>

#include "app/WorldQueries.h"
#include "common/Types.h"

class QLabel;

namespace ecosim {

// What the status bar tells about the run as it is now.
struct StatusFacts {
    bool active = false;  // between Start and Stop
    bool paused = false;
    long long tick = 0;     // main ticks since Start
    long long episode = 0;  // episode ends since Start
    Census census;
    EnvironmentFlags environment;
    double ticksPerSecond = 0.0;
};

// The status bar: tick, episode, agents, leaders, adversaries, weather and ticks per second.
class StatusLine final : public QStatusBar {
    Q_OBJECT

public:
    explicit StatusLine(QWidget* parent);

    void Show(const StatusFacts& facts);

private:
    QLabel* AddField(const char* name, const char* toolTip);

    QLabel* run_;
    QLabel* tick_;
    QLabel* episode_;
    QLabel* agents_;
    QLabel* leaders_;
    QLabel* adversaries_;
    QLabel* weather_;
    QLabel* rate_;
};

// "Sunny, windy", "Lightning, EMF", "Overcast" when none is set.
QString WeatherText(const EnvironmentFlags& environment);

}  // namespace ecosim
