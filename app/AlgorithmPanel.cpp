/*
 * Builds the panel with the start and stop buttons, the algorithm buttons and five parameter
 * fields, and carries values between these widgets and the run settings. The widgets themselves
 * hold the current state: the choice is the checked id of the button group, and the parameters are
 * plain text that is converted only when Fill or Parameters asks. Remember takes a snapshot of
 * choice and texts for Restore to put back, while Reset clears the choice and leaves that snapshot
 * alone.
 */
#include "app/AlgorithmPanel.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "app/AlgorithmButtons.h"
#include "app/Bevel.h"
#include "app/ParameterAdvice.h"
#include "app/ToolStrip.h"
#include "common/NumberText.h"
#include "common/ParameterUse.h"

namespace ecosim {
namespace {

// Reset puts these back, which differ from the opening ones in the discount rate and lambda.
const ParameterTexts kStopTexts{/*epsilon=*/"0.1", /*alpha=*/"0.1", /*discountRate=*/"1",
                                /*lambda=*/"0.1", /*beta=*/"0.1"};

// Passes the length along, because a string_view need not end in a NUL.
QString ToQString(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// Returns the pointer with its own type, so a widget can be created and named in one expression.
template <typename W>
W* Named(W* widget, const char* name) {
    widget->setObjectName(name);
    return widget;
}

}  // namespace

// The widgets get the panel as their parent, so Qt deletes them with it and the raw pointers need
// no cleanup. The layout runs from left to right: run buttons, two columns of algorithms,
// parameter fields.
AlgorithmPanel::AlgorithmPanel(QWidget* parent) : QFrame(parent) {
    StyleAsBevel(this, "BevelAlg", 453);
    auto* row = GroupLayout<QHBoxLayout>(this);
    row->setSpacing(8);

    auto* runColumn = new QVBoxLayout();
    runColumn->setSpacing(4);
    auto* start = Named(new QPushButton("Start Ecosystem", this), "ButtonEcoStart");
    auto* stop = Named(new QPushButton("Stop Ecosystem", this), "ButtonEcoStop");
    ToolStrip::FitToCaption(start);
    ToolStrip::FitToCaption(stop);
    connect(start, &QPushButton::clicked, this, &AlgorithmPanel::StartPressed);
    connect(stop, &QPushButton::clicked, this, &AlgorithmPanel::StopPressed);
    runColumn->addWidget(start);
    runColumn->addWidget(stop);
    runColumn->addStretch(1);
    row->addLayout(runColumn);

    algorithms_ = new QButtonGroup(this);
    // The height inside the margins is shared among seven rows in both columns, so the buttons of
    // the shorter column line up with those of the longer one.
    const int rowHeight = (kBevelHeight - 2 * kGroupMargin) / kAlgorithmRows;
    // Takes its argument as auto because the two button arrays differ in length and therefore in
    // type.
    auto addColumn = [&](const auto& buttons) {
        auto* column = new QVBoxLayout();
        column->setSpacing(0);
        for (const AlgorithmButton& b : buttons) {
            auto* radio = Named(new QRadioButton(ToQString(InfoOf(b.kind).caption), this), b.name);
            radio->setFixedHeight(rowHeight);
            // The id is the number of the kind, which Checked casts back and Offers and Check look
            // up. It must not be negative: QButtonGroup uses -1 for no button.
            algorithms_->addButton(radio, static_cast<int>(b.kind));
            column->addWidget(radio);
        }
        column->addStretch(1);
        row->addLayout(column);
    };
    addColumn(kLeftAlgorithms);
    addColumn(kRightAlgorithms);

    auto* edits = new QGridLayout();
    edits->setHorizontalSpacing(4);
    edits->setVerticalSpacing(1);
    int editRow = 0;
    const auto Default = [](LearningParameter parameter) {
        return QString::fromStdString(DefaultParameterText(parameter));
    };
    // Each call fills the next grid row, so the order of the calls below is the order on screen,
    // and also the order in which the Tab key visits the fields.
    auto addEdit = [&](const char* labelName, const char* caption, const char* editName,
                       const QString& text) {
        auto* label = Named(new QLabel(caption, this), labelName);
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        auto* edit = Named(new QLineEdit(text, this), editName);
        edit->setFixedWidth(48);
        edit->setFixedHeight(19);
        edits->addWidget(label, editRow, 0);
        edits->addWidget(edit, editRow, 1);
        ++editRow;
        return edit;
    };
    editEpsilon_ = addEdit("StaticEpsilon", "Epsilon:", "EditEpsilon",
                           Default(LearningParameter::Epsilon));
    editAlpha_ = addEdit("StaticAlpha", "Alpha:", "EditAlpha", Default(LearningParameter::Alpha));
    editDRate_ = addEdit("StaticDRate", "Discount Rate:", "EditDRate",
                         Default(LearningParameter::DiscountRate));
    editLambda_ = addEdit("StaticTextLambda", "Lambda:", "EditLambda",
                          Default(LearningParameter::Lambda));
    editBeta_ = addEdit("StaticTextBeta", "Beta:", "EditBeta", Default(LearningParameter::Beta));
    // The empty row after the last field takes the spare height, which keeps the fields together
    // at the top.
    edits->setRowStretch(editRow, 1);
    row->addLayout(edits);
}

// Returns nothing on success and the refusal otherwise. Settings are written only after both the
// choice and all parameters are accepted, so a refusal leaves them as they were. The choice is
// checked first, and its refusal comes before that of a bad number.
std::optional<PanelRefusal> AlgorithmPanel::Fill(RunSettings& settings) const {
    const std::optional<ControllerKind> kind = Checked();
    if (!kind) return PanelRefusal{{"Please choose a control algorithm", "", false, ""}, "", true};
    auto parameters = Parameters();
    if (auto* refused = std::get_if<PanelRefusal>(&parameters)) return *refused;
    settings.start.controllerKind = *kind;
    settings.start.parameters = std::get<AgentParameters>(parameters);
    return std::nullopt;
}

std::variant<AgentParameters, PanelRefusal> AlgorithmPanel::Parameters() const {
    // Read once, so that the field blamed below is judged by the very texts that failed to
    // convert.
    const ParameterTexts texts = Texts();
    ParameterReading reading = ReadAgentParameters(texts);
    if (auto* parameters = std::get_if<AgentParameters>(&reading)) return *parameters;
    // The conversion's own message in the box, with the field and what it takes below it
    // and in the status bar.
    const std::string& conversion = std::get<std::string>(reading);
    PanelRefusal refusal{ErrorMessage(conversion), conversion};
    // If no single field can be named, the refusal keeps just the message of the conversion.
    if (const std::optional<ParameterField> field = RefusedField(texts)) {
        refusal.message.detail = ParameterAdvice(*field, TextOf(texts, *field));
        refusal.status = refusal.message.detail;
    }
    return refusal;
}

std::optional<ControllerKind> AlgorithmPanel::Checked() const {
    // The id is -1 while no button is checked, as before the first choice and after Reset.
    const int id = algorithms_->checkedId();
    if (id < 0) return std::nullopt;
    return static_cast<ControllerKind>(id);
}

// The group returns a null pointer for an id that was never added, so this holds for the kinds in
// the two button arrays.
bool AlgorithmPanel::Offers(ControllerKind kind) const {
    return algorithms_->button(static_cast<int>(kind)) != nullptr;
}

// The kind must have a button, since the looked-up pointer is used at once; ask Offers first for a
// kind from elsewhere. The exclusive group unchecks the former choice by itself.
void AlgorithmPanel::Check(ControllerKind kind) {
    algorithms_->button(static_cast<int>(kind))->setChecked(true);
}

// Has the same precondition as Check. The texts are given by position in the order epsilon, alpha,
// discount rate, lambda, beta; as all are strings, swapping two would still compile.
void AlgorithmPanel::Show(ControllerKind kind, const AgentParameters& parameters) {
    Check(kind);
    SetTexts({FormatShortest(parameters.epsilon), FormatShortest(parameters.alpha),
              FormatShortest(parameters.discountRate), FormatShortest(parameters.lambda),
              FormatShortest(parameters.beta)});
}

ParameterTexts AlgorithmPanel::Texts() const {
    return {editEpsilon_->text().toStdString(), editAlpha_->text().toStdString(),
            editDRate_->text().toStdString(), editLambda_->text().toStdString(),
            editBeta_->text().toStdString()};
}

void AlgorithmPanel::SetTexts(const ParameterTexts& texts) {
    editEpsilon_->setText(QString::fromStdString(texts.epsilon));
    editAlpha_->setText(QString::fromStdString(texts.alpha));
    editDRate_->setText(QString::fromStdString(texts.discountRate));
    editLambda_->setText(QString::fromStdString(texts.lambda));
    editBeta_->setText(QString::fromStdString(texts.beta));
}

// Disabling changes neither the checked button nor the texts, so Checked, Texts and Fill still
// answer while the panel is locked.
void AlgorithmPanel::SetChoosable(bool choosable) {
    for (QAbstractButton* button : algorithms_->buttons()) button->setEnabled(choosable);
    for (QLineEdit* edit : {editEpsilon_, editAlpha_, editDRate_, editLambda_, editBeta_}) {
        edit->setEnabled(choosable);
    }
}

// Without a checked button the earlier snapshot stays. The texts are kept as typed, even if they
// would not convert.
void AlgorithmPanel::Remember() {
    if (const std::optional<ControllerKind> kind = Checked()) last_ = Choice{*kind, Texts()};
}

// Does nothing until Remember has stored a choice. The stored kind came from a checked button, so
// Check will find it.
void AlgorithmPanel::Restore() {
    if (!last_) return;
    Check(last_->kind);
    SetTexts(last_->texts);
}

void AlgorithmPanel::Reset() {
    // An exclusive group keeps one button checked; let go of it for a moment.
    algorithms_->setExclusive(false);
    // The group must be made exclusive again after this loop, or several algorithms could be
    // checked at once.
    for (QAbstractButton* button : algorithms_->buttons()) button->setChecked(false);
    algorithms_->setExclusive(true);
    SetTexts(kStopTexts);
}

}  // namespace ecosim
