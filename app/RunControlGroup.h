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

// The run control beside Start and Stop: Pause / Resume, Step, the speed, the seed field
// and the seed of the current run. Its actions carry the keyboard shortcuts (Space, Right,
// 1 to 5) and stand in the window's Run menu too.
class RunControlGroup final : public QFrame {
    Q_OBJECT

public:
    RunControlGroup(RunClock& clock, QWidget* parent);

    QAction* PauseAction() const { return pause_; }
    QAction* StepAction() const { return step_; }
    QActionGroup* SpeedActions() const { return speeds_; }

    std::string SeedText() const;
    void SetSeedText(const std::string& text);
    void SetSeedEnabled(bool enabled);
    // The seed of the run just started, and the command line that runs it again.
    void ShowRunSeed(std::uint32_t seed);
    void ShowRunnerCommand(const std::string& command);

private:
    // Pause and Step follow the clock: enabled in a run, the pause button's caption.
    void FollowClock();

    RunClock& clock_;
    QAction* pause_;
    QAction* step_;
    QActionGroup* speeds_;
    QComboBox* speedChoice_;
    QLineEdit* seedEdit_;
    QLabel* runSeed_;
};

}  // namespace ecosim
