/*
 * Carries a run through the main window, from Start through its ticks to Stop, closing or a new
 * Start. Start gathers the controls into a RunSettings, hands it to the session and, if accepted,
 * sets the clock going; the clock then calls back for each tick, flush and repaint. Stop clears
 * the world and the controls, while closing only ends the run and gives its report. Mouse presses
 * place or select objects, whether or not a run is active. Problems go through the Refuse methods
 * to the user.
 */
#include "app/FormRL.h"

#include <cstdio>
#include <variant>

#include <QAction>
#include <QCheckBox>

#include "app/AlgorithmPanel.h"
#include "app/ColourPanel.h"
#include "app/ImageView.h"
#include "app/RunClock.h"
#include "app/RunControlGroup.h"
#include "app/ImageArea.h"
#include "app/RateWarning.h"
#include "app/SeedText.h"
#include "app/StartQuestion.h"
#include "app/StatusLine.h"
#include "app/WorldSizeText.h"

namespace ecosim {

TFormRL::TFormRL(std::string workingDirectory, QWidget* parent)
    : QMainWindow(parent),
      session_(std::move(workingDirectory)),
      showMessage_(MessageBoxSink(this)),
      ask_(QuestionBoxSink(this)),
      report_([](const std::string& text) {
          // Flushed at once because standard output may be buffered when it goes to a file or a
          // pipe.
          std::fputs(text.c_str(), stdout);
          std::fflush(stdout);
      }) {
    TickLoopHooks loop;
    // Every environment tick reads the population check boxes, and shows the lamps.
    loop.beforeEnvironmentTick = [this](long long) { session_.BeforeEnvironmentTick(Population()); };
    loop.afterEnvironmentTick = [this](long long) { ShowLamps(); };
    loop.atTickEnd = [this](long long) { session_.AtTickEnd(); };
    // The callbacks ask for the ecosystem at each call instead of keeping a reference, so they
    // follow it when opening a saved world replaces it.
    clock_ = new RunClock({[this]() -> Ecosystem& { return GetEcosystem(); }, std::move(loop),
                           [this] { GetEcosystem().FlushRecords(); }, [this] { ShowWorld(); }},
                          this);
    BuildControls();
    BuildExtras();
    connect(imageMain_, &ImageView::MouseDown, this, &TFormRL::ImageMainMouseDown);
    // The picture shown at another scale or resolution is the same scene drawn again.
    imageMain_->SetScene([this](Canvas& canvas) { GetEcosystem().DrawScene(canvas, Display()); });
    // A change of scale can come while no tick is running, so the scene is redrawn here without
    // waiting for one.
    connect(imageArea_, &ImageArea::ScaleChanged, this, [this] { PaintScene(); });
    imageMain_->SetHint(kEmptyWorldHint);
}

TFormRL::~TFormRL() = default;

// Active includes a paused run; the clock's IsRunning, used further down, is false while paused.
bool TFormRL::IsRunning() const { return clock_->IsActive(); }

void TFormRL::CheckAlgorithm(ControllerKind kind) { algorithmPanel_->Check(kind); }

ParameterTexts TFormRL::Texts() const { return algorithmPanel_->Texts(); }

void TFormRL::SetParameterTexts(const ParameterTexts& texts) { algorithmPanel_->SetTexts(texts); }

void TFormRL::SetSeedText(const std::string& text) { runControl_->SetSeedText(text); }

void TFormRL::SetWorldText(const std::string& text) { runControl_->SetWorldText(text); }

void TFormRL::SetSpeed(RunSpeed speed) { clock_->SetSpeed(speed); }

void TFormRL::SetThreads(int threads) {
    threads_ = threads;
    GetEcosystem().GetWorld().SetThreads(threads);
}

// Each check returns on its first problem, and the session is started only after all have passed.
// The session can still refuse, and BeginRun is reached only when it does not.
void TFormRL::ButtonEcoStartClick() {
    // A yes to the question ends the old run here, before the new settings are checked.
    if (clock_->IsActive() && !EndRunForNewStart()) return;
    // The algorithm, the texts, the seed and the world's size are checked before anything
    // changes, so a refused Start leaves the window as it was.
    RunSettings settings;
    if (const std::optional<PanelRefusal> refused = algorithmPanel_->Fill(settings)) {
        // Only a missing algorithm also resets the episode countdown; a bad parameter text leaves
        // it alone.
        if (refused->noAlgorithm) GetEcosystem().ResetEpisodeCountdown();
        Refuse(*refused);
        return;
    }
    const SeedReading seed = ReadSeed(runControl_->SeedText());
    if (const auto* error = std::get_if<std::string>(&seed)) {
        Refuse(*error);
        return;
    }
    const WorldSizeReading world = ReadWorldSize(runControl_->WorldText());
    if (const auto* error = std::get_if<std::string>(&world)) {
        Refuse(*error);
        return;
    }
    // Two layers: the variant tells a reading from an error, and the optional inside it is empty
    // when the field gives no size.
    const std::optional<WorldSize> chosen = std::get<std::optional<WorldSize>>(world);
    StartSettings& start = settings.start;
    // Without a given size the world takes the panel's: a panel of 1000 by 700 gives a world of
    // 1000 by 695. A given size is used as it stands, with no inset taken off.
    start.width = chosen ? chosen->width : panelImageMain_->width();
    start.height = chosen ? chosen->height : panelImageMain_->height() - kWorldHeightInset;
    start.seed = std::get<std::optional<std::uint32_t>>(seed);
    settings.population = Population();
    settings.noRecords = !recordsAction_->isChecked();
    // Only a refusal for the world's size is mended by a larger window; a folder in use is not.
    const bool sizeRefused = Ecosystem::WorldSizeProblem(start.width, start.height).has_value();
    // The advice to enlarge the window is added only when the size came from the window; a typed
    // size would not change with it.
    if (auto problem = session_.Start(settings, Texts())) {
        if (!chosen && sizeRefused) {
            *problem += " Enlarge the window, or give a World size, and start again.";
        }
        Refuse(*problem);
        return;
    }
    BeginRun();
    statusLine_->ShowMessage(QString::fromStdString(RatesWarning(start.parameters)),
                             MessageKind::Warning);
}

// Expects a world that is already started, since it reads the size and the seed from it. The clock
// starts only after the controls, the image and the charts are ready for the first tick.
void TFormRL::BeginRun() {
    shown_ = {};
    algorithmPanel_->Remember();
    SetAlgorithmControlsEnabled(false);
    // Adds back the inset that Start takes off, so a world 695 high gets an image 700 high.
    imageArea_->Fix(QSize(GetEcosystem().GetWorld().Width(),
                          GetEcosystem().GetWorld().Height() + kWorldHeightInset));
    selectedAgent_.reset();
    // Shows the seed the world really uses, which matters when the field was blank and the
    // calendar time chose it.
    runControl_->ShowRunSeed(GetEcosystem().Seed());
    StartExtras();
    clock_->Start();
    // Shown now because the clock's hook next updates the lamps only after an environment tick.
    ShowLamps();
}

// The clock stops first, so that no tick meets a world being torn down. The remembered algorithm
// and texts outlast the reset of the panel, which is what lets them be restored afterwards.
void TFormRL::ButtonEcoStopClick() {
    clock_->Stop();
    SetAlgorithmControlsEnabled(true);
    algorithmPanel_->Reset();
    Canvas& canvas = imageMain_->GetCanvas();
    canvas.SetBrushColour(clWhite);
    canvas.FillRect(0, 0, canvas.Width(), canvas.Height());
    imageMain_->SceneChanged();
    imageArea_->Follow();
    session_.Teardown();
    selectedAgent_.reset();
    statusLine_->ClearMessage();
    // Only the rest of the display is refreshed; drawing the scene would paint over the canvas
    // just whitened.
    ShowWorld(/*scene=*/false);
}

void TFormRL::closeEvent(QCloseEvent* event) {
    EndRun();
    QMainWindow::closeEvent(event);
}

// The report is taken first, while the run it describes is still active. Without an active run
// nothing happens, so calling this again gives no second report.
void TFormRL::EndRun() {
    if (!clock_->IsActive()) return;
    const std::string report = session_.ClosingReport();
    clock_->Stop();
    session_.End();
    if (report_) report_(report);
}

// Pausing first keeps the tick and the record sizes in the question true while the user thinks. On
// a no, the clock goes on only if it was running before, so a run the user had paused stays
// paused.
bool TFormRL::EndRunForNewStart() {
    const bool wasRunning = clock_->IsRunning();
    clock_->SetPaused(true);
    const RecordFacts records = session_.Records();
    RunningRun run;
    run.tick = GetEcosystem().MainTicks();
    run.recordsOn = records.on;
    run.files = records.files;
    run.bytes = records.bytes;
    run.folder = GetEcosystem().GetWorld().Folder().Path();
    if (!ask_(StartAgainQuestion(run))) {
        if (wasRunning) clock_->SetPaused(false);
        return false;
    }
    EndRun();
    return true;
}

void TFormRL::TimerMainTimer() { clock_->MainTimerEvent(); }

void TFormRL::TimerEnviroTimer() { clock_->EnviroTimerEvent(); }

// With both placement buttons down, one press places an agent and an adversary at the same point.
// If the parameters are refused, neither is placed.
void TFormRL::ImageMainMouseDown(int x, int y) {
    const bool addAgent = speedButtonAddAgent_->isChecked();
    const bool addAdversary = speedButtonAddAdversary_->isChecked();
    if (!addAgent && !addAdversary) {
        SelectAgentAt(x, y);
        return;
    }
    if (addAgent) {
        // Read from the panel at each placement, so an agent gets the texts as they are at that
        // moment. An adversary needs none.
        const auto parameters = algorithmPanel_->Parameters();
        if (const auto* refused = std::get_if<PanelRefusal>(&parameters)) {
            Refuse(*refused);
            return;
        }
        session_.PlaceAgent({x, y}, std::get<AgentParameters>(parameters));
    }
    if (addAdversary) session_.PlaceAdversary({x, y});
    // A ticking world shows the newcomer at its next tick; an idle or paused one would
    // not, and its status bar would not count it.
    if (!clock_->IsRunning()) ShowWorld();
}

void TFormRL::Refuse(const std::string& problem) {
    statusLine_->ShowMessage(QString::fromStdString(problem), MessageKind::Error);
    showMessage_(ErrorMessage(problem));
}

// A refusal with an empty status leaves the status bar as it is and shows only the message box.
void TFormRL::Refuse(const PanelRefusal& refusal) {
    if (!refusal.status.empty()) {
        statusLine_->ShowMessage(QString::fromStdString(refusal.status), MessageKind::Error);
    }
    showMessage_(refusal.message);
}

// Enabled means no run is active. Saving a world goes the opposite way, as it needs a run, and
// restoring also needs something remembered from an earlier one.
void TFormRL::SetAlgorithmControlsEnabled(bool enabled) {
    algorithmPanel_->SetChoosable(enabled);
    runControl_->SetNextRunEnabled(enabled);
    recordsAction_->setEnabled(enabled);
    restoreAction_->setEnabled(enabled && algorithmPanel_->HasRemembered());
    openWorldAction_->setEnabled(enabled);
    saveWorldAction_->setEnabled(!enabled);
}

void TFormRL::RestoreLastParameters() {
    if (!clock_->IsActive()) algorithmPanel_->Restore();
}

void TFormRL::ShowLamps() {
    panelSunny_->SetColour(GetEcosystem().Lamps().sunny);
    panelWindy_->SetColour(GetEcosystem().Lamps().windy);
    panelLightning_->SetColour(GetEcosystem().Lamps().lightning);
    panelEMF_->SetColour(GetEcosystem().Lamps().emf);
}

// The values are matched by position, so their order must follow the members of PopulationOptions.
PopulationOptions TFormRL::Population() const {
    return {checkBoxGAgents_->isChecked(), checkBoxKAgents_->isChecked(),
            checkBoxGAdv_->isChecked()};
}

DisplayOptions TFormRL::Display() const {
    return {checkBoxAgentNRG_->isChecked(), checkBoxDisplaySensor_->isChecked()};
}

// The tick is noted together with the drawing, so paintedTick_ tells which state the picture shows
// even after the world has moved on.
void TFormRL::PaintScene() {
    GetEcosystem().DrawScene(imageMain_->GetCanvas(), Display());
    paintedTick_ = GetEcosystem().MainTicks();
    imageMain_->SceneChanged();
}

}  // namespace ecosim
