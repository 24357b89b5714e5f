#include "world/ControllerSet.h"

namespace ecosim {

ControllerSet::ControllerSet(int capacity, ControllerContext context) {
    ForEachShared([&]<class T>(std::shared_ptr<T>& controller) {
        controller = std::make_shared<T>(capacity, context);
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

void ControllerSet::SetParameters(const AgentParameters& p) {
    ForEachShared([&]<class T>(std::shared_ptr<T>&) {
        T& c = Mutable<T>();
        c.SetAlpha(p.alpha);
        c.SetDiscountRate(p.discountRate);
        c.SetEpsilon(p.epsilon);
        c.SetLambda(p.lambda);
        c.SetBeta(p.beta);
    });
}

void ControllerSet::AddState(int n, const double* values, const int* ids) {
    // The value controllers through their virtual AddState, the preference controllers
    // through their own; the order changes nothing, as AddState draws nothing.
    ForEachShared([&]<class T>(std::shared_ptr<T>&) { Mutable<T>().AddState(n, values, ids); });
}

}  // namespace ecosim
