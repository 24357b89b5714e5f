// The window's menus, and what their items do that no other control does: the picture
// saved, its magnification, the records switch and the size they are warned of past. The
// saved worlds are in FormRLWorldFiles.cpp.
#include <algorithm>

#include <QAction>
#include <QActionGroup>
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
#include "app/RunControlGroup.h"
#include "app/StatusLine.h"
#include "common/ByteSize.h"

namespace ecosim {

// Called at the end of BuildExtras, because it takes actions from the run control and both docks
// and adds to the menu bar that BuildControls made. Items with lasting state are kept in members,
// since other methods read or switch them later.
void TFormRL::BuildMenus() {
    QMenu* file = menuBar_->addMenu("&File");
    QAction* save = file->addAction("Save &Image...", this, &TFormRL::AskAndSaveImage);
    save->setObjectName("ActionSaveImage");
    save->setShortcut(QKeySequence::Save);
    file->addSeparator();
    saveWorldAction_ = file->addAction("Save &World...", this, &TFormRL::AskAndSaveWorld);
    saveWorldAction_->setObjectName("ActionSaveWorld");
    // Disabled at first because no run is active when the menus are built. SaveWorld checks for an
    // active run itself, so it does not depend on this state.
    saveWorldAction_->setEnabled(false);
    openWorldAction_ = file->addAction("&Open World...", this, &TFormRL::AskAndOpenWorld);
    openWorldAction_->setObjectName("ActionOpenWorld");
    openWorldAction_->setShortcut(QKeySequence::Open);
    file->addSeparator();
    QAction* quit = file->addAction("&Quit", this, &QWidget::close);
    quit->setShortcut(QKeySequence::Quit);

    QMenu* run = menuBar_->addMenu("&Run");
    // Qt menus do not show the tooltips of their items unless told to.
    run->setToolTipsVisible(true);
    // These are the run control's own action objects and not copies, so their enabled and checked
    // states are the same in the menu as there.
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
    // The action's check mark is the only place the window keeps this choice: SetRecordsOn writes
    // it and RecordsOn reads it.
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
    // A dock's own toggle action shows and hides it, and its check mark follows the dock even when
    // the user closes it by its title bar.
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
    // An action group is exclusive by default, so checking one size unchecks the one before.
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
        // Only the mark is set here, and the image area is not told. The mark must therefore match
        // the size the area starts with.
        action->setChecked(size.magnification == Magnification::x1);
        action->setShortcut(QKeySequence(Qt::CTRL | size.key));
        // SetMagnification finds the action to check by this number.
        action->setData(static_cast<int>(size.magnification));
        action->setToolTip("Only the picture changes: the world, its coordinates and its "
                           "records are the same at every size");
        magnifyActions_->addAction(action);
        // Connected to triggered, which only the user's choice sends, and not to toggled.
        // SetMagnification checks the action itself, and with toggled that would call it again.
        // The size is captured by value because the signal comes long after the loop has ended.
        connect(action, &QAction::triggered, this,
                [this, m = size.magnification] { SetMagnification(m); });
    }
    view->addSeparator();
    QAction* records = view->addAction("Each Leader's &Reward Record");
    records->setObjectName("ActionChartRecords");
    records->setCheckable(true);
    // The mark is taken from the charts before the connection is made, so setting it does not call
    // back into them.
    records->setChecked(charts_->RecordsShown());
    connect(records, &QAction::toggled, charts_, &ChartsDock::SetRecordsShown);
}

