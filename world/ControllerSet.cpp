#include "world/ControllerSet.h"

#include "world/AgentStates.h"

namespace ecosim {

ControllerSet::ControllerSet(const AgentParameters& parameters, ControllerContext context) {
    ForEachShared([&]<class T>(std::shared_ptr<T>& controller) {
        controller = std::make_shared<T>(parameters, AgentStates(), context);
    });
}

void ControllerSet::DeepCopyFrom(const ControllerSet& other) {
    if (this == &other) return;
    ForEachShared([&]<class T>(std::shared_ptr<T>& controller) {
        const T& source = other.Peek<T>();
        if (controller.use_count() > 1) {
            controller = std::make_shared<T>(source);
        } else {
            *controller = source;  // the records overwritten in place
        }
    });
}

}  // namespace ecosim
