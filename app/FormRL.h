#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QMainWindow>

#include "app/Magnifier.h"
#include "app/Messages.h"
#include "app/RunSpeed.h"
#include "app/TickRate.h"
#include "common/Types.h"
#include "ecosystem/Ecosystem.h"
#include "ecosystem/ParameterTexts.h"

class QAbstractButton;
class QAction;
class QActionGroup;
class QButtonGroup;
class QCheckBox;
class QFrame;
class QImage;
class QLineEdit;
class QMenuBar;

namespace ecosim {

class ChartsDock;
class ColourPanel;
class ImageArea;
class ImageView;
class InspectorDock;
class RunClock;
class RunControlGroup;
class StatusLine;
struct RecordFacts;
class ToolStrip;

// The main window: the tool strip with every control of a run above the image the world
// is drawn on. It owns the ecosystem, reads its controls into it when a run starts, at
// every environment tick and at every placement, and drives it with its run clock: the
// main tick every 200 ms (followed by a repaint) and the environment tick every 5000 ms,
// or faster, paused, or a tick at a time.
//
// Around the image: the charts and the inspector in docks at the right, the status bar
// below. They read the world through queries, after each tick and whenever the scene is
// shown; none of them changes it.
class TFormRL final : public QMainWindow {
    Q_OBJECT

public:
    // The world is this much shorter than the image panel.
    static constexpr int kWorldHeightInset = 5;
    // A press on the image selects the nearest agent within this many pixels.
    static constexpr int kPickDistance = 6;

    // Run records go to Program_Data under workingDirectory.
    explicit TFormRL(std::string workingDirectory = ".", QWidget* parent = nullptr);
    ~TFormRL() override;

    // Where message boxes go; modal boxes over this window unless replaced.
    void SetMessageSink(MessageSink sink) { showMessage_ = std::move(sink); }
    // Where questions go; modal boxes over this window unless replaced.
    void SetQuestionSink(QuestionSink sink) { ask_ = std::move(sink); }

    Ecosystem& GetEcosystem() { return *ecosystem_; }
    RunClock& Clock() { return *clock_; }
    ChartsDock& Charts() { return *charts_; }
    // Between a Start and the Stop, paused or not.
    bool IsRunning() const;
    void CheckAlgorithm(ControllerKind kind);
    // The five parameter edits' texts.
    ParameterTexts Texts() const;
    void SetParameterTexts(const ParameterTexts& texts);
    // The seed field: empty for the calendar time.
    void SetSeedText(const std::string& text);
    // The world size field: "WIDTHxHEIGHT", or empty for the image's size.
    void SetWorldText(const std::string& text);
    void SetSpeed(RunSpeed speed);
    // How large the world's picture is shown (View, Magnify); the world stays as it is.
    void SetMagnification(Magnification magnification);
    Magnification GetMagnification() const;
    // Whether the next Start writes run records (Run, Write Records); fixed during a run.
    void SetRecordsOn(bool on);
    bool RecordsOn() const;
    // The size of the run's records past which the window warns, once per run; 0: never.
    void SetRecordsWarningBytes(long long bytes);
    long long RecordsWarningBytes() const { return recordsWarningBytes_; }
    static constexpr long long kDefaultRecordsWarningBytes = 1'000'000'000;
    // The threads of the world's passes that split without changing it (ecosim-run's
    // --threads), for this world and every world opened later.
    void SetThreads(int threads);
    int Threads() const { return threads_; }
    // Ends the program after this main tick of a run, as closing the window would; 0: never.
    void SetTickLimit(long long ticks) { tickLimit_ = ticks; }
    // Where the closing report goes (standard output unless replaced).
    void SetReportSink(std::function<void(const std::string&)> sink) {
        report_ = std::move(sink);
    }
    // What closing the window says of the active run: the tick it stopped after and the
    // ecosim-run command that makes it again; empty without a run.
    std::string ClosingReport() const;
    // The ecosim-run command of the active run, and why it would not give the same
    // records if it would not (empty when it would).
    std::string RunnerCommandLine() const;
    std::string ReplayCaveat() const;
    // The objectId of the agent the inspector shows, if any.
    std::optional<int> SelectedAgent() const { return selectedAgent_; }

    // Once the window has its size: the two charts get three fifths of the docks' height,
    // the inspector's summary and table the rest.
    void ShareDockHeight();

    // The scene as last drawn, one pixel per world pixel, as a PNG file; the status bar says
    // where it went and which main tick it shows. False, with a message, when the file
    // cannot be written.
    bool SaveImage(const QString& file);

    // File, Save World...: the running world into a checkpoint, which ecosim-run --resume
    // and Open World go on from; false, with a message, when there is none or the file
    // cannot be written.
    bool SaveWorld(const std::string& file);
    // File, Open World...: a saved world, with its records in this window's data folder (in
    // place, or copied there), running on paused; the controls show its algorithm, its
    // parameters, its seed and its size. Refused, with a message and the window unchanged,
    // while a run is active, for a checkpoint that is not whole or whose records do not
    // match, and for an algorithm this window has no button for.
    bool OpenWorld(const std::string& file);

    // Run, Restore Last Parameters, after a Stop: the algorithm and the five texts of the
    // last run back in their controls, which Stop reset.
    void RestoreLastParameters();
    // What the empty world's picture says before there is a run.
    static constexpr const char* kEmptyWorldHint =
        "Choose an algorithm above and press Start Ecosystem, or press Add Agent and click "
        "here to place one.";

