/*
 * Lays out groups of controls from left to right on a fixed-size panel inside a scroll area.
 * AddGroup places each group after right_, the edge of the last one, and widens the panel to
 * match. FitHeight then makes room for a horizontal scroll bar when the panel is wider than the
 * strip, and runs again at each resize. Check boxes and radio buttons share one StripStyle with
 * tighter metrics.
 */
#include "app/ToolStrip.h"

#include <algorithm>

#include <QAbstractButton>
#include <QCheckBox>
#include <QFrame>
#include <QProxyStyle>
#include <QRadioButton>
#include <QResizeEvent>
#include <QScrollBar>

namespace ecosim {
namespace {

constexpr int kRightMargin = 2;

// Check boxes and radio buttons as the strip was designed for: a 13-pixel box, 4 pixels,
// the caption; no room kept around the caption for a focus frame.
class StripStyle final : public QProxyStyle {
public:
    int pixelMetric(PixelMetric metric, const QStyleOption* option,
                    const QWidget* widget) const override {
        switch (metric) {
            case PM_IndicatorWidth:
            case PM_IndicatorHeight:
            case PM_ExclusiveIndicatorWidth:
            case PM_ExclusiveIndicatorHeight: return 13;
            case PM_CheckBoxLabelSpacing:
            case PM_RadioButtonLabelSpacing: return 4;
            default: return QProxyStyle::pixelMetric(metric, option, widget);
        }
    }
    QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                           const QWidget* widget) const override {
        QSize result = QProxyStyle::sizeFromContents(type, option, size, widget);
        if (type == CT_CheckBox || type == CT_RadioButton) {
            result.rwidth() -= kFocusMargins;
        }
        return result;
    }

private:
    static constexpr int kFocusMargins = 4;  // what the common style adds for the focus frame
};

}  // namespace

QFont ToolStrip::Font() {
    QFont font;
    font.setFamilies({"MS Sans Serif", "Liberation Sans", "Arial", "Nimbus Sans", "Helvetica"});
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(11);
    // The faces with Arial's metrics are some 6 % wider than MS Sans Serif; narrowed to its
    // width, every caption fits its group as designed.
    font.setStretch(94);
    return font;
}

void ToolStrip::FitToCaption(QAbstractButton* button) {
    constexpr int kPadding = 10;
    button->setMinimumWidth(button->fontMetrics().horizontalAdvance(button->text()) + kPadding);
    // With Ignored the button's own size hint no longer counts, so a layout may squeeze it down to
    // the minimum width set above.
    button->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
}

ToolStrip::ToolStrip(QWidget* parent)
    : QScrollArea(parent), panel_(new QWidget(this)), style_(new StripStyle()) {
    // A widget does not take ownership of the style it is given, so the strip owns it as its
    // parent.
    style_->setParent(this);
    setObjectName("PanelTool");
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    setWidgetResizable(false);
    panel_->setObjectName("PanelToolGroups");
    panel_->setFont(Font());
    panel_->setFixedSize(kRightMargin, kHeight);
    setWidget(panel_);
    setFixedHeight(kHeight);
}

void ToolStrip::AddGroup(QFrame* group, int gap) {
    group->setParent(panel_);
    // Only buttons already inside the group are found, so fill a group before adding it.
    for (QAbstractButton* button : group->findChildren<QAbstractButton*>()) {
        if (qobject_cast<QCheckBox*>(button) || qobject_cast<QRadioButton*>(button)) {
            button->setStyle(style_);
        }
    }
    // The designed width is the lower bound: a group with minimum 120 and hint 131 gets 131. The
    // height is taken as the group already has it.
    const int width = std::max(group->minimumWidth(), group->sizeHint().width());
    group->setGeometry(right_ + gap, 0, width, group->height());
    right_ += gap + width;
    panel_->setFixedSize(StripWidth(), kHeight);
    FitHeight();
}

int ToolStrip::StripWidth() const { return right_ + kRightMargin; }

QSize ToolStrip::sizeHint() const { return {StripWidth(), height()}; }

// A minimum width of 0 lets the window become narrower than the groups; otherwise the strip would
// never need to scroll.
QSize ToolStrip::minimumSizeHint() const { return {0, height()}; }

void ToolStrip::resizeEvent(QResizeEvent* event) {
    QScrollArea::resizeEvent(event);
    FitHeight();
}

void ToolStrip::FitHeight() {
    const bool scrolls = StripWidth() > width();
    const int wanted = kHeight + (scrolls ? horizontalScrollBar()->sizeHint().height() : 0);
    // setFixedHeight can cause another resizeEvent and so another call; the test ends that,
    // because the wanted height depends on the width and not on the height.
    if (height() != wanted) setFixedHeight(wanted);
}

}  // namespace ecosim
