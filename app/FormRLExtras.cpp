// The window's extras around the tool strip and the image: the charts and the inspector
// in docks, the status bar, the menus; and what feeds them. They read the world, through
// queries after each tick and whenever the scene is shown, and never change it.
#include <algorithm>
#include <vector>

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCheckBox>
#include <QFileDialog>
#include <QImage>
#include <QInputDialog>
#include <QLineEdit>
#include <QMenuBar>
#include <QTimer>

#include "app/ChartsDock.h"
#include "app/FormRL.h"
#include "app/ImageArea.h"
#include "app/ImageView.h"
#include "app/InspectorDock.h"
#include "app/RunClock.h"
#include "app/RunControlGroup.h"
#include "app/RunnerCommand.h"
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
        const PopulationCount census = CountPopulation(ecosystem_->GetWorld());
        charts_->EndTick(ecosystem_->MainTicks());
        charts_->AddPopulation(ecosystem_->MainTicks(), census.agents, census.adversaries);
        if (tickLimit_ > 0 && ecosystem_->MainTicks() >= tickLimit_ && clock_->IsRunning()) {
            // No tick after this one: the program ends as if the window were closed.
            clock_->SetPaused(true);
            QTimer::singleShot(0, this, &QWidget::close);
        }
    });
    connect(clock_, &RunClock::StateChanged, this, [this] {
        if (run_.openedNoticeShown && clock_->IsRunning()) {
            run_.openedNoticeShown = false;
            statusLine_->ClearMessage();
        }
        ShowWorld(/*scene=*/false);
    });
    // The runner's command names the check boxes as they stand at its end.
    for (QCheckBox* box : {checkBoxGAgents_, checkBoxKAgents_, checkBoxGAdv_}) {
        connect(box, &QCheckBox::toggled, this, [this] {
            if (clock_->IsActive()) run_.populationChanged = true;
        });
    }
    BuildMenus();
}

void TFormRL::ConnectEcosystem() {
    // Records and table rows reach the disk after every batch of ticks, which at 1x is
    // every tick.
    ecosystem_->SetFlushRecordsEveryTick(false);
    ecosystem_->GetWorld().SetThreads(threads_);
    // The charts' feed of each leader's record as it is written (during the main tick that
    // ends the episode).
    ecosystem_->ObserveLeaderRecords([this](const LeaderRecord& record) {
        charts_->AddReward(ecosystem_->MainTicks() + 1, record.meanReward);
    });
}

