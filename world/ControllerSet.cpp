#include "world/ControllerSet.h"

namespace ecosim {

ControllerSet::ControllerSet(const FreshControllers& fresh, Holding holding) : fresh_(&fresh) {
    if (holding == Holding::Shared) return;
    ForEachOwn([&]<class T>(std::shared_ptr<T>& controller) { controller = fresh.Make<T>(); });
}

void ControllerSet::DeepCopyFrom(const ControllerSet& other) {
    if (this == &other) return;
    fresh_ = other.fresh_;
    ForEachOwn([&]<class T>(std::shared_ptr<T>& controller) {
        const std::shared_ptr<T>& source = other.Own<T>();
        if (!source) {
            controller.reset();
        } else if (controller && controller.use_count() == 1) {
            *controller = *source;  // the records overwritten in place
        } else {
            controller = std::make_shared<T>(*source);
        }
    });
}

}  // namespace ecosim
