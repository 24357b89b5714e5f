#pragma once

#include <memory>
#include <utility>

namespace ecosim {

// A value shared by its copies until one of them changes it: copying costs a pointer, and
// the first change through a shared copy makes it a value of its own.
template <class T>
class CopyOnWrite {
public:
    CopyOnWrite() : value_(std::make_shared<T>()) {}
    explicit CopyOnWrite(T value) : value_(std::make_shared<T>(std::move(value))) {}

    const T& operator*() const { return *value_; }
    const T* operator->() const { return value_.get(); }

    T& Mutable() {
        if (value_.use_count() > 1) value_ = std::make_shared<T>(*value_);
        return *value_;
    }
    // Replaces the value without copying the old one first.
    void Reset(T value) { value_ = std::make_shared<T>(std::move(value)); }

    // Saved once however many copies share it, and shared again when loaded.
    template <class A>
    void Fields(A& a) {
        a.Shared(value_, [] { return std::make_shared<T>(); });
    }

private:
    std::shared_ptr<T> value_;
};

}  // namespace ecosim
