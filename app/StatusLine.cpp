#include "app/StatusLine.h"

#include <cmath>

#include <QLabel>
#include <QStringList>

namespace ecosim {

QString WeatherText(const EnvironmentFlags& environment) {
    QStringList parts;
    if (environment.sunny) parts << "sunny";
    if (environment.windy) parts << "windy";
    if (environment.lightning) parts << "lightning";
    if (environment.emf) parts << "EMF";
    if (parts.isEmpty()) return "Overcast";
    QString text = parts.join(", ");
    text[0] = text[0].toUpper();
    return text;
}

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
    rate_ = AddField("StatusRate", "Main ticks per second over the last second");
    Show({});
}

QLabel* StatusLine::AddField(const char* name, const char* toolTip) {
    auto* label = new QLabel(this);
    label->setObjectName(name);
    label->setToolTip(toolTip);
    addWidget(label);
    return label;
}

void StatusLine::Show(const StatusFacts& facts) {
    run_->setText(!facts.active ? "Stopped" : facts.paused ? "Paused" : "Running");
    tick_->setText("Tick " + QString::number(facts.tick));
    episode_->setText("Episode " + QString::number(facts.episode));
    agents_->setText("Agents " + QString::number(facts.census.agents));
    leaders_->setText("Leaders " + QString::number(facts.census.leaders));
    adversaries_->setText("Adversaries " + QString::number(facts.census.adversaries));
    weather_->setText(WeatherText(facts.environment));
    const bool ticking = facts.active && !facts.paused;
    rate_->setText(ticking ? QString::number(std::lround(facts.ticksPerSecond)) + " ticks/s"
                           : QString("– ticks/s"));
}

}  // namespace ecosim
