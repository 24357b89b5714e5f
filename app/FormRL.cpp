#include "app/FormRL.h"

#include <algorithm>
#include <cstdio>
#include <variant>

#include <QAbstractButton>
#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QLineEdit>

#include "app/ColourPanel.h"
#include "app/ImageView.h"
#include "app/ParameterAdvice.h"
#include "app/RunClock.h"
#include "app/RunControlGroup.h"
#include "app/ImageArea.h"
#include "app/RateWarning.h"
#include "app/SeedText.h"
#include "app/StartQuestion.h"
#include "app/StatusLine.h"
#include "app/WorldSizeText.h"
#include "ecosystem/RunManifest.h"

namespace ecosim {
namespace {

// Stop resets the texts to these, which differ from the opening ones in the discount
// rate and lambda.
const ParameterTexts kStopTexts{/*epsilon=*/"0.1", /*alpha=*/"0.1", /*discountRate=*/"1",
                                /*lambda=*/"0.1", /*beta=*/"0.1"};

// The run's manifest, run.json beside its records, as the window's run stands.
void TellManifest(const Ecosystem& ecosystem, const std::string& started, RunState state) {
    WriteRunManifest(ecosystem, {"ecosim", "", {"ecosim"}, 0, started, ""}, state);
}

}  // namespace

TFormRL::TFormRL(std::string workingDirectory, QWidget* parent)
    : QMainWindow(parent),
      ecosystem_(std::make_unique<Ecosystem>(std::move(workingDirectory))),
      showMessage_(MessageBoxSink(this)),
      ask_(QuestionBoxSink(this)),
      report_([](const std::string& text) {
          std::fputs(text.c_str(), stdout);
          std::fflush(stdout);
      }) {
    clock_ = new RunClock({[this] { ecosystem_->MainTick(); }, [this] { EnvironmentTick(); },
                           [this] { ecosystem_->FlushRecords(); },
                           [this] { ShowWorld(); }},
                          this);
    BuildControls();
    BuildExtras();
    connect(imageMain_, &ImageView::MouseDown, this, &TFormRL::ImageMainMouseDown);
    // The picture shown at another scale or resolution is the same scene drawn again.
    imageMain_->SetScene([this](Canvas& canvas) { ecosystem_->DrawScene(canvas, Display()); });
    connect(imageArea_, &ImageArea::ScaleChanged, this, [this] { PaintScene(); });
    imageMain_->SetHint(kEmptyWorldHint);
}

TFormRL::~TFormRL() { ecosystem_->Teardown(); }

bool TFormRL::IsRunning() const { return clock_->IsActive(); }

void TFormRL::CheckAlgorithm(ControllerKind kind) {
    algorithms_->button(static_cast<int>(kind))->setChecked(true);
}

void TFormRL::SetParameterTexts(const ParameterTexts& texts) { SetTexts(texts); }

void TFormRL::SetSeedText(const std::string& text) { runControl_->SetSeedText(text); }

void TFormRL::SetWorldText(const std::string& text) { runControl_->SetWorldText(text); }

void TFormRL::SetSpeed(RunSpeed speed) { clock_->SetSpeed(speed); }

void TFormRL::ButtonEcoStartClick() {
    if (clock_->IsActive() && !EndRunForNewStart()) return;
    const int checked = algorithms_->checkedId();
    if (checked < 0) {
        showMessage_({"Please choose a control algorithm", "", false});
        ecosystem_->ResetEpisodeCountdown();
        return;
    }
    // The texts, the seed and the world's size are checked before anything changes, so a
    // refused Start leaves the window as it was.
    const ParameterReading reading = ReadAgentParameters(Texts());
    if (const auto* error = std::get_if<std::string>(&reading)) {
        RefuseParameters(*error);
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
    StartSettings settings;
    settings.controllerKind = static_cast<ControllerKind>(checked);
    settings.parameters = std::get<AgentParameters>(reading);
    const std::optional<WorldSize> chosen = std::get<std::optional<WorldSize>>(world);
    settings.width = chosen ? chosen->width : panelImageMain_->width();
    settings.height = chosen ? chosen->height : panelImageMain_->height() - kWorldHeightInset;
    settings.seed = std::get<std::optional<std::uint32_t>>(seed);
    const bool objectsBefore = !ecosystem_->GetWorld().Objects().empty();
    // As the run's tables name them; every environment tick reads them again.
    ecosystem_->SetPopulation({checkBoxGAgents_->isChecked(), checkBoxKAgents_->isChecked(),
                               checkBoxGAdv_->isChecked()});
    ecosystem_->GetWorld().SetRecordKeeping(recordsAction_->isChecked() ? RecordKeeping::On
                                                                       : RecordKeeping::Off);
    // Only a refusal for the world's size is mended by a larger window; a folder in use is not.
    const bool sizeRefused =
        Ecosystem::WorldSizeProblem(settings.width, settings.height).has_value();
    if (auto problem = ecosystem_->Start(settings)) {
        if (!chosen && sizeRefused) {
            *problem += " Enlarge the window, or give a World size, and start again.";
        }
        Refuse(*problem);
        return;
    }
    run_ = {};
    run_.objectsBeforeStart = objectsBefore;
    BeginRun();
    statusLine_->ShowMessage(QString::fromStdString(RatesWarning(settings.parameters)),
                             MessageKind::Warning);
}

void TFormRL::BeginRun() {
    lastRun_ = {ecosystem_->Algorithm(), Texts()};
    SetAlgorithmControlsEnabled(false);
    imageArea_->Fix(QSize(ecosystem_->GetWorld().Width(),
                          ecosystem_->GetWorld().Height() + kWorldHeightInset));
    selectedAgent_.reset();
    runControl_->ShowRunSeed(ecosystem_->Seed());
    StartExtras();
    clock_->Start(ecosystem_->TicksSinceEnvironment());
    ShowLamps();
    run_.started = UtcNow();
    TellManifest(*ecosystem_, run_.started, RunState::Running);
}

void TFormRL::ButtonEcoStopClick() {
    const bool running = clock_->IsActive();
    clock_->Stop();
    SetAlgorithmControlsEnabled(true);
    UncheckAlgorithms();
    SetTexts(kStopTexts);
    Canvas& canvas = imageMain_->GetCanvas();
    canvas.SetBrushColour(clWhite);
    canvas.FillRect(0, 0, canvas.Width(), canvas.Height());
    imageMain_->SceneChanged();
    imageArea_->Follow();
    if (running) {
        ecosystem_->FlushRecords();
        TellManifest(*ecosystem_, run_.started, RunState::Ended);
    }
    ecosystem_->Teardown();
    selectedAgent_.reset();
    statusLine_->ClearMessage();
    ShowWorld(/*scene=*/false);
}

void TFormRL::closeEvent(QCloseEvent* event) {
    EndRun();
    QMainWindow::closeEvent(event);
}

void TFormRL::EndRun() {
    if (!clock_->IsActive()) return;
    const std::string report = ClosingReport();
    clock_->Stop();
    ecosystem_->FlushRecords();
    TellManifest(*ecosystem_, run_.started, RunState::Ended);
    if (report_) report_(report);
}

bool TFormRL::EndRunForNewStart() {
    const bool wasRunning = clock_->IsRunning();
    clock_->SetPaused(true);
    const DataFolder& folder = ecosystem_->GetWorld().Folder();
    RunningRun run;
    run.tick = ecosystem_->MainTicks();
    run.recordsOn = folder.Mode() != RecordMode::Off;
    run.files = folder.FilesCreated();
    run.bytes = std::max(0LL, folder.BytesKept());
    run.folder = folder.Path();
    if (!ask_(StartAgainQuestion(run))) {
        if (wasRunning) clock_->SetPaused(false);
        return false;
    }
    EndRun();
    return true;
}

void TFormRL::TimerMainTimer() { clock_->MainTimerEvent(); }

void TFormRL::TimerEnviroTimer() { clock_->EnviroTimerEvent(); }

void TFormRL::EnvironmentTick() {
    ecosystem_->SetPopulation({checkBoxGAgents_->isChecked(), checkBoxKAgents_->isChecked(),
                               checkBoxGAdv_->isChecked()});
    ecosystem_->EnvironmentTick();
    ShowLamps();
}

void TFormRL::ImageMainMouseDown(int x, int y) {
    const bool addAgent = speedButtonAddAgent_->isChecked();
    const bool addAdversary = speedButtonAddAdversary_->isChecked();
    if (!addAgent && !addAdversary) {
        SelectAgentAt(x, y);
        return;
    }
    if (addAgent) {
        const ParameterReading reading = ReadAgentParameters(Texts());
        if (const auto* error = std::get_if<std::string>(&reading)) {
            RefuseParameters(*error);
            return;
        }
        ecosystem_->PlaceAgent({x, y}, std::get<AgentParameters>(reading));
    }
    if (addAdversary) ecosystem_->PlaceAdversary({x, y});
    if (clock_->IsActive()) run_.placedDuringRun = true;
    // A ticking world shows the newcomer at its next tick; an idle or paused one would
    // not, and its status bar would not count it.
    if (!clock_->IsRunning()) ShowWorld();
}

void TFormRL::Refuse(const std::string& problem) {
    statusLine_->ShowMessage(QString::fromStdString(problem), MessageKind::Error);
    showMessage_(ErrorMessage(problem));
}

void TFormRL::RefuseParameters(const std::string& conversionMessage) {
    // The conversion's own message in the box, with the field and what it takes below it
    // and in the status bar.
    const ParameterTexts texts = Texts();
    const std::optional<ParameterField> field = RefusedField(texts);
    Message message = ErrorMessage(conversionMessage);
    if (field) message.detail = ParameterAdvice(*field, TextOf(texts, *field));
    statusLine_->ShowMessage(
        QString::fromStdString(message.detail.empty() ? conversionMessage : message.detail),
        MessageKind::Error);
    showMessage_(message);
}

ParameterTexts TFormRL::Texts() const {
    return {editEpsilon_->text().toStdString(), editAlpha_->text().toStdString(),
            editDRate_->text().toStdString(), editLambda_->text().toStdString(),
            editBeta_->text().toStdString()};
}

void TFormRL::SetTexts(const ParameterTexts& texts) {
    editEpsilon_->setText(QString::fromStdString(texts.epsilon));
    editAlpha_->setText(QString::fromStdString(texts.alpha));
    editDRate_->setText(QString::fromStdString(texts.discountRate));
    editLambda_->setText(QString::fromStdString(texts.lambda));
    editBeta_->setText(QString::fromStdString(texts.beta));
}

void TFormRL::SetAlgorithmControlsEnabled(bool enabled) {
    for (QAbstractButton* button : algorithms_->buttons()) button->setEnabled(enabled);
    for (QLineEdit* edit : {editEpsilon_, editAlpha_, editDRate_, editLambda_, editBeta_}) {
        edit->setEnabled(enabled);
    }
    runControl_->SetNextRunEnabled(enabled);
    recordsAction_->setEnabled(enabled);
    restoreAction_->setEnabled(enabled && lastRun_.kind.has_value());
    openWorldAction_->setEnabled(enabled);
    saveWorldAction_->setEnabled(!enabled);
}

void TFormRL::RestoreLastParameters() {
    if (clock_->IsActive() || !lastRun_.kind) return;
    CheckAlgorithm(*lastRun_.kind);
    SetTexts(lastRun_.texts);
}

void TFormRL::UncheckAlgorithms() {
    // An exclusive group keeps one button checked; let go of it for a moment.
    algorithms_->setExclusive(false);
    for (QAbstractButton* button : algorithms_->buttons()) button->setChecked(false);
    algorithms_->setExclusive(true);
}

void TFormRL::ShowLamps() {
    panelSunny_->SetColour(ecosystem_->Lamps().sunny);
    panelWindy_->SetColour(ecosystem_->Lamps().windy);
    panelLightning_->SetColour(ecosystem_->Lamps().lightning);
    panelEMF_->SetColour(ecosystem_->Lamps().emf);
}

DisplayOptions TFormRL::Display() const {
    return {checkBoxAgentNRG_->isChecked(), checkBoxDisplaySensor_->isChecked()};
}

void TFormRL::PaintScene() {
    ecosystem_->DrawScene(imageMain_->GetCanvas(), Display());
    paintedTick_ = ecosystem_->MainTicks();
    imageMain_->SceneChanged();
}

}  // namespace ecosim
