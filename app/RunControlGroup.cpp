/*
 * Builds the run's controls and ties them to a RunClock. Buttons, shortcuts and the speed box only
 * call the clock; its StateChanged signal then leads to FollowClock, which sets the captions, the
 * enabled states and the speed shown, so a change made elsewhere shows up here in the same way.
 * The seed and world fields are handed out as typed. The runner command is stored by
 * ShowRunnerCommand and read when the copy action is triggered.
 */
#include "app/RunControlGroup.h"

#include <QAction>
#include <QActionGroup>
#include <QClipboard>
#include <QGuiApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

#include "app/Bevel.h"
#include "app/RunClock.h"

namespace ecosim {
namespace {

// The speed, seed and world fields, small enough for five rows in the group.
constexpr int kFieldHeight = 18;

QString ToQString(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

QAction* MakeAction(QWidget* window, const char* name, const QString& text,
                    const QKeySequence& key) {
    auto* action = new QAction(text, window);
    action->setObjectName(name);
    action->setShortcut(key);
    action->setToolTip(text + " (" + key.toString(QKeySequence::NativeText) + ")");
    // The window's shortcuts, wherever the focus is (an edit keeps the keys it types).
    window->addAction(action);
    return action;
}

QToolButton* ButtonFor(QAction* action, QWidget* parent, const char* name) {
    auto* button = new QToolButton(parent);
    button->setObjectName(name);
    // The button takes its text, tooltip and enabled state from the action, so FollowClock need
    // only change the action.
    button->setDefaultAction(action);
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    return button;
}

}  // namespace

RunControlGroup::RunControlGroup(RunClock& clock, QWidget* parent)
    : QFrame(parent), clock_(clock) {
    StyleAsBevel(this, "BevelRun", 170);
    // The parent must not be null: its window owns the actions and receives their shortcuts.
    QWidget* window = parent->window();
    pause_ = MakeAction(window, "ActionPause", "Pause", QKeySequence(Qt::Key_Space));
    step_ = MakeAction(window, "ActionStep", "Step", QKeySequence(Qt::Key_Right));
    // The clock is asked at each trigger, so one action both pauses and resumes.
    connect(pause_, &QAction::triggered, this, [this] { clock_.SetPaused(!clock_.IsPaused()); });
    connect(step_, &QAction::triggered, this, [this] { clock_.Step(); });

    // An action group is exclusive by default: checking one speed unchecks the last.
    speeds_ = new QActionGroup(this);
    speedChoice_ = new QComboBox(this);
    speedChoice_->setObjectName("ComboSpeed");
    // FollowClock uses the speed's number as the position in both the group and the box, so
    // kRunSpeeds must list the speeds in the order of their enum values, starting at 0.
    for (const RunSpeedInfo& info : kRunSpeeds) {
        QAction* action = MakeAction(window, "ActionSpeed", ToQString(info.label),
                                     QKeySequence(ToQString(info.shortcut)));
        action->setCheckable(true);
        action->setData(static_cast<int>(info.speed));
        speeds_->addAction(action);
        connect(action, &QAction::triggered, this,
                [this, speed = info.speed] { clock_.SetSpeed(speed); });
        speedChoice_->addItem(ToQString(info.label), static_cast<int>(info.speed));
    }
    speedChoice_->setToolTip("Speed (keys 1 to 5)");
    // activated comes only from the user's choice, so setCurrentIndex in FollowClock does not call
    // SetSpeed again.
    connect(speedChoice_, &QComboBox::activated, this, [this](int index) {
        clock_.SetSpeed(static_cast<RunSpeed>(speedChoice_->itemData(index).toInt()));
    });

    seedEdit_ = new QLineEdit(this);
    seedEdit_->setObjectName("EditSeed");
    seedEdit_->setPlaceholderText("calendar time");
    seedEdit_->setToolTip(
        "The seed of the next Start: a whole number, or empty for the calendar time");
    worldEdit_ = new QLineEdit(this);
    worldEdit_->setObjectName("EditWorld");
    worldEdit_->setPlaceholderText("image size");
    worldEdit_->setToolTip(
        "The world's size for the next Start, in pixels: WIDTHxHEIGHT, such as 1000x700 (the "
        "size ecosim-run uses), whatever the screen; the image scrolls where it is larger "
        "than the window. Empty: the size of the image below the strip.");

    copyCommand_ = MakeAction(window, "ActionCopyCommand", "Copy ecosim-run Command",
                              QKeySequence("Ctrl+Shift+C"));
    // Nothing to copy until ShowRunnerCommand brings a command that is not empty.
    copyCommand_->setEnabled(false);
    connect(copyCommand_, &QAction::triggered, this, [this] {
        QGuiApplication::clipboard()->setText(QString::fromStdString(command_));
    });
    runSeed_ = new QLabel("Run seed: none", this);
    runSeed_->setObjectName("StaticRunSeed");
    runSeed_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // A right click on the label lists the label's own actions, here the copy action.
    runSeed_->setContextMenuPolicy(Qt::ActionsContextMenu);
    runSeed_->addAction(copyCommand_);

    auto* grid = GroupLayout<QGridLayout>(this);
    grid->setHorizontalSpacing(4);
    grid->setVerticalSpacing(1);
    auto* buttons = new QHBoxLayout();
    buttons->setSpacing(2);
    buttons->addWidget(ButtonFor(pause_, this, "ButtonPause"));
    buttons->addWidget(ButtonFor(step_, this, "ButtonStep"));
    grid->addLayout(buttons, 0, 0, 1, 2);
    auto addRow = [&](int row, const char* labelName, const char* caption, QWidget* field) {
        auto* label = new QLabel(caption, this);
        label->setObjectName(labelName);
        field->setFixedHeight(kFieldHeight);
        grid->addWidget(label, row, 0);
        grid->addWidget(field, row, 1);
    };
    addRow(1, "StaticSpeed", "Speed:", speedChoice_);
    addRow(2, "StaticSeed", "Seed:", seedEdit_);
    addRow(3, "StaticWorld", "World:", worldEdit_);
    grid->addWidget(runSeed_, 4, 0, 1, 2);
    // The empty row below takes the spare height, which keeps the five rows together at the top.
    grid->setRowStretch(5, 1);

    connect(&clock_, &RunClock::StateChanged, this, &RunControlGroup::FollowClock);
    // No signal has come yet, so the first state is read directly.
    FollowClock();
}

std::string RunControlGroup::SeedText() const { return seedEdit_->text().toStdString(); }

void RunControlGroup::SetSeedText(const std::string& text) {
    seedEdit_->setText(QString::fromStdString(text));
}

std::string RunControlGroup::WorldText() const { return worldEdit_->text().toStdString(); }

void RunControlGroup::SetWorldText(const std::string& text) {
    worldEdit_->setText(QString::fromStdString(text));
}

void RunControlGroup::SetNextRunEnabled(bool enabled) {
    seedEdit_->setEnabled(enabled);
    worldEdit_->setEnabled(enabled);
}

void RunControlGroup::ShowRunSeed(std::uint32_t seed) {
    runSeed_->setText("Run seed: " + QString::number(seed));
}

void RunControlGroup::ShowRunnerCommand(const std::string& command, const std::string& caveat) {
    command_ = command;
    copyCommand_->setEnabled(!command.empty());
    QString tip = "The same run without a window (right-click or Ctrl+Shift+C to copy):\n" +
                  QString::fromStdString(command);
    if (!caveat.empty()) tip += "\n" + QString::fromStdString(caveat);
    runSeed_->setToolTip(tip);
}

void RunControlGroup::FollowClock() {
    pause_->setEnabled(clock_.IsActive());
    step_->setEnabled(clock_.IsActive());
    // Stop clears the pause, so the caption is Pause again after a run that ended paused.
    pause_->setText(clock_.IsPaused() ? "Resume" : "Pause");
    // The tooltip was set explicitly in MakeAction, so it does not follow the new text by itself.
    pause_->setToolTip(pause_->text() + " (Space)");
    const int speed = static_cast<int>(clock_.Speed());
    // setChecked does not emit triggered, so this does not go back to the clock.
    speeds_->actions().at(speed)->setChecked(true);
    speedChoice_->setCurrentIndex(speed);
}

}  // namespace ecosim
