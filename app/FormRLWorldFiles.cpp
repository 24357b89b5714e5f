// The window's saved worlds: File, Save World... and Open World..., through the checkpoints
// that ecosim-run --checkpoint writes and --resume reads.
#include <variant>

#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QFileDialog>

#include "app/AlgorithmPanel.h"
#include "app/ChartHistory.h"
#include "app/FormRL.h"
#include "app/RunClock.h"
#include "app/StatusLine.h"
#include "app/WorldSizeText.h"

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
                                                    std::to_string(GetEcosystem().MainTicks()) +
                                                    " to " + file),
                             MessageKind::Info);
    return true;
}

bool TFormRL::OpenWorld(const std::string& file) {
    auto opened = session_.OpenWorld(
        file, [this](ControllerKind kind) { return algorithmPanel_->Offers(kind); });
    if (auto* problem = std::get_if<std::string>(&opened)) {
        showMessage_(ErrorMessage(*problem));
        return false;
    }
    ConnectEcosystem();

    // The controls as the world's own run had them.
    const Ecosystem& world = GetEcosystem();
    algorithmPanel_->Show(world.Algorithm(), world.Parameters());
    SetSeedText(std::to_string(world.Seed()));
    SetWorldText(WorldSizeText({world.GetWorld().Width(), world.GetWorld().Height()}));
    checkBoxGAgents_->setChecked(world.Population().generateAgents);
    checkBoxKAgents_->setChecked(world.Population().killAgents);
    checkBoxGAdv_->setChecked(world.Population().generateAdversaries);
    SetRecordsOn(world.GetWorld().Folder().Mode() != RecordMode::Off);

    BeginRun();
    // The charts as the run drew them up to the saved tick, from its own tables.
    charts_->Fill(ReadChartHistory(GetEcosystem().Tables().FolderPath()));
    clock_->SetPaused(true);
    statusLine_->ShowMessage(
        QString::fromStdString(std::string(std::get<RunSession::Opened>(opened).branched
                                               ? "Branched"
                                               : "Resumed") +
                               " at main tick " + std::to_string(world.MainTicks()) +
                               ", paused: Resume goes on"),
        MessageKind::Info);
    shown_.openedNotice = true;
    return true;
}

void TFormRL::AskAndSaveWorld() {
    // The world waits while the file is chosen: the one saved is the one the name tells.
    const bool wasRunning = clock_->IsActive() && !clock_->IsPaused();
    clock_->SetPaused(true);
    const std::string_view algorithm = InfoOf(GetEcosystem().Algorithm()).name;
    const QString suggested =
        QString("ecosim-%1-seed%2-tick%3.ecosim")
            .arg(QString::fromUtf8(algorithm.data(), static_cast<qsizetype>(algorithm.size())))
            .arg(GetEcosystem().Seed())
            .arg(GetEcosystem().MainTicks());
    const QString file = QFileDialog::getSaveFileName(this, "Save World", suggested, kWorldFiles);
    if (!file.isEmpty()) SaveWorld(file.toStdString());
    if (wasRunning) clock_->SetPaused(false);
}

void TFormRL::AskAndOpenWorld() {
    const QString file = QFileDialog::getOpenFileName(this, "Open World", QString(), kWorldFiles);
    if (!file.isEmpty()) OpenWorld(file.toStdString());
}

}  // namespace ecosim
