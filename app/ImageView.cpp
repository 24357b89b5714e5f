#include "app/ImageView.h"

#include <QMouseEvent>
#include <QPainter>

namespace ecosim {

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

void ImageView::SetMarker(std::optional<QPoint> centre) {
    if (centre == marker_) return;
    marker_ = centre;
    update();
}

void ImageView::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    painter.drawImage(event->rect(), Picture(), event->rect());
    if (marker_) {
        // Wide enough to stand clear of the agent's body and of its energy text.
        constexpr int kRadius = 8;
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(QColor(255, 128, 0), 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(*marker_, kRadius, kRadius);
    }
}

void ImageView::resizeEvent(QResizeEvent* event) {
    // A larger picture keeps what was drawn; the new part is white until the next scene.
    QImage resized(event->size().expandedTo(QSize(1, 1)), QImage::Format_RGB32);
    resized.fill(Qt::white);
    {
        QPainter painter(&resized);
        painter.drawImage(0, 0, Picture());
    }
    image_ = std::move(resized);
    QWidget::resizeEvent(event);
}

void ImageView::mousePressEvent(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    emit MouseDown(at.x(), at.y());
}

}  // namespace ecosim
