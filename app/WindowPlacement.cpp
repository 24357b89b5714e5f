#include "app/WindowPlacement.h"

#include <QEvent>
#include <QScreen>
#include <QTimer>
#include <QWidget>

namespace ecosim {
namespace {

// Watches the window's sizes until it calls ready, then goes.
class FinalSizeWatch final : public QObject {
public:
    FinalSizeWatch(QWidget& window, std::function<void()> ready)
        : QObject(&window), window_(window), ready_(std::move(ready)) {
        settle_.setSingleShot(true);
        settle_.setInterval(kSizeSettles);
        connect(&settle_, &QTimer::timeout, this, &FinalSizeWatch::Finish);
        deadline_.setSingleShot(true);
        connect(&deadline_, &QTimer::timeout, this, &FinalSizeWatch::NoAnswer);
        deadline_.start(kWaitForWindowManager);
        window.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        const bool moved = event->type() == QEvent::Resize || event->type() == QEvent::Move;
        if (watched == &window_ && moved && CoversScreen()) {
            settle_.start();  // maximised, by a manager or by itself: wait until it holds
        }
        return QObject::eventFilter(watched, event);
    }

private:
    // Whether the window with its frame fills its screen's available area: Qt's own
    // adjustments to a window's size (to its minimum, say) do not.
    bool CoversScreen() const {
        const QRect area = window_.screen()->availableGeometry();
        const QRect frame = window_.frameGeometry();
        return frame.width() >= area.width() - kSlack && frame.height() >= area.height() - kSlack;
    }
    static constexpr int kSlack = 2;

    void NoAnswer() {
        if (settle_.isActive()) return;  // a size arrived and is settling
        if (!sizedByItself_) {
            // No manager took the window in hand: it takes the screen's available area.
            sizedByItself_ = true;
            const QRect area = window_.screen()->availableGeometry();
            window_.setGeometry(area);
            deadline_.start(kWaitForOwnSizing);
            return;
        }
        Finish();
    }

    void Finish() {
        settle_.stop();
        deadline_.stop();
        window_.removeEventFilter(this);
        const std::function<void()> ready = std::move(ready_);
        deleteLater();
        if (ready) ready();
    }

    QWidget& window_;
    std::function<void()> ready_;
    QTimer settle_;
    QTimer deadline_;
    bool sizedByItself_ = false;
};

}  // namespace

void ShowMaximisedThen(QWidget& window, std::function<void()> ready) {
    new FinalSizeWatch(window, std::move(ready));
    window.showMaximized();
}

}  // namespace ecosim
