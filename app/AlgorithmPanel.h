#pragma once

#include <optional>
#include <string>
#include <variant>

#include <QFrame>

#include "app/Messages.h"
#include "common/Types.h"
#include "ecosystem/Ecosystem.h"
#include "ecosystem/ParameterTexts.h"
#include "ecosystem/RunSettings.h"

class QButtonGroup;
class QLineEdit;

namespace ecosim {

// What the panel turns down instead of a run's settings: the box to show, and the status
// bar's line (none when empty).
struct PanelRefusal {
    Message message;
    std::string status;
    bool noAlgorithm = false;  // no button checked, as against a field that is not a number
};

// The tool strip's algorithm group: Start and Stop, the twelve algorithm buttons (one
// exclusive group, whichever column they stand in) and the five parameter fields. It turns
// its buttons and fields into the algorithm and parameters of the next run, and keeps
// those of the last run for Restore Last Parameters.
class AlgorithmPanel final : public QFrame {
    Q_OBJECT

public:
    explicit AlgorithmPanel(QWidget* parent);

    // The checked button's algorithm and the fields read into the settings of a Start;
    // what is turned down otherwise, the settings as they were.
    std::optional<PanelRefusal> Fill(RunSettings& settings) const;
    // The fields read as the parameters of an agent placed with the mouse.
    std::variant<AgentParameters, PanelRefusal> Parameters() const;

    std::optional<ControllerKind> Checked() const;
    bool Offers(ControllerKind kind) const;
    void Check(ControllerKind kind);
    // A run's algorithm and its parameters in their shortest texts.
    void Show(ControllerKind kind, const AgentParameters& parameters);
    ParameterTexts Texts() const;
    void SetTexts(const ParameterTexts& texts);
    // The buttons and fields take changes between runs only.
    void SetChoosable(bool choosable);

    // A run begins with the panel as it stands: what Restore puts back.
    void Remember();
    bool HasRemembered() const { return last_.has_value(); }
    void Restore();
    // After Stop: no button checked, the fields at their texts after a run.
    void Reset();

signals:
    void StartPressed();
    void StopPressed();

private:
    QButtonGroup* algorithms_;  // ids are ControllerKind values
    QLineEdit* editEpsilon_;
    QLineEdit* editAlpha_;
    QLineEdit* editDRate_;
    QLineEdit* editLambda_;
    QLineEdit* editBeta_;
    struct Choice {
        ControllerKind kind;
        ParameterTexts texts;
    };
    std::optional<Choice> last_;
};

}  // namespace ecosim
