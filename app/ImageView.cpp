/*
 * Holds a picture of one pixel per world pixel and paints it, either copied directly or, at
 * another scale or device ratio, by running the scene again into a second image that serves as a
 * cache. Changes of scale, size or scene mark that cache stale and schedule a paint, where
 * DrawShown renews it. The marker and hint are painted last, on the widget alone, so changing them
 * leaves both images as they are.
 */
#include "app/ImageView.h"

#include <cmath>

#include <QMouseEvent>
#include <QPainter>

#include "app/Magnifier.h"
#include "app/ScaledCanvas.h"

namespace ecosim {
namespace {

int Scaled(int length, double scale) { return static_cast<int>(std::lround(length * scale)); }

}  // namespace

// The canvas is built on a reference to image_, so image_ must stay declared before it. It starts
// at one pixel because a painter cannot open on a null image.
ImageView::ImageView(QWidget* parent)
    : QWidget(parent), image_(1, 1, QImage::Format_RGB32), canvas_(image_, font()) {
    image_.fill(Qt::white);
    // The picture covers the whole widget: no background to erase, so no flicker.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

const QImage& ImageView::Picture() {
    canvas_.End();
    return image_;
}

void ImageView::SceneChanged() {
    shownStale_ = true;
    update();
}

void ImageView::FixPicture(QSize size, double scale) {
    // Set before resize(), whose resize event would otherwise fit the picture to the widget.
    pictureFixed_ = true;
    scale_ = scale;
    ResizePicture(size);
    resize(Scaled(size.width(), scale), Scaled(size.height(), scale));
    SceneChanged();
}

void ImageView::FollowWidget(double scale) {
    pictureFixed_ = false;
    scale_ = scale;
    // Rounded up so that the picture reaches the widget's edge: 401 pixels at scale 2 need 201
    // world pixels, not 200.
    ResizePicture(QSize(static_cast<int>(std::ceil(width() / scale)),
                        static_cast<int>(std::ceil(height() / scale))));
    SceneChanged();
}

void ImageView::SetMarker(std::optional<QPoint> centre) {
    if (centre == marker_) return;
    marker_ = centre;
    update();
}

void ImageView::SetHint(const QString& hint) {
    if (hint == hint_) return;
    hint_ = hint;
    update();
}

bool ImageView::ShownAsIs() const { return scale_ == 1.0 && devicePixelRatioF() == 1.0; }

void ImageView::DrawShown(const QRect& needed) {
    const double ratio = devicePixelRatioF();
    // The scale needs no check here: both methods that change it also mark the cache stale.
    if (!shownStale_ && shownRect_.contains(needed) && shown_.devicePixelRatio() == ratio) return;
    // What is in view, so that a part painted again later is at hand.
    const QRect visible = needed.united(visibleRegion().boundingRect());
    // In device pixels, rounded up: 101 pixels at a ratio of 1.5 take 152.
    const QSize device(static_cast<int>(std::ceil(visible.width() * ratio)),
                       static_cast<int>(std::ceil(visible.height() * ratio)));
    if (shown_.size() != device) shown_ = QImage(device, QImage::Format_RGB32);
    shown_.setDevicePixelRatio(ratio);
    shown_.fill(Qt::white);
    if (scene_) {
        ScaledCanvas canvas(shown_, image_.size(), scale_, visible.topLeft(), font());
        scene_(canvas);
    }
    shownRect_ = visible;
    shownStale_ = false;
}

void ImageView::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    if (ShownAsIs()) {
        painter.drawImage(event->rect(), Picture(), event->rect());
    } else {
        DrawShown(event->rect());
        painter.drawImage(shownRect_.topLeft(), shown_);
    }
    if (marker_) {
        // Wide enough to stand clear of the agent's body and of its energy text.
        const double radius = 8.0 + 2.0 * (scale_ - 1.0);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(QColor(255, 128, 0), 2));
        painter.setBrush(Qt::NoBrush);
        // The centre scales with the picture, the radius more slowly: 8 at scale 1, 12 at scale 3.
        painter.drawEllipse(QPointF(*marker_) * scale_, radius, radius);
    }
    if (!hint_.isEmpty()) {
        painter.setPen(QColor(96, 96, 96));
        painter.drawText(rect().adjusted(12, 12, -12, -12), Qt::AlignHCenter | Qt::AlignTop, hint_);
    }
}

void ImageView::resizeEvent(QResizeEvent* event) {
    if (!pictureFixed_) {
        ResizePicture(QSize(static_cast<int>(std::ceil(event->size().width() / scale_)),
                            static_cast<int>(std::ceil(event->size().height() / scale_))));
    }
    shownStale_ = true;
    QWidget::resizeEvent(event);
}

void ImageView::ResizePicture(QSize size) {
    // An empty widget still gets a picture of one pixel, which can be painted on.
    size = size.expandedTo(QSize(1, 1));
    if (size == image_.size()) return;
    QImage resized(size, QImage::Format_RGB32);
    resized.fill(Qt::white);
    {
        QPainter painter(&resized);
        // Picture() closes the canvas's painter before the old image is replaced below. What lies
        // beyond a smaller size is lost.
        painter.drawImage(0, 0, Picture());
    }
    // Assigned into the same object, so the canvas's reference stays valid.
    image_ = std::move(resized);
}

void ImageView::mousePressEvent(QMouseEvent* event) {
    const QPoint at = WorldPixelAt(event->position(), scale_);
    emit MouseDown(at.x(), at.y());
}

}  // namespace ecosim