void TFormRL::BuildMenus() {
    QMenu* file = menuBar_->addMenu("&File");
    QAction* save = file->addAction("Save &Image...", this, &TFormRL::AskAndSaveImage);
    save->setObjectName("ActionSaveImage");
    save->setShortcut(QKeySequence::Save);
    file->addSeparator();
    saveWorldAction_ = file->addAction("Save &World...", this, &TFormRL::AskAndSaveWorld);
    saveWorldAction_->setObjectName("ActionSaveWorld");
    saveWorldAction_->setEnabled(false);
    openWorldAction_ = file->addAction("&Open World...", this, &TFormRL::AskAndOpenWorld);
    openWorldAction_->setObjectName("ActionOpenWorld");
    openWorldAction_->setShortcut(QKeySequence::Open);
    file->addSeparator();
    QAction* quit = file->addAction("&Quit", this, &QWidget::close);
    quit->setShortcut(QKeySequence::Quit);

    QMenu* run = menuBar_->addMenu("&Run");
    run->setToolTipsVisible(true);
    run->addAction(runControl_->PauseAction());
    run->addAction(runControl_->StepAction());
    run->addSeparator();
    run->addActions(runControl_->SpeedActions()->actions());
    run->addSeparator();
    restoreAction_ = run->addAction("Restore &Last Parameters", this, &TFormRL::RestoreLastParameters);
    restoreAction_->setObjectName("ActionRestoreParameters");
    restoreAction_->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_R));
    restoreAction_->setToolTip("After Stop: the algorithm and the five parameters of the last "
                               "run back in their controls");
    restoreAction_->setEnabled(false);
    run->addSeparator();
    recordsAction_ = run->addAction("Write &Records");
    recordsAction_->setObjectName("ActionRecords");
    recordsAction_->setCheckable(true);
    recordsAction_->setChecked(true);
    recordsAction_->setToolTip(
        "Whether the next Start writes the run records into Program_Data. Chosen before Start "
        "only: the table-steered algorithms learn from the ethogram records they read back, "
        "so turning records off in the middle of a run would change how they learn.");
    QAction* warnAt = run->addAction("Records &Warning Size...", this,
                                     &TFormRL::AskRecordsWarningSize);
    warnAt->setObjectName("ActionRecordsWarning");
    warnAt->setToolTip("The size of a run's records past which the window warns, once per run");
    run->addSeparator();
    run->addAction(runControl_->CopyCommandAction());

    QMenu* view = menuBar_->addMenu("&View");
    QAction* showCharts = charts_->toggleViewAction();
    showCharts->setShortcut(QKeySequence(Qt::Key_F7));
    QAction* showInspector = inspector_->toggleViewAction();
    showInspector->setShortcut(QKeySequence(Qt::Key_F8));
    view->addAction(showCharts);
    view->addAction(showInspector);
    view->addSeparator();
    QMenu* magnify = view->addMenu("&Magnify");
    magnify->setObjectName("MenuMagnify");
    magnify->setToolTipsVisible(true);
    magnifyActions_ = new QActionGroup(this);
    const struct {
        Magnification magnification;
        const char* caption;
        Qt::Key key;
    } sizes[] = {{Magnification::x1, "&1x, one screen pixel per world pixel", Qt::Key_1},
                 {Magnification::x2, "&2x", Qt::Key_2},
                 {Magnification::x3, "&3x", Qt::Key_3},
                 {Magnification::Fit, "&Fit the Whole World", Qt::Key_0}};
    for (const auto& size : sizes) {
        QAction* action = magnify->addAction(size.caption);
        action->setObjectName(QString("ActionMagnify%1").arg(MagnificationName(size.magnification)));
        action->setCheckable(true);
        action->setChecked(size.magnification == Magnification::x1);
        action->setShortcut(QKeySequence(Qt::CTRL | size.key));
        action->setData(static_cast<int>(size.magnification));
        action->setToolTip("Only the picture changes: the world, its coordinates and its "
                           "records are the same at every size");
        magnifyActions_->addAction(action);
        connect(action, &QAction::triggered, this,
                [this, m = size.magnification] { SetMagnification(m); });
    }
    view->addSeparator();
    QAction* records = view->addAction("Each Leader's &Reward Record");
    records->setObjectName("ActionChartRecords");
    records->setCheckable(true);
    records->setChecked(charts_->RecordsShown());
    connect(records, &QAction::toggled, charts_, &ChartsDock::SetRecordsShown);
}

void TFormRL::SetMagnification(Magnification magnification) {
    for (QAction* action : magnifyActions_->actions()) {
        if (action->data().toInt() == static_cast<int>(magnification)) action->setChecked(true);
    }
    imageArea_->SetMagnification(magnification);
    // The agent the inspector shows stays in view, once the panel knows its new scroll
    // ranges.
    if (const std::optional<QPoint> marker = imageMain_->Marker()) {
        QTimer::singleShot(0, this, [this, at = *marker] {
            const double scale = imageArea_->Scale();
            constexpr int kRoom = 60;  // around it, in screen pixels
            imageArea_->ensureVisible(static_cast<int>(at.x() * scale),
                                      static_cast<int>(at.y() * scale), kRoom, kRoom);
        });
    }
}

Magnification TFormRL::GetMagnification() const { return imageArea_->GetMagnification(); }

void TFormRL::SetRecordsOn(bool on) { recordsAction_->setChecked(on); }

bool TFormRL::RecordsOn() const { return recordsAction_->isChecked(); }

void TFormRL::SetThreads(int threads) {
    threads_ = threads;
    ecosystem_->GetWorld().SetThreads(threads);
}

