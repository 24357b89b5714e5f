#pragma once

#include <functional>
#include <optional>

#include <QImage>
#include <QPoint>
#include <QString>
#include <QWidget>

#include "app/QtCanvas.h"

namespace ecosim {

// The image the world is drawn on: the world's own picture, one pixel per world pixel,
// kept between repaints and drawn into through its canvas; and that picture as shown, at
// `Scale()` screen pixels per world pixel. Shown at scale 1 on a screen of one device
// pixel per screen pixel, the picture is copied to the screen as it is; otherwise the
// scene is drawn again, for the part in view, at the scale and at the screen's own
// resolution (ScaledCanvas). Mouse presses are reported in world pixels.
class ImageView final : public QWidget {
    Q_OBJECT

public:
    explicit ImageView(QWidget* parent = nullptr);

    Canvas& GetCanvas() { return canvas_; }
    // The world's picture as last drawn (the canvas's painter closed).
    const QImage& Picture();
    // How the scene is drawn when it is shown at another scale or resolution.
    void SetScene(std::function<void(Canvas&)> scene) { scene_ = std::move(scene); }
    // The world's picture changed: the shown one follows at the next paint.
    void SceneChanged();

    // Screen pixels per world pixel.
    double Scale() const { return scale_; }
    // The picture's size stays this, and the widget is the picture at the scale.
    void FixPicture(QSize size, double scale);
    // The picture takes the widget's size at the scale, whatever the widget's size.
    void FollowWidget(double scale);

    // A ring drawn over the picture around this point (not into it); none: no ring.
    void SetMarker(std::optional<QPoint> centre);
    std::optional<QPoint> Marker() const { return marker_; }
    // A line of text over the picture (not in it); empty: none.
    void SetHint(const QString& hint);
    const QString& Hint() const { return hint_; }

signals:
    void MouseDown(int x, int y);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    // The picture at this size, what was drawn kept, the new part white.
    void ResizePicture(QSize size);
    bool ShownAsIs() const;
    // The shown picture, drawn again when it is out of date or lacks a needed part.
    void DrawShown(const QRect& needed);

    QImage image_;
    QtCanvas canvas_;
    std::function<void(Canvas&)> scene_;
    double scale_ = 1.0;
    bool pictureFixed_ = false;
    QImage shown_;
    QRect shownRect_;  // the part of the shown picture that shown_ holds
    bool shownStale_ = true;
    std::optional<QPoint> marker_;
    QString hint_;
};

}  // namespace ecosim
