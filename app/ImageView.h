#pragma once

#include <optional>

#include <QImage>
#include <QPoint>
#include <QWidget>

#include "app/QtCanvas.h"

namespace ecosim {

// The image the world is drawn on: a picture the size of the widget, kept between
// repaints, drawn into through its canvas and shown by copying it to the screen. It
// reports mouse presses in image coordinates, which are world coordinates.
class ImageView final : public QWidget {
    Q_OBJECT

public:
    explicit ImageView(QWidget* parent = nullptr);

    Canvas& GetCanvas() { return canvas_; }
    // The picture as last drawn (the canvas's painter closed).
    const QImage& Picture();
    // A ring drawn over the picture around this point (not into it); none: no ring.
    void SetMarker(std::optional<QPoint> centre);
    std::optional<QPoint> Marker() const { return marker_; }

signals:
    void MouseDown(int x, int y);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    QImage image_;
    QtCanvas canvas_;
    std::optional<QPoint> marker_;
};

}  // namespace ecosim
