#pragma once

#include <QScrollArea>

namespace ecosim {

class ImageView;

// The panel below the tool strip that holds the world's image. While no run is active the
// image fills the panel, so that a Start without a chosen world size takes the panel's
// size; a run fixes the image at its world's size, and the panel scrolls when the window
// is smaller than that.
class ImageArea final : public QScrollArea {
    Q_OBJECT

public:
    explicit ImageArea(QWidget* parent);

    ImageView* Image() const { return image_; }
    // The image's size is now this, whatever the panel's.
    void Fix(QSize size);
    // The image fills the panel again.
    void Follow();
    bool IsFixed() const { return !widgetResizable(); }

private:
    ImageView* image_;
};

}  // namespace ecosim
