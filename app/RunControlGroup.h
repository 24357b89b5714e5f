#pragma once

#include <cstdint>
#include <string>

#include <QFrame>

class QAction;
class QActionGroup;
class QComboBox;
class QLabel;
class QLineEdit;
class QToolButton;

namespace ecosim {

class RunClock;

// The run control after the legend: Pause / Resume, Step, the speed, the seed and world
// size of the next Start, and the seed of the current run with the ecosim-run command
// that runs it again. Its actions carry the keyboard shortcuts (Space, Right, 1 to 5,
// Ctrl+Shift+C) and stand in the window's Run menu too.
class RunControlGroup final : public QFrame {
    Q_OBJECT

public:
    RunControlGroup(RunClock& clock, QWidget* parent);

    QAction* PauseAction() const { return pause_; }
    QAction* StepAction() const { return step_; }
    QActionGroup* SpeedActions() const { return speeds_; }
    // Puts the runner command on the clipboard.
    QAction* CopyCommandAction() const { return copyCommand_; }

    std::string SeedText() const;
    void SetSeedText(const std::string& text);
    // The world size field: "WIDTHxHEIGHT", or empty for the image's size.
    std::string WorldText() const;
    void SetWorldText(const std::string& text);
    // The fields of the next Start: the seed and the world size.
    void SetNextRunEnabled(bool enabled);
    // The seed of the run just started, and the command line that runs it again, with why
    // it would not give the same records if it would not.
    void ShowRunSeed(std::uint32_t seed);
    void ShowRunnerCommand(const std::string& command, const std::string& caveat);
    const std::string& RunnerCommandText() const { return command_; }

private:
    // Pause and Step follow the clock: enabled in a run, the pause button's caption.
    void FollowClock();

    RunClock& clock_;
    QAction* pause_;
    QAction* step_;
    QActionGroup* speeds_;
    QAction* copyCommand_;
    QComboBox* speedChoice_;
    QLineEdit* seedEdit_;
    QLineEdit* worldEdit_;
    QLabel* runSeed_;
    std::string command_;
};

}  // namespace ecosim