// Serves the menu and direct calls alike. It first brings the check mark into line, which changes
// nothing when the menu was the caller, and then resizes the picture.
void TFormRL::SetMagnification(Magnification magnification) {
    for (QAction* action : magnifyActions_->actions()) {
        if (action->data().toInt() == static_cast<int>(magnification)) action->setChecked(true);
    }
    imageArea_->SetMagnification(magnification);
    // The agent the inspector shows stays in view, once the panel knows its new scroll
    // ranges.
    if (const std::optional<QPoint> marker = imageMain_->Marker()) {
        // The marker's place is copied, since by the time the timer fires the selection may be
        // gone. The scale is read only then, so it is the one in force at that moment.
        QTimer::singleShot(0, this, [this, at = *marker] {
            const double scale = imageArea_->Scale();
            constexpr int kRoom = 60;  // around it, in screen pixels
            // World coordinates become picture pixels, cut to whole numbers: at a scale of 2.5 the
            // point (101, 40) becomes (252, 100).
            imageArea_->ensureVisible(static_cast<int>(at.x() * scale),
                                      static_cast<int>(at.y() * scale), kRoom, kRoom);
        });
    }
}

Magnification TFormRL::GetMagnification() const { return imageArea_->GetMagnification(); }

void TFormRL::SetRecordsOn(bool on) { recordsAction_->setChecked(on); }

bool TFormRL::RecordsOn() const { return recordsAction_->isChecked(); }

// Zero means no warning, and negative sizes become zero. The mark that a run has already been
// warned about is not touched, so a new limit brings no second warning in that run.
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
    // Cancel leaves the limit as it was. An empty text confirmed with OK still goes on to be
    // parsed.
    if (!ok) return;
    const std::optional<long long> bytes = ParseByteSize(text.trimmed().toStdString());
    // Text that cannot be read as a size is answered with a message, and the old limit stays.
    if (!bytes) {
        showMessage_(ErrorMessage("'" + text.toStdString() +
                                  "' is not a size: give a number of bytes with k, M, G or T, "
                                  "such as 500 MB or 2 GB, or 0 for no warning."));
        return;
    }
    SetRecordsWarningBytes(*bytes);
}

// Saves the picture now on view without asking for a name. The tick passed along is that of the
// last painting, which may lie behind the world's own tick.
bool TFormRL::SaveImage(const QString& file) {
    return SavePicture(imageMain_->Picture(), paintedTick_, file);
}

// Writes PNG whatever the file's extension says. A failure is told both in the status line and in
// a message, and the caller gets false.
bool TFormRL::SavePicture(const QImage& picture, long long tick, const QString& file) {
    if (!picture.save(file, "PNG")) {
        const std::string problem = "Cannot write the image to " + file.toStdString() + ".";
        statusLine_->ShowMessage(QString::fromStdString(problem), MessageKind::Error);
        showMessage_(ErrorMessage(problem));
        return false;
    }
    // The file name is filled in last, so a percent sign and digit inside it are not taken for a
    // place to fill.
    statusLine_->ShowMessage(QString("Image of main tick %1 saved to %2").arg(tick).arg(file),
                             MessageKind::Info);
    return true;
}

void TFormRL::AskAndSaveImage() {
    // The picture as it is when asked for, named by the tick it shows; the world may go on
    // while the file is chosen.
    const QImage picture = imageMain_->Picture().copy();
    // Taken together with the copy above, because the dialog runs its own event loop, in which
    // ticks and repaints can go on. Reading it afterwards could name a later tick than the picture
    // shows.
    const long long tick = paintedTick_;
    const std::string_view algorithm = InfoOf(GetEcosystem().Algorithm()).name;
    // For seed 7 at tick 1200 the name ends in "-seed7-tick1200.png".
    const QString suggested =
        QString("ecosim-%1-seed%2-tick%3.png")
            .arg(QString::fromUtf8(algorithm.data(), static_cast<qsizetype>(algorithm.size())))
            .arg(GetEcosystem().Seed())
            .arg(tick);
    const QString file =
        QFileDialog::getSaveFileName(this, "Save Image", suggested, "PNG images (*.png)");
    // The name is empty when the dialog was cancelled, and then nothing is written.
    if (!file.isEmpty()) SavePicture(picture, tick, file);
}

}  // namespace ecosim
