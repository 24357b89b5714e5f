#pragma once

#include <algorithm>
#include <cstddef>
#include <initializer_list>
#include <type_traits>
#include <vector>

// The per-state entries of the controllers. Every array of an entry has actionCount
// elements and is indexed by position: the index of an action inside its state's list.
// The names follow the entries' established names.

namespace ecosim {

// The most actions one state may offer: there are twelve behaviours (the controllers'
// controllers refuse longer lists when they are made).
inline constexpr int kMaxActions = 12;

// A per-action array held inside its entry: no allocation of its own, so an entry is
// copied as a block (a swarm leader hands its entries to its followers at every step).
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

    // Lists longer than kMaxActions are cut to it; a controller refuses them first.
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

// Action values with visit counts (EGreedy, OPMC).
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

// The entries as a saved world keeps them (ecosystem/Archive.h): each list as long as the
// entry's action count, every action id a behaviour code.
template <class A, class T>
void Fields(A& a, ActionArray<T>& items) {
    a.Sequence(items, kMaxActions);
}

template <class A, class... Lists>
void CheckEntryShape(A& a, int actionCount, const Lists&... lists) {
    a.Check(actionCount >= 1 && actionCount <= kMaxActions &&
                ((lists.size() == static_cast<std::size_t>(actionCount)) && ...),
            "a record's lists differ from its action count");
}

template <class A>
void CheckActionIds(A& a, const ActionArray<int>& ids) {
    a.Check(std::all_of(ids.begin(), ids.end(), [](int id) { return id >= 1 && id <= kMaxActions; }),
            "a record holds an action that is no behaviour");
}

// Visit counts grow by one an update, from 0.
template <class A>
void CheckVisits(A& a, const ActionArray<int>& visits) {
    if constexpr (A::kLoading) {
        a.Check(std::all_of(visits.begin(), visits.end(), [](int v) { return v >= 0; }),
                "a record holds a visit count below 0");
    }
}

template <class A>
void Fields(A& a, qGEntry& e) {
    a(e.values, e.actionIds, e.visits, e.actionCount);
    CheckEntryShape(a, e.actionCount, e.values, e.actionIds, e.visits);
    CheckActionIds(a, e.actionIds);
    CheckVisits(a, e.visits);
}

template <class A>
void Fields(A& a, qEntry& e) {
    a(e.values, e.actionIds, e.actionCount);
    CheckEntryShape(a, e.actionCount, e.values, e.actionIds);
    CheckActionIds(a, e.actionIds);
}

template <class A>
void Fields(A& a, pieEntry& e) {
    a(e.probabilities, e.actionCount);
    CheckEntryShape(a, e.actionCount, e.probabilities);
}

template <class A>
void Fields(A& a, eEntry& e) {
    a(e.traces, e.actionCount);
    CheckEntryShape(a, e.actionCount, e.traces);
}

template <class A>
void Fields(A& a, pieRCEntry& e) {
    a(e.probabilities, e.preferences, e.actionIds, e.actionCount);
    CheckEntryShape(a, e.actionCount, e.probabilities, e.preferences, e.actionIds);
    CheckActionIds(a, e.actionIds);
}

// Two tables of one controller describe the same states with the same actions.
template <class A, class Table, class Other>
void CheckSameShape(A& a, const Table& table, const Other& other) {
    bool same = table.size() == other.size();
    for (std::size_t s = 0; same && s < table.size(); ++s) {
        same = table[s].actionCount == other[s].actionCount;
    }
    a.Check(same, "a controller's tables differ in their states");
}

}  // namespace ecosim
