/*
 * Switches the image between filling the panel and keeping a set size; Fix turns resizing off
 * first, or the scroll area would stretch the image again.
 */
#include "app/ImageArea.h"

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
    setWidgetResizable(false);
    image_->resize(size);
}

void ImageArea::Follow() { setWidgetResizable(true); }

}  // namespace ecosim