    // The event handlers, connected to their controls; public so that they can be driven
    // without a mouse.
    void ButtonEcoStartClick();
    void ButtonEcoStopClick();
    void TimerMainTimer();
    void TimerEnviroTimer();
    void ImageMainMouseDown(int x, int y);

protected:
    // A run ends between two main ticks, with every waiting record written out and the
    // closing report given.
    void closeEvent(QCloseEvent* event) override;

private:
    // The tool strip's groups, left to right (FormRLControls.cpp).
    void BuildControls();
    QFrame* BuildDisplayGroup();
    QFrame* BuildPlacementGroup();
    QFrame* BuildStatusGroup();
    QFrame* BuildAlgorithmGroup();
    QFrame* BuildLegendGroup();
    // The clock, the docks, the status bar and the menus (FormRLExtras.cpp).
    void BuildExtras();
    void BuildMenus();
    void AskAndSaveImage();
    bool SavePicture(const QImage& picture, long long tick, const QString& file);
    void AskAndSaveWorld();
    void AskAndOpenWorld();
    // The window's feeds from the world: made again for a world opened.
    void ConnectEcosystem();
    // The controls of a run that begins, from Start or from a saved world.
    void BeginRun();
    // A new run: the charts emptied, nothing selected.
    void StartExtras();

    void SetTexts(const ParameterTexts& texts);
    // A refused Start or placement: the problem in the status bar and in a message box.
    void Refuse(const std::string& problem);
    void RefuseParameters(const std::string& conversionMessage);
    void SetAlgorithmControlsEnabled(bool enabled);
    void UncheckAlgorithms();
    void ShowLamps();
    DisplayOptions Display() const;
    void EnvironmentTick();
    // Draws the whole scene into the image and asks Qt to show it.
    void PaintScene();
    // The scene (unless told not to), the status bar, the charts and the inspector, as the
    // world is now.
    void ShowWorld(bool scene = true);
    void ShowSelection();
    void SelectAgentAt(int x, int y);
    // The status bar's facts about the records, and the warning when they grow large.
    RecordFacts RecordsNow() const;
    void WarnOfLargeRecords(long long bytes);
    void AskRecordsWarningSize();
    // The run ends, as the window closes: records written out, the report given.
    void EndRun();
    // Start pressed during a run: whether to end it for a new one, asked with the run
    // waiting; when so, the run has ended.
    bool EndRunForNewStart();

    // Replaced whole when a saved world is opened.
    std::unique_ptr<Ecosystem> ecosystem_;
    MessageSink showMessage_;
    QuestionSink ask_;
    std::function<void(const std::string&)> report_;
    std::optional<int> selectedAgent_;
    TickRate tickRate_;
    long long recordsWarningBytes_ = kDefaultRecordsWarningBytes;
    int threads_ = 1;
    long long tickLimit_ = 0;
    long long paintedTick_ = 0;  // the main tick the picture shows
    // Of the last run started: what Restore Last Parameters puts back.
    struct {
        std::optional<ControllerKind> kind;
        ParameterTexts texts;
    } lastRun_;
    // Of the run now active.
    struct {
        bool warnedOfSize = false;
        // Why its ecosim-run command would not make it again.
        bool objectsBeforeStart = false;
        bool placedDuringRun = false;
        bool populationChanged = false;
        // Of a run that went on from a saved world: the file, the run's own command, and
        // the population options the file had.
        std::string openedFrom;
        std::string openedDirectory;  // where the world was saved from
        std::vector<std::string> command;
        PopulationOptions openedPopulation;
        bool openedNoticeShown = false;  // "Resumed at ..., paused", until it goes on
        std::string started;  // for its manifest
    } run_;

    // Controls, owned by their Qt parents.
    QMenuBar* menuBar_ = nullptr;
    ToolStrip* toolStrip_ = nullptr;
    QWidget* panelTool_ = nullptr;  // the strip's groups stand on it
    ImageArea* imageArea_ = nullptr;
    QWidget* panelImageMain_ = nullptr;
    ImageView* imageMain_ = nullptr;
    QCheckBox* checkBoxAgentNRG_ = nullptr;
    QCheckBox* checkBoxDisplaySensor_ = nullptr;
    QCheckBox* checkBoxGAgents_ = nullptr;
    QCheckBox* checkBoxKAgents_ = nullptr;
    QCheckBox* checkBoxGAdv_ = nullptr;
    QAbstractButton* speedButtonAddAgent_ = nullptr;
    QAbstractButton* speedButtonAddAdversary_ = nullptr;
    ColourPanel* panelSunny_ = nullptr;
    ColourPanel* panelWindy_ = nullptr;
    ColourPanel* panelLightning_ = nullptr;
    ColourPanel* panelEMF_ = nullptr;
    QButtonGroup* algorithms_ = nullptr;  // ids are ControllerKind values
    QLineEdit* editEpsilon_ = nullptr;
    QLineEdit* editAlpha_ = nullptr;
    QLineEdit* editDRate_ = nullptr;
    QLineEdit* editLambda_ = nullptr;
    QLineEdit* editBeta_ = nullptr;
    RunClock* clock_ = nullptr;
    RunControlGroup* runControl_ = nullptr;
    QAction* recordsAction_ = nullptr;
    QAction* restoreAction_ = nullptr;
    QAction* saveWorldAction_ = nullptr;
    QAction* openWorldAction_ = nullptr;
    QActionGroup* magnifyActions_ = nullptr;  // data: the Magnification
    StatusLine* statusLine_ = nullptr;
    ChartsDock* charts_ = nullptr;
    InspectorDock* inspector_ = nullptr;
};

}  // namespace ecosim
