#pragma once

#include <QScrollArea>

#include "app/Magnifier.h"

namespace ecosim {

class ImageView;

// The panel below the tool strip that holds the world's image. While no run is active the
// image fills the panel, so that a Start without a chosen world size takes the panel's
// size; a run fixes the picture at its world's size, and the panel scrolls when the
// picture as shown is larger than the panel. The magnification decides how large the
// picture is shown: Fit makes the whole of a fixed picture fill the panel as far as its
// proportions let it, and follows the panel's size.
class ImageArea final : public QScrollArea {
    Q_OBJECT

public:
    explicit ImageArea(QWidget* parent);

    ImageView* Image() const { return image_; }
    // The picture's size is now this, whatever the panel's.
    void Fix(QSize size);
    // The image fills the panel again.
    void Follow();
    bool IsFixed() const { return !widgetResizable(); }

    void SetMagnification(Magnification magnification);
    Magnification GetMagnification() const { return magnification_; }
    // Screen pixels per world pixel, as the picture is shown now.
    double Scale() const;

signals:
    // The picture is shown at another scale.
    void ScaleChanged(double scale);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    // The picture at the scale the magnification gives now.
    void ApplyScale();

    ImageView* image_;
    Magnification magnification_ = Magnification::x1;
    QSize fixedSize_;
};

}  // namespace ecosim
