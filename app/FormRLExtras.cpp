// The window's extras around the tool strip and the image: the charts and the inspector
// in docks, the status bar, and what feeds them. They read the world, through queries
// after each tick and whenever the scene is shown, and never change it.

#include <QCheckBox>
#include <QTimer>

#include "app/ChartsDock.h"
#include "app/FormRL.h"
#include "app/ImageArea.h"
#include "app/ImageView.h"
#include "app/InspectorDock.h"
#include "app/RunClock.h"
#include "app/RunControlGroup.h"
#include "app/StatusLine.h"
#include "app/WorldQueries.h"
#include "common/ByteSize.h"
#include "world/Agent.h"
#include "world/Population.h"

namespace ecosim {
namespace {

// Wide enough for the charts' axis labels and the inspector's table.
constexpr int kDockWidth = 360;

}  // namespace

void TFormRL::BuildExtras() {
    statusLine_ = new StatusLine(this);
    setStatusBar(statusLine_);

    charts_ = new ChartsDock(this);
    inspector_ = new InspectorDock(this);
    addDockWidget(Qt::RightDockWidgetArea, charts_);
    addDockWidget(Qt::RightDockWidgetArea, inspector_);
    resizeDocks({charts_, inspector_}, {kDockWidth, kDockWidth}, Qt::Horizontal);

    ConnectEcosystem();
    // The charts' feed of the population after every main tick.
    connect(clock_, &RunClock::Ticked, this, [this] {
        const PopulationCount census = CountPopulation(GetEcosystem().GetWorld());
        charts_->EndTick(GetEcosystem().MainTicks());
        charts_->AddPopulation(GetEcosystem().MainTicks(), census.agents, census.adversaries);
        if (tickLimit_ > 0 && GetEcosystem().MainTicks() >= tickLimit_ && clock_->IsRunning()) {
            // No tick after this one: the program ends as if the window were closed.
            clock_->SetPaused(true);
            QTimer::singleShot(0, this, &QWidget::close);
        }
    });
    connect(clock_, &RunClock::StateChanged, this, [this] {
        if (shown_.openedNotice && clock_->IsRunning()) {
            shown_.openedNotice = false;
            statusLine_->ClearMessage();
        }
        ShowWorld(/*scene=*/false);
    });
    // The runner's command names the check boxes as they stand at its end.
    for (QCheckBox* box : {checkBoxGAgents_, checkBoxKAgents_, checkBoxGAdv_}) {
        connect(box, &QCheckBox::toggled, this, [this] {
            if (clock_->IsActive()) session_.PopulationChanged();
        });
    }
    BuildMenus();
}

void TFormRL::ConnectEcosystem() {
    // Records and table rows reach the disk after every batch of ticks, which at 1x is
    // every tick.
    GetEcosystem().SetFlushRecordsEveryTick(false);
    GetEcosystem().GetWorld().SetThreads(threads_);
    // The charts' feed of each leader's record as it is written (during the main tick that
    // ends the episode).
    GetEcosystem().ObserveLeaderRecords([this](const LeaderRecord& record) {
        charts_->AddReward(GetEcosystem().MainTicks() + 1, record.meanReward);
    });
}

// The numbers are weights, not pixels: Qt scales them to the height there is, so 500 pixels are
// shared as about 300 and 200, as far as the docks' minimum sizes allow.
void TFormRL::ShareDockHeight() { resizeDocks({charts_, inspector_}, {3, 2}, Qt::Vertical); }

// Drops what belongs to the run before: its agent ids, its tick rate and its curves mean nothing
// in the new world.
void TFormRL::StartExtras() {
    selectedAgent_.reset();
    tickRate_.Clear();
    charts_->Clear();
}

void TFormRL::ShowWorld(bool scene) {
    if (scene) PaintScene();
    const World& world = GetEcosystem().GetWorld();
    tickRate_.Sample(TickRate::Clock::now(), GetEcosystem().MainTicks());
    StatusFacts facts;
    facts.active = clock_->IsActive();
    facts.paused = clock_->IsPaused();
    facts.tick = GetEcosystem().MainTicks();
    facts.episode = GetEcosystem().Episodes();
    facts.census = CountPopulation(world);
    facts.environment = GetEcosystem().Environment();
    facts.records = session_.Records();
    facts.ticksPerSecond = tickRate_.PerSecond();
    statusLine_->Show(facts);
    imageMain_->SetHint(!facts.active && world.Objects().empty() ? kEmptyWorldHint : "");
    if (facts.active) WarnOfLargeRecords(facts.records.bytes);
    // At 1x and when the clock waits, every change shows at once; a fast run redraws its
    // charts a few times a second.
    charts_->Redraw(/*force=*/!clock_->IsRunning() || clock_->Speed() == RunSpeed::x1);
    if (facts.active) {
        runControl_->ShowRunnerCommand(session_.RunnerCommandLine(), session_.Caveats().Text());
    }
    ShowSelection();
}

void TFormRL::WarnOfLargeRecords(long long bytes) {
    if (shown_.warnedOfSize || recordsWarningBytes_ <= 0 || bytes < recordsWarningBytes_) return;
    shown_.warnedOfSize = true;
    const std::string text =
        "The records of this run have passed " + ByteSizeText(recordsWarningBytes_) + " (" +
        ByteSizeText(bytes) + " in Program_Data). The run goes on; stop it when you have "
        "what you need, or turn Run, Write Records off before the next Start. Run, Records "
        "Warning Size sets this limit.";
    statusLine_->ShowMessage(
        QString::fromStdString("Records passed " + ByteSizeText(recordsWarningBytes_)),
        MessageKind::Warning);
    // From the event loop, not from inside the tick that found it.
    QTimer::singleShot(0, this, [this, text] { showMessage_({text, kErrorCaption, false, {}}); });
}

void TFormRL::SelectAgentAt(int x, int y) {
    const Agent* agent = NearestAgent(GetEcosystem().GetWorld(), {x, y}, kPickDistance);
    if (agent != nullptr) {
        selectedAgent_ = agent->objectId;
    } else {
        selectedAgent_.reset();
    }
    ShowSelection();
}

void TFormRL::ShowSelection() {
    const Agent* agent =
        selectedAgent_ ? FindAgent(GetEcosystem().GetWorld(), *selectedAgent_) : nullptr;
    if (agent == nullptr) {
        inspector_->Show(std::nullopt, selectedAgent_);
        imageMain_->SetMarker(std::nullopt);
        return;
    }
    inspector_->Show(ReportOf(*agent));
    imageMain_->SetMarker(QPoint(agent->position.x, agent->position.y));
}

}  // namespace ecosim
