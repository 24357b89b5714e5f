#include "app/ScrollingBody.h"

#include <QScrollArea>

namespace ecosim {
namespace {

constexpr QSize kLeast{120, 60};

}  // namespace


QWidget* ScrollingBody(QWidget* contents, QWidget* parent) {
    auto* area = new QScrollArea(parent);
    area->setFrameShape(QFrame::NoFrame);
    area->setWidgetResizable(true);
    area->setWidget(contents);
    // Small whatever its contents, yet large enough to show that there is more.
    area->setMinimumSize(kLeast);
    return area;
}

}  // namespace ecosim
