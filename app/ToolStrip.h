#pragma once

#include <QScrollArea>

class QAbstractButton;
class QFrame;
class QStyle;

namespace ecosim {

// The tool strip: its groups side by side at their designed places, as wide as they are
// designed (wider only where the font needs more room), in the strip's own font. It spans
// the whole window; in a window narrower than the strip it scrolls, with a scroll bar
// below the groups, so that every control keeps its place and stays within reach.
class ToolStrip final : public QScrollArea {
    Q_OBJECT

public:
    static constexpr int kHeight = 113;
    // The strip's font: 11 pixels high, a face close to MS Sans Serif where there is one.
    static QFont Font();
    // A push or tool button as wide as its caption needs, and no wider, so that a group's
    // designed width decides.
    static void FitToCaption(QAbstractButton* button);

    explicit ToolStrip(QWidget* parent);

    // The parent of the groups.
    QWidget* Panel() const { return panel_; }
    // Places the group gap pixels right of the last one (or of the strip's left edge); its
    // check boxes and radio buttons take the strip's metrics.
    void AddGroup(QFrame* group, int gap);
    // How wide the groups are together, with the margin after the last one.
    int StripWidth() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    // As high as the strip, and as its scroll bar when the window is narrower than it.
    void FitHeight();

    QWidget* panel_;
    QStyle* style_;
    int right_ = 0;
};

}  // namespace ecosim
