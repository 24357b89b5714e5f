// The window's saved worlds: File, Save World... and Open World..., through the checkpoints
// that ecosim-run --checkpoint writes and --resume reads.
#include <sstream>

#include <QAbstractButton>
#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QFileDialog>

#include "app/ChartHistory.h"
#include "app/FormRL.h"
#include "app/RunClock.h"
#include "app/RunnerCommand.h"
#include "app/StatusLine.h"
#include "app/WorldSizeText.h"
#include "common/NumberText.h"
#include "ecosystem/Checkpoint.h"

namespace ecosim {
namespace {

// Two filters separated by a double semicolon, as Qt's file dialogs expect; the first is the one
// offered at the start.
constexpr const char* kWorldFiles = "ecosim worlds (*.ecosim);;All files (*)";

// The words of a command line without its program: the window's runs have no quoting.
std::vector<std::string> ArgumentsOf(const std::string& command) {
    std::vector<std::string> words;
    std::istringstream in(command);
    // Splits at any run of white space, so "ecosim-run --resume FILE" ends up as the two words
    // "--resume" and "FILE".
    for (std::string word; in >> word;) words.push_back(word);
    // An empty command gives no words, and erasing the first of none would be undefined.
    if (!words.empty()) words.erase(words.begin());
    return words;
}

}  // namespace

bool TFormRL::SaveWorld(const std::string& file) {
    if (!clock_->IsActive()) {
        showMessage_(ErrorMessage("There is no running world to save: start one, or open one, first."));
        return false;
    }
    // A world that was itself opened from a file is saved again with the command that came with
    // it. Only a run started in this window has its command made from the ecosystem and the texts
    // in the controls.
    const std::vector<std::string> command =
        run_.openedFrom.empty() ? ArgumentsOf(RunnerCommand(*ecosystem_, Texts())) : run_.command;
    if (auto problem = SaveCheckpoint(*ecosystem_, file, command)) {
        showMessage_(ErrorMessage("The world cannot be saved: " + *problem + "."));
        return false;
    }
    statusLine_->ShowMessage(QString::fromStdString("World saved at main tick " +
                                                    std::to_string(ecosystem_->MainTicks()) +
                                                    " to " + file),
                             MessageKind::Info);
    return true;
}

// Every check and the whole load come before anything is replaced, so a failure at any of them
// returns false with the present world and controls unchanged.
bool TFormRL::OpenWorld(const std::string& file) {
    if (clock_->IsActive()) {
        showMessage_(ErrorMessage("Stop the running world before opening a saved one."));
        return false;
    }
    auto header = ReadCheckpointHeader(file);
    if (auto* problem = std::get_if<std::string>(&header)) {
        showMessage_(ErrorMessage("The world cannot be opened: " + *problem + "."));
        return false;
    }
    const ControllerKind kind = std::get<CheckpointHeader>(header).controllerKind;
    // The ids are the algorithm numbers given in BuildAlgorithmGroup. Asking here, with only the
    // header read, refuses such a world before it is loaded.
    if (algorithms_->button(static_cast<int>(kind)) == nullptr) {
        showMessage_(ErrorMessage("The world in '" + file + "' learns with " +
                                  std::string(InfoOf(kind).name) +
                                  ", which this window has no button for."));
        return false;
    }
    // The records go on in this window's data folder, as its own runs' do.
    ResumeOptions options;
    options.workingDirectory = ecosystem_->WorkingDirectory();
    options.branchHow = "open it in a window started in a folder without records";
    options.discardHow = "ecosim-run --resume FILE --discard-later-records";
    auto loaded = LoadCheckpoint(file, options);
    if (auto* problem = std::get_if<std::string>(&loaded)) {
        showMessage_(ErrorMessage("The world cannot be opened: " + *problem + "."));
        return false;
    }
    // A reference into loaded, which lives until the method returns. The ecosystem is moved out of
    // it below, while the header and the branched flag are still read afterwards.
    ResumedWorld& resumed = std::get<ResumedWorld>(loaded);
    ecosystem_->Teardown();  // what was placed while no run was active
    ecosystem_ = std::move(resumed.ecosystem);
    // Threads, flushing and the observer of leader records are set on the ecosystem object itself,
    // so the new one needs them again. The clock's connections ask for the current ecosystem at
    // each call and need no renewal.
    ConnectEcosystem();

    // The controls as the world's own run had them.
    const Ecosystem& world = *ecosystem_;
    CheckAlgorithm(world.Algorithm());
    const AgentParameters& p = world.Parameters();
    SetTexts({FormatShortest(p.epsilon), FormatShortest(p.alpha), FormatShortest(p.discountRate),
              FormatShortest(p.lambda), FormatShortest(p.beta)});
    SetSeedText(std::to_string(world.Seed()));
    SetWorldText(WorldSizeText({world.GetWorld().Width(), world.GetWorld().Height()}));
    // The clock is still inactive, as checked at the top, so the toggled handlers do not report
    // these settings as changes to the population.
    checkBoxGAgents_->setChecked(world.Population().generateAgents);
    checkBoxKAgents_->setChecked(world.Population().killAgents);
    checkBoxGAdv_->setChecked(world.Population().generateAdversaries);
    SetRecordsOn(world.GetWorld().Folder().Mode() != RecordMode::Off);

    // Cleared first so that nothing of an earlier run remains. A filled openedFrom is what later
    // makes SaveWorld keep the stored command.
    run_ = {};
    run_.openedFrom = file;
    run_.openedDirectory = resumed.header.workingDirectory;
    run_.command = resumed.header.command;
    run_.openedPopulation = world.Population();
    BeginRun();
    // The charts as the run drew them up to the saved tick, from its own tables.
    charts_->Fill(ReadChartHistory(ecosystem_->Tables().FolderPath()));
    clock_->SetPaused(true);
    statusLine_->ShowMessage(
        QString::fromStdString(std::string(resumed.branched ? "Branched" : "Resumed") +
                               " at main tick " + std::to_string(world.MainTicks()) +
                               ", paused: Resume goes on"),
        MessageKind::Info);
    run_.openedNoticeShown = true;
    return true;
}

void TFormRL::AskAndSaveWorld() {
    // The world waits while the file is chosen: the one saved is the one the name tells.
    const bool wasRunning = clock_->IsActive() && !clock_->IsPaused();
    clock_->SetPaused(true);
    const std::string_view algorithm = InfoOf(ecosystem_->Algorithm()).name;
    const QString suggested =
        QString("ecosim-%1-seed%2-tick%3.ecosim")
            .arg(QString::fromUtf8(algorithm.data(), static_cast<qsizetype>(algorithm.size())))
            .arg(ecosystem_->Seed())
            .arg(ecosystem_->MainTicks());
    const QString file = QFileDialog::getSaveFileName(this, "Save World", suggested, kWorldFiles);
    if (!file.isEmpty()) SaveWorld(file.toStdString());
    // Runs after a cancelled dialog and a failed save as well, so a running world always goes on.
    if (wasRunning) clock_->SetPaused(false);
}

void TFormRL::AskAndOpenWorld() {
    const QString file = QFileDialog::getOpenFileName(this, "Open World", QString(), kWorldFiles);
    // Cancel gives an empty name and changes nothing. The clock is not paused for this dialog,
    // since OpenWorld refuses while a run is active.
    if (!file.isEmpty()) OpenWorld(file.toStdString());
}

}  // namespace ecosim
