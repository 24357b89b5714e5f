#pragma once

#include <optional>

#include <QDockWidget>

#include "world/AgentReport.h"

class QLabel;
class QTableWidget;

namespace ecosim {

// The side panel that shows one agent: its role, swarm number, state, behaviour and
// energy, and its controller's values (or preferences) and probabilities for the actions
// of its current state, the row of its current behaviour marked.
class InspectorDock final : public QDockWidget {
    Q_OBJECT

public:
    explicit InspectorDock(QWidget* parent);

    // The agent as it is now; none: nothing selected, or the agent with that id is gone.
    void Show(const std::optional<AgentReport>& report, std::optional<int> goneId = {});

    QLabel* Summary() const { return summary_; }
    QTableWidget* Actions() const { return actions_; }

private:
    QLabel* summary_;
    QTableWidget* actions_;
};

}  // namespace ecosim
