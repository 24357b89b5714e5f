/*
 * Fills the status bar from a snapshot of facts. The constructor makes one label per field, and
 * each Show rewrites all of them except the message, which has its own call and stays until it is
 * replaced or cleared. The weather and record texts are free functions that depend on nothing but
 * their argument.
 */
#include "app/StatusLine.h"

#include <cmath>

#include <QLabel>
#include <QStringList>

#include "common/ByteSize.h"

namespace ecosim {

QString WeatherText(const EnvironmentFlags& environment) {
    QStringList parts;
    if (environment.sunny) parts << "Sunny";
    if (environment.windy) parts << "Windy";
    if (environment.lightning) parts << "Lightning";
    if (environment.emf) parts << "EMF";
    // The flags are independent, so several can be joined: sunny and EMF give "Sunny, EMF".
    return parts.isEmpty() ? QString("Overcast") : parts.join(", ");
}

QString RecordsText(const RecordFacts& records) {
    if (!records.on) return "Records off";
    QString text = QString("Records %1 in %2 %3")
                       .arg(QString::fromStdString(ByteSizeText(records.bytes)))
                       .arg(records.files)
                       .arg(records.files == 1 ? "file" : "files");
    // The two additions below are independent and can both appear: with 84 files, two of them
    // apart and stale, the text ends "in 84 files, 2 old files not emptied".
    if (records.unwrittenBytes > 0) {
        text += QString(", %1 not written").arg(QString::fromStdString(ByteSizeText(records.unwrittenBytes)));
    }
    if (records.staleFiles > 0) {
        text += QString(", %1 old %2 not emptied")
                    .arg(records.staleFiles)
                    .arg(records.staleFiles == 1 ? "file" : "files");
    }
    return text;
}

// The order of the AddField calls is the order of the fields from left to right. The labels are
// children of the bar, which deletes them.
StatusLine::StatusLine(QWidget* parent) : QStatusBar(parent) {
    setObjectName("StatusBar");
    setSizeGripEnabled(false);
    run_ = AddField("StatusRun", "Whether the world runs");
    tick_ = AddField("StatusTick", "Main ticks since Start");
    episode_ = AddField("StatusEpisode", "Episode ends since Start");
    agents_ = AddField("StatusAgents", "Agents in the world");
    leaders_ = AddField("StatusLeaders", "Agents leading a swarm with followers: the learners");
    adversaries_ = AddField("StatusAdversaries", "Adversaries in the world");
    weather_ = AddField("StatusWeather", "The weather and the EMF signal");
    records_ = AddField("StatusRecords",
                        "What the run's records in Program_Data have come to, as the record "
                        "writer counts them: their size, the files made since Start, and the "
                        "bytes that could not be written (no folder, no permission, a full "
                        "disk)");
    rate_ = AddField("StatusRate", "Main ticks per second over the last second");
    // The only field with a stretch, so it takes the width the others leave.
    messageLabel_ = AddField("StatusMessage", "", /*stretch=*/1);
    messageLabel_->hide();
    // Default facts give every field a text before the first real ones arrive: "Stopped", tick 0
    // and no files.
    Show({});
}

void StatusLine::ShowMessage(const StatusMessage& message) {
    message_ = message;
    messageLabel_->setText(message.text);
    // The whole text where the bar cuts it.
    messageLabel_->setToolTip(message.text);
    messageLabel_->setStyleSheet(MessageStyle(message.kind));
    // An empty text hides the label, which is how ClearMessage works.
    messageLabel_->setVisible(!message.text.isEmpty());
}

QLabel* StatusLine::AddField(const char* name, const char* toolTip, int stretch) {
    auto* label = new QLabel(this);
    label->setObjectName(name);
    label->setToolTip(toolTip);
    // A field narrower than its text is cut rather than widening the window past its
    // screen, which would end its maximised state.
    label->setMinimumWidth(1);
    addWidget(label, stretch);
    return label;
}

void StatusLine::Show(const StatusFacts& facts) {
    // Active is tested first, so a run that was stopped while paused reads "Stopped".
    run_->setText(!facts.active ? "Stopped" : facts.paused ? "Paused" : "Running");
    tick_->setText("Tick " + QString::number(facts.tick));
    episode_->setText("Episode " + QString::number(facts.episode));
    agents_->setText("Agents " + QString::number(facts.census.agents));
    leaders_->setText("Leaders " + QString::number(facts.census.leaders));
    adversaries_->setText("Adversaries " + QString::number(facts.census.adversaries));
    weather_->setText(WeatherText(facts.environment));
    records_->setText(RecordsText(facts.records));
    // Records that are incomplete stand out.
    const bool lost = facts.records.unwrittenBytes > 0 || facts.records.staleFiles > 0;
    // The label keeps its last state in a property, so the style sheet is set only when that state
    // changes and not at every Show. Before the first change the property is unset and reads as
    // false, which matches the plain style.
    if (records_->property("lost").toBool() != lost) {
        records_->setProperty("lost", lost);
        records_->setStyleSheet(lost ? "color: #c00000; font-weight: bold;" : QString());
    }
    const bool ticking = facts.active && !facts.paused;
    // Rounded to the nearest whole number: 59.6 shows as "60 ticks/s". Without ticking there is no
    // rate, so a dash stands in its place.
    rate_->setText(ticking ? QString::number(std::lround(facts.ticksPerSecond)) + " ticks/s"
                           : QString("– ticks/s"));
}

}  // namespace ecosim
