// The window's extras around the tool strip and the image: the charts and the inspector
// in docks, the status bar, the menus; and what feeds them. They read the world, through
// queries after each tick and whenever the scene is shown, and never change it.
#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QFileDialog>
#include <QImage>
#include <QMenuBar>

#include "app/ChartsDock.h"
#include "app/FormRL.h"
#include "app/ImageView.h"
#include "app/InspectorDock.h"
#include "app/RunClock.h"
#include "app/RunControlGroup.h"
#include "app/RunnerCommand.h"
#include "app/StatusLine.h"
#include "app/WorldQueries.h"
#include "world/Agent.h"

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

    // The charts' two feeds: each swarm data line as it is written, and the population
    // after every main tick.
    ecosystem_.GetWorld().onSwarmData = [this](const SwarmDataRecord& record) {
        charts_->AddReward(ecosystem_.episodes, record.meanReward);
    };
    connect(clock_, &RunClock::Ticked, this, [this] {
        const Census census = TakeCensus(ecosystem_.GetWorld());
        charts_->AddPopulation(ecosystem_.mainTicks, census.agents, census.adversaries);
    });
    connect(clock_, &RunClock::StateChanged, this, [this] { ShowWorld(/*scene=*/false); });
    BuildMenus();
}

void TFormRL::BuildMenus() {
    QMenu* file = menuBar()->addMenu("&File");
    QAction* save = file->addAction("Save &Image...", this, &TFormRL::AskAndSaveImage);
    save->setObjectName("ActionSaveImage");
    save->setShortcut(QKeySequence::Save);
    file->addSeparator();
    QAction* quit = file->addAction("&Quit", this, &QWidget::close);
    quit->setShortcut(QKeySequence::Quit);

    QMenu* run = menuBar()->addMenu("&Run");
    run->addAction(runControl_->PauseAction());
    run->addAction(runControl_->StepAction());
    run->addSeparator();
    run->addActions(runControl_->SpeedActions()->actions());

    QMenu* view = menuBar()->addMenu("&View");
    QAction* showCharts = charts_->toggleViewAction();
    showCharts->setShortcut(QKeySequence(Qt::Key_F7));
    QAction* showInspector = inspector_->toggleViewAction();
    showInspector->setShortcut(QKeySequence(Qt::Key_F8));
    view->addAction(showCharts);
    view->addAction(showInspector);
}

void TFormRL::StartExtras() {
    selectedAgent_.reset();
    tickRate_.Clear();
    charts_->Clear();
}

void TFormRL::ShowWorld(bool scene) {
    if (scene) PaintScene();
    const World& world = ecosystem_.GetWorld();
    tickRate_.Sample(TickRate::Clock::now(), ecosystem_.mainTicks);
    StatusFacts facts;
    facts.active = clock_->IsActive();
    facts.paused = clock_->IsPaused();
    facts.tick = ecosystem_.mainTicks;
    facts.episode = ecosystem_.episodes;
    facts.census = TakeCensus(world);
    facts.environment = ecosystem_.environment;
    facts.ticksPerSecond = tickRate_.PerSecond();
    statusLine_->Show(facts);
    // At 1x and when the clock waits, every change shows at once; a fast run redraws its
    // charts a few times a second.
    charts_->Redraw(/*force=*/!clock_->IsRunning() || clock_->Speed() == RunSpeed::x1);
    if (facts.active) runControl_->ShowRunnerCommand(RunnerCommand(ecosystem_, Texts()));
    ShowSelection();
}

void TFormRL::SelectAgentAt(int x, int y) {
    const Agent* agent = NearestAgent(ecosystem_.GetWorld(), {x, y}, kPickDistance);
    if (agent != nullptr) {
        selectedAgent_ = agent->objectId;
    } else {
        selectedAgent_.reset();
    }
    ShowSelection();
}

void TFormRL::ShowSelection() {
    const Agent* agent =
        selectedAgent_ ? FindAgent(ecosystem_.GetWorld(), *selectedAgent_) : nullptr;
    if (agent == nullptr) {
        inspector_->Show(std::nullopt, selectedAgent_);
        imageMain_->SetMarker(std::nullopt);
        return;
    }
    inspector_->Show(ReportOf(*agent));
    imageMain_->SetMarker(QPoint(agent->position.x, agent->position.y));
}

bool TFormRL::SaveImage(const QString& file) { return imageMain_->Picture().save(file, "PNG"); }

void TFormRL::AskAndSaveImage() {
    const std::string_view algorithm = InfoOf(ecosystem_.controllerKind).name;
    const QString suggested =
        QString("ecosim-%1-seed%2-tick%3.png")
            .arg(QString::fromUtf8(algorithm.data(), static_cast<qsizetype>(algorithm.size())))
            .arg(ecosystem_.seed)
            .arg(ecosystem_.mainTicks);
    const QString file =
        QFileDialog::getSaveFileName(this, "Save Image", suggested, "PNG images (*.png)");
    if (file.isEmpty()) return;
    if (!SaveImage(file)) {
        showMessage_(ErrorMessage("Cannot write the image to " + file.toStdString() + "."));
    }
}

}  // namespace ecosim