void TFormRL::SetRecordsWarningBytes(long long bytes) { recordsWarningBytes_ = std::max(0LL, bytes); }

void TFormRL::AskRecordsWarningSize() {
    bool ok = false;
    const QString current = recordsWarningBytes_ == 0
                                ? QString("0")
                                : QString::fromStdString(ByteSizeText(recordsWarningBytes_));
    const QString text = QInputDialog::getText(
        this, "Records Warning Size",
        "Warn once per run when its records pass this size\n(such as 500 MB or 2 GB; 0: never):",
        QLineEdit::Normal, current, &ok);
    if (!ok) return;
    const std::optional<long long> bytes = ParseByteSize(text.trimmed().toStdString());
    if (!bytes) {
        showMessage_(ErrorMessage("'" + text.toStdString() +
                                  "' is not a size: give a number of bytes with k, M, G or T, "
                                  "such as 500 MB or 2 GB, or 0 for no warning."));
        return;
    }
    SetRecordsWarningBytes(*bytes);
}

void TFormRL::ShareDockHeight() { resizeDocks({charts_, inspector_}, {3, 2}, Qt::Vertical); }

void TFormRL::StartExtras() {
    selectedAgent_.reset();
    tickRate_.Clear();
    charts_->Clear();
}

void TFormRL::ShowWorld(bool scene) {
    if (scene) PaintScene();
    const World& world = ecosystem_->GetWorld();
    tickRate_.Sample(TickRate::Clock::now(), ecosystem_->MainTicks());
    StatusFacts facts;
    facts.active = clock_->IsActive();
    facts.paused = clock_->IsPaused();
    facts.tick = ecosystem_->MainTicks();
    facts.episode = ecosystem_->Episodes();
    facts.census = CountPopulation(world);
    facts.environment = ecosystem_->Environment();
    facts.records = RecordsNow();
    facts.ticksPerSecond = tickRate_.PerSecond();
    statusLine_->Show(facts);
    imageMain_->SetHint(!facts.active && world.Objects().empty() ? kEmptyWorldHint : "");
    if (facts.active) WarnOfLargeRecords(facts.records.bytes);
    // At 1x and when the clock waits, every change shows at once; a fast run redraws its
    // charts a few times a second.
    charts_->Redraw(/*force=*/!clock_->IsRunning() || clock_->Speed() == RunSpeed::x1);
    if (facts.active) runControl_->ShowRunnerCommand(RunnerCommandLine(), ReplayCaveat());
    ShowSelection();
}

RecordFacts TFormRL::RecordsNow() const {
    const DataFolder& folder = ecosystem_->GetWorld().Folder();
    RecordFacts records;
    records.on = folder.Mode() != RecordMode::Off;
    // The writer's counts start anew at every Start, where the folder is prepared.
    records.bytes = std::max(0LL, folder.BytesKept());
    records.files = folder.FilesCreated();
    // The run's tables are records too: rows they could not keep count as unwritten.
    records.unwrittenBytes = folder.UnwrittenBytes() + ecosystem_->Tables().UnwrittenBytes();
    records.staleFiles = static_cast<long long>(folder.StaleFiles().size());
    return records;
}

void TFormRL::WarnOfLargeRecords(long long bytes) {
    if (run_.warnedOfSize || recordsWarningBytes_ <= 0 || bytes < recordsWarningBytes_) return;
    run_.warnedOfSize = true;
    const std::string text =
        "The records of this run have passed " + ByteSizeText(recordsWarningBytes_) + " (" +
        ByteSizeText(bytes) + " in Program_Data). The run goes on; stop it when you have "
        "what you need, or turn Run, Write Records off before the next Start. Run, Records "
        "Warning Size sets this limit.";
    statusLine_->ShowMessage(
        QString::fromStdString("Records passed " + ByteSizeText(recordsWarningBytes_)),
        MessageKind::Warning);
    // From the event loop, not from inside the tick that found it.
    QTimer::singleShot(0, this, [this, text] { showMessage_({text, kErrorCaption, false}); });
}

