#pragma once

#include <QStatusBar>

#include "app/StatusMessage.h"
#include "common/Types.h"
#include "world/Population.h"

class QLabel;

namespace ecosim {

// What the records of the run have come to, from the record writer's own counts.
struct RecordFacts {
    bool on = true;
    long long bytes = 0;  // in the record files
    long long files = 0;  // made since Start
    long long unwrittenBytes = 0;  // that could not be written
    // Old record files that Start could not empty, which the run does not write to.
    long long staleFiles = 0;
};

// What the status bar tells about the run as it is now.
struct StatusFacts {
    bool active = false;  // between Start and Stop
    bool paused = false;
    long long tick = 0;     // main ticks since Start
    long long episode = 0;  // episode ends since Start
    PopulationCount census;
    EnvironmentFlags environment;
    RecordFacts records;
    double ticksPerSecond = 0.0;
};

// The status bar: tick, episode, agents, leaders, adversaries, weather, records and ticks
// per second.
class StatusLine final : public QStatusBar {
    Q_OBJECT

public:
    explicit StatusLine(QWidget* parent);

    void Show(const StatusFacts& facts);
    // A message at the end of the bar, in the colour of its kind, until the next one or
    // until it is cleared.
    void ShowMessage(const StatusMessage& message);
    void ShowMessage(const QString& text, MessageKind kind) { ShowMessage({text, kind}); }
    void ClearMessage() { ShowMessage({}); }
    const StatusMessage& Message() const { return message_; }

private:
    QLabel* AddField(const char* name, const char* toolTip, int stretch = 0);

    QLabel* run_;
    QLabel* tick_;
    QLabel* episode_;
    QLabel* agents_;
    QLabel* leaders_;
    QLabel* adversaries_;
    QLabel* weather_;
    QLabel* records_;
    QLabel* rate_;
    QLabel* messageLabel_;
    StatusMessage message_;
};

// "Sunny, Windy", "Lightning, EMF", as the lamps name them; "Overcast" when none is set.
QString WeatherText(const EnvironmentFlags& environment);
// "Records 12.3 MB in 84 files", and what could not be written; "Records off".
QString RecordsText(const RecordFacts& records);

}  // namespace ecosim
