#pragma once

#include <algorithm>
#include <cstddef>
#include <initializer_list>
#include <type_traits>
#include <vector>

// The per-state records of the controllers. Every array of a record has actionCount
// elements and is indexed by position: the index of an action inside its state's list.
// The names follow the records' established names.

namespace ecosim {

// The most actions one state may offer: there are twelve behaviours (the controllers'
// AddState refuses longer lists).
inline constexpr int kMaxActions = 12;

// A per-action array held inside its record: no allocation of its own, so a record is
// copied as a block (a swarm leader hands its records to its followers at every step).
template <class T>
class ActionArray {
public:
    using value_type = T;

    ActionArray() = default;
    ActionArray(std::size_t n, const T& value) { assign(n, value); }
    ActionArray(std::initializer_list<T> items) { assign(items.begin(), items.end()); }
    ActionArray& operator=(std::initializer_list<T> items) {
        assign(items.begin(), items.end());
        return *this;
    }

    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    T* data() { return items_; }
    const T* data() const { return items_; }
    T* begin() { return items_; }
    T* end() { return items_ + size_; }
    const T* begin() const { return items_; }
    const T* end() const { return items_ + size_; }
    T& operator[](std::size_t i) { return items_[i]; }
    const T& operator[](std::size_t i) const { return items_[i]; }
    T& front() { return items_[0]; }
    T& back() { return items_[size_ - 1]; }

    // Lists longer than kMaxActions are cut to it; AddState refuses them first.
    template <class It>
        requires(!std::is_integral_v<It>)
    void assign(It first, It last) {
        size_ = 0;
        for (; first != last && size_ < kMaxActions; ++first) items_[size_++] = *first;
    }
    void assign(std::size_t n, const T& value) {
        size_ = std::min<std::size_t>(n, kMaxActions);
        std::fill(items_, items_ + size_, value);
    }
    void resize(std::size_t n) { assign(n, T{}); }
    void push_back(const T& value) {
        if (size_ < kMaxActions) items_[size_++] = value;
    }

    bool operator==(const ActionArray& other) const {
        return std::equal(begin(), end(), other.begin(), other.end());
    }
    friend bool operator==(const ActionArray& a, const std::vector<T>& b) {
        return std::equal(a.begin(), a.end(), b.begin(), b.end());
    }

private:
    T items_[kMaxActions]{};
    std::size_t size_ = 0;
};

// Action values with visit counts (EGreedy).
struct qGEntry {
    ActionArray<double> values;
    ActionArray<int> actionIds;
    ActionArray<int> visits;
    int actionCount = 0;
};

// Action values (OFFPMC, QL, Sarsa, TabSarsa, TabQL, OFFPMCRS).
struct qEntry {
    ActionArray<double> values;
    ActionArray<int> actionIds;
    int actionCount = 0;
};

// Action values with visit counts (OPMC).
struct qMCEntry {
    ActionArray<double> values;
    ActionArray<int> actionIds;
    ActionArray<int> visits;
    int actionCount = 0;
};

// Behaviour-policy probabilities (OFFPMC, OFFPMCRS).
struct pieEntry {
    ActionArray<double> probabilities;
    int actionCount = 0;
};

// Eligibility traces (TabSarsa, TabQL).
struct eEntry {
    ActionArray<double> traces;
    int actionCount = 0;
};

// Softmax preferences (RCInc, ActorCritic, RCIRS, ActorCriticRS).
struct pieRCEntry {
    ActionArray<double> probabilities;
    ActionArray<double> preferences;
    ActionArray<int> actionIds;
    int actionCount = 0;
};

}  // namespace ecosim
