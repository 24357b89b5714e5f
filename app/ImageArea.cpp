/*
 * Keeps an ImageView in a scroll area and turns the chosen magnification into the scale it is
 * shown at. Fix, Follow and SetMagnification all end in ApplyScale, as does a resize of a fixed
 * picture under Fit. The widgetResizable flag doubles as the record of fixed or following, so it
 * is set before ApplyScale reads it through IsFixed.
 */
#include "app/ImageArea.h"

#include <QResizeEvent>
#include <QScrollBar>

#include "app/ImageView.h"

namespace ecosim {

ImageArea::ImageArea(QWidget* parent) : QScrollArea(parent), image_(new ImageView(this)) {
    setObjectName("PanelImageMain");
    image_->setObjectName("ImageMain");
    setFrameShape(QFrame::NoFrame);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setWidgetResizable(true);
    setWidget(image_);
}

void ImageArea::Fix(QSize size) {
    fixedSize_ = size;
    setWidgetResizable(false);
    ApplyScale();
}

void ImageArea::Follow() {
    fixedSize_ = QSize();
    setWidgetResizable(true);
    ApplyScale();
}

void ImageArea::SetMagnification(Magnification magnification) {
    magnification_ = magnification;
    ApplyScale();
}

double ImageArea::Scale() const { return image_->Scale(); }

void ImageArea::ApplyScale() {
    const double before = image_->Scale();
    // The world point at the middle of the panel stays there.
    const QPointF middle =
        (QPointF(horizontalScrollBar()->value(), verticalScrollBar()->value()) +
         QPointF(viewport()->width(), viewport()->height()) / 2.0) / before;
    if (IsFixed()) {
        // Fit leaves no room for scroll bars, so it takes the whole panel.
        const Qt::ScrollBarPolicy bars =
            magnification_ == Magnification::Fit ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded;
        setHorizontalScrollBarPolicy(bars);
        setVerticalScrollBarPolicy(bars);
        // The scale comes from the panel's whole size, since the viewport is narrower while scroll
        // bars show.
        image_->FixPicture(fixedSize_, MagnifierScale(magnification_, fixedSize_, size()));
    } else {
        setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        // An image that fills the panel has nothing to fit.
        const double scale = magnification_ == Magnification::Fit
                                 ? 1.0
                                 : MagnifierScale(magnification_, QSize(), QSize());
        image_->FollowWidget(scale);
    }
    // At an unchanged scale the scroll position is left alone and no signal goes out.
    if (image_->Scale() == before) return;
    // With a viewport 400 wide scrolled to 100 at scale 1, the middle is 300; at scale 2 the new
    // position is 600 - 200 = 400. The scroll bars clamp what falls outside their range.
    const QPointF moved = middle * image_->Scale() - QPointF(viewport()->width(), viewport()->height()) / 2.0;
    horizontalScrollBar()->setValue(static_cast<int>(moved.x()));
    verticalScrollBar()->setValue(static_cast<int>(moved.y()));
    emit ScaleChanged(image_->Scale());
}

void ImageArea::resizeEvent(QResizeEvent* event) {
    QScrollArea::resizeEvent(event);
    if (IsFixed() && magnification_ == Magnification::Fit) ApplyScale();
}

}  // namespace ecosim
