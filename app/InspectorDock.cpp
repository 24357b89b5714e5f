#include "app/InspectorDock.h"

#include <QHeaderView>
#include <QLabel>
#include <QTableWidget>
#include <QVBoxLayout>

#include "app/ScrollingBody.h"
#include "common/NumberText.h"

namespace ecosim {
namespace {

// A string_view need not end in a null character, so its length goes along.
QString ToQString(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// Every number as the records write it: six significant digits.
QString Number(double value) { return QString::fromStdString(FormatGeneral6(value)); }

QString SummaryText(const AgentReport& r) {
    // Each arg() fills the lowest marker still left, so the calls must stay in the order %1 to %7;
    // a new row needs its marker and its arg() at the same place.
    return QString(
               "<b>Agent %1</b><table>"
               "<tr><td>Role:</td><td>%2</td></tr>"
               "<tr><td>Swarm:</td><td>%3</td></tr>"
               "<tr><td>State:</td><td>%4</td></tr>"
               "<tr><td>Behaviour:</td><td>%5</td></tr>"
               "<tr><td>Energy:</td><td>%6</td></tr>"
               "<tr><td>Controller:</td><td>%7</td></tr></table>")
        .arg(r.objectId)
        .arg(ToQString(r.role))
        .arg(r.swarmNumber)
        .arg(r.state)
        .arg(ToQString(BehaviourName(r.behaviour)))
        .arg(Number(r.energy))
        .arg(ToQString(InfoOf(r.controllerKind).caption));
}

}  // namespace

InspectorDock::InspectorDock(QWidget* parent) : QDockWidget("Inspector", parent) {
    setObjectName("DockInspector");
    setFeatures(QDockWidget::DockWidgetClosable | QDockWidget::DockWidgetMovable |
                QDockWidget::DockWidgetFloatable);
    auto* body = new QWidget(this);
    auto* layout = new QVBoxLayout(body);
    layout->setContentsMargins(6, 4, 6, 4);
    summary_ = new QLabel(body);
    summary_->setObjectName("InspectorSummary");
    summary_->setTextFormat(Qt::RichText);
    summary_->setWordWrap(true);
    actions_ = new QTableWidget(0, 3, body);
    actions_->setObjectName("InspectorActions");
    actions_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    actions_->setSelectionMode(QAbstractItemView::NoSelection);
    actions_->verticalHeader()->setVisible(false);
    // Rows as high as their text: the twelve behaviours of a state fit without scrolling.
    actions_->verticalHeader()->setDefaultSectionSize(actions_->fontMetrics().height() + 4);
    actions_->horizontalHeader()->setStretchLastSection(true);
    actions_->setHorizontalHeaderLabels({"Behaviour", "Value", "Probability"});
    // The table takes the room the dock has, scrolling its own rows below a few: a dock
    // lower than all twelve then needs no scroll bar of its own.
    actions_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Ignored);
    actions_->setMinimumHeight(actions_->horizontalHeader()->sizeHint().height() +
                               4 * actions_->verticalHeader()->defaultSectionSize());
    actions_->horizontalHeader()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    layout->addWidget(summary_);
    layout->addWidget(actions_, 1);
    // A dock lower than the report scrolls rather than making the window taller than its
    // screen, which would end its maximised state.
    setWidget(ScrollingBody(body, this));
    Show(std::nullopt);
}

void InspectorDock::Show(const std::optional<AgentReport>& report, std::optional<int> goneId) {
    // goneId counts only when there is no report.
    if (!report) {
        summary_->setText(goneId ? QString("Agent %1 is gone.").arg(*goneId)
                                 : QString("Press on an agent in the image to inspect it."));
        actions_->setRowCount(0);
        return;
    }
    summary_->setText(SummaryText(*report));
    actions_->setHorizontalHeaderLabels(
        {"Behaviour", report->preferences ? "Preference" : "Value", "Probability"});
    // Cells within the new row count survive and the rest are deleted: going from 12 actions to 8
    // and back to 12 leaves the last four rows without items, which the loop then creates.
    actions_->setRowCount(static_cast<int>(report->actions.size()));
    for (int row = 0; row < actions_->rowCount(); ++row) {
        const AgentReport::Action& a = report->actions[row];
        const QString cells[] = {ToQString(BehaviourName(a.behaviour)), Number(a.value),
                                 Number(a.probability)};
        const bool current = a.behaviour == report->behaviour;
        for (int column = 0; column < 3; ++column) {
            QTableWidgetItem* item = actions_->item(row, column);
            if (item == nullptr) {
                item = new QTableWidgetItem();
                // The table owns the item from here on.
                actions_->setItem(row, column, item);
            }
            item->setText(cells[column]);
            QFont font = item->font();
            // Set for false as well, since a reused cell may still be bold from the previous
            // report.
            font.setBold(current);
            item->setFont(font);
        }
    }
}

}  // namespace ecosim
