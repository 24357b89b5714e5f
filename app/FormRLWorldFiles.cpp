// The window's saved worlds: File, Save World... and Open World..., through the checkpoints
// that ecosim-run --checkpoint writes and --resume reads.
#include <variant>

#include <QAbstractButton>
#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QFileDialog>

#include "app/ChartHistory.h"
#include "app/FormRL.h"
#include "app/RunClock.h"
#include "app/StatusLine.h"
#include "app/WorldSizeText.h"
#include "common/NumberText.h"

namespace ecosim {
namespace {

constexpr const char* kWorldFiles = "ecosim worlds (*.ecosim);;All files (*)";

}  // namespace

bool TFormRL::SaveWorld(const std::string& file) {
    if (auto problem = session_.SaveWorld(file)) {
        showMessage_(ErrorMessage(*problem));
        return false;
    }
    statusLine_->ShowMessage(QString::fromStdString("World saved at main tick " +
                                                    std::to_string(GetEcosystem().mainTicks) +
                                                    " to " + file),
                             MessageKind::Info);
    return true;
}

bool TFormRL::OpenWorld(const std::string& file) {
    auto opened = session_.OpenWorld(file, [this](ControllerKind kind) {
        return algorithms_->button(static_cast<int>(kind)) != nullptr;
    });
    if (auto* problem = std::get_if<std::string>(&opened)) {
        showMessage_(ErrorMessage(*problem));
        return false;
    }
    ConnectEcosystem();

    // The controls as the world's own run had them.
    const Ecosystem& world = GetEcosystem();
    CheckAlgorithm(world.controllerKind);
    const AgentParameters& p = world.parameters;
    SetTexts({FormatShortest(p.epsilon), FormatShortest(p.alpha), FormatShortest(p.discountRate),
              FormatShortest(p.lambda), FormatShortest(p.beta)});
    SetSeedText(std::to_string(world.seed));
    SetWorldText(WorldSizeText({world.GetWorld().width, world.GetWorld().height}));
    checkBoxGAgents_->setChecked(world.population.generateAgents);
    checkBoxKAgents_->setChecked(world.population.killAgents);
    checkBoxGAdv_->setChecked(world.population.generateAdversaries);
    SetRecordsOn(world.GetWorld().dataFolder.Mode() != RecordMode::Off);

    BeginRun();
    // The charts as the run drew them up to the saved tick, from its own tables.
    charts_->Fill(ReadChartHistory(GetEcosystem().Tables().FolderPath()));
    clock_->SetPaused(true);
    statusLine_->ShowMessage(
        QString::fromStdString(std::string(std::get<RunSession::Opened>(opened).branched
                                               ? "Branched"
                                               : "Resumed") +
                               " at main tick " + std::to_string(world.mainTicks) +
                               ", paused: Resume goes on"),
        MessageKind::Info);
    shown_.openedNotice = true;
    return true;
}

void TFormRL::AskAndSaveWorld() {
    // The world waits while the file is chosen: the one saved is the one the name tells.
    const bool wasRunning = clock_->IsActive() && !clock_->IsPaused();
    clock_->SetPaused(true);
    const std::string_view algorithm = InfoOf(GetEcosystem().controllerKind).name;
    const QString suggested =
        QString("ecosim-%1-seed%2-tick%3.ecosim")
            .arg(QString::fromUtf8(algorithm.data(), static_cast<qsizetype>(algorithm.size())))
            .arg(GetEcosystem().seed)
            .arg(GetEcosystem().mainTicks);
    const QString file = QFileDialog::getSaveFileName(this, "Save World", suggested, kWorldFiles);
    if (!file.isEmpty()) SaveWorld(file.toStdString());
    if (wasRunning) clock_->SetPaused(false);
}

void TFormRL::AskAndOpenWorld() {
    const QString file = QFileDialog::getOpenFileName(this, "Open World", QString(), kWorldFiles);
    if (!file.isEmpty()) OpenWorld(file.toStdString());
}

}  // namespace ecosim