std::string TFormRL::RunnerCommandLine() const {
    if (!run_.openedFrom.empty()) {
        return ResumeCommand(*ecosystem_, run_.openedFrom, run_.openedDirectory,
                             run_.openedPopulation);
    }
    return RunnerCommand(*ecosystem_, Texts());
}

std::string TFormRL::ReplayCaveat() const {
    std::vector<std::string> reasons;
    if (!clock_->EnvironmentOnCount()) {
        reasons.push_back("at 1x the environment ticks followed their own clock, not every "
                          "25th main tick");
    }
    if (run_.objectsBeforeStart) reasons.push_back("objects were in the world before Start");
    if (run_.placedDuringRun) reasons.push_back("objects were placed with the mouse");
    if (run_.populationChanged) reasons.push_back("a population check box was changed");
    if (reasons.empty()) return "";
    std::string text = "It will not give the same records: ";
    for (std::size_t i = 0; i < reasons.size(); ++i) text += (i > 0 ? "; " : "") + reasons[i];
    return text + ".";
}

std::string TFormRL::ClosingReport() const {
    if (!clock_->IsActive()) return "";
    const DataFolder& folder = ecosystem_->GetWorld().Folder();
    const RecordFacts records = RecordsNow();
    std::string where = "records were off";
    if (records.on) {
        where = "its records are in " + folder.Path();
        if (records.unwrittenBytes > 0) {
            where += ", but " + ByteSizeText(records.unwrittenBytes) + " could not be written";
        }
    }
    std::string report = "ecosim: the run stopped after main tick " +
                         std::to_string(ecosystem_->MainTicks()) + "; " + where + ".\n" +
                         "ecosim: the same run without a window: " + RunnerCommandLine() + "\n";
    if (const std::string caveat = ReplayCaveat(); !caveat.empty()) {
        report += "ecosim: " + caveat + "\n";
    }
    return report;
}

void TFormRL::SelectAgentAt(int x, int y) {
    const Agent* agent = NearestAgent(ecosystem_->GetWorld(), {x, y}, kPickDistance);
    if (agent != nullptr) {
        selectedAgent_ = agent->objectId;
    } else {
        selectedAgent_.reset();
    }
    ShowSelection();
}

void TFormRL::ShowSelection() {
    const Agent* agent =
        selectedAgent_ ? FindAgent(ecosystem_->GetWorld(), *selectedAgent_) : nullptr;
    if (agent == nullptr) {
        inspector_->Show(std::nullopt, selectedAgent_);
        imageMain_->SetMarker(std::nullopt);
        return;
    }
    inspector_->Show(ReportOf(*agent));
    imageMain_->SetMarker(QPoint(agent->position.x, agent->position.y));
}

bool TFormRL::SaveImage(const QString& file) {
    return SavePicture(imageMain_->Picture(), paintedTick_, file);
}

bool TFormRL::SavePicture(const QImage& picture, long long tick, const QString& file) {
    if (!picture.save(file, "PNG")) {
        const std::string problem = "Cannot write the image to " + file.toStdString() + ".";
        statusLine_->ShowMessage(QString::fromStdString(problem), MessageKind::Error);
        showMessage_(ErrorMessage(problem));
        return false;
    }
    statusLine_->ShowMessage(QString("Image of main tick %1 saved to %2").arg(tick).arg(file),
                             MessageKind::Info);
    return true;
}

void TFormRL::AskAndSaveImage() {
    // The picture as it is when asked for, named by the tick it shows; the world may go on
    // while the file is chosen.
    const QImage picture = imageMain_->Picture().copy();
    const long long tick = paintedTick_;
    const std::string_view algorithm = InfoOf(ecosystem_->Algorithm()).name;
    const QString suggested =
        QString("ecosim-%1-seed%2-tick%3.png")
            .arg(QString::fromUtf8(algorithm.data(), static_cast<qsizetype>(algorithm.size())))
            .arg(ecosystem_->Seed())
            .arg(tick);
    const QString file =
        QFileDialog::getSaveFileName(this, "Save Image", suggested, "PNG images (*.png)");
    if (!file.isEmpty()) SavePicture(picture, tick, file);
}

}  // namespace ecosim
