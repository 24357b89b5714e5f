#pragma once

#include <algorithm>
#include <cstddef>
#include <utility>
#include <vector>

namespace ecosim {

// A map from object ids (0 and up) to small numbers, emptied at every tick without freeing
// anything: open addressing over a table whose size follows the most ids it held at once,
// not the largest id. Object ids grow without end in a long run; the objects of one tick
// are few.
class IdMap {
public:
    void Clear() {
        std::fill(keys_.begin(), keys_.end(), kEmpty);
        size_ = 0;
    }

    // The value of id, or nullptr when it is absent.
    const int* Find(int id) const {
        if (keys_.empty()) return nullptr;
        for (std::size_t at = Home(id);; at = (at + 1) & Mask()) {
            if (keys_[at] == id) return &values_[at];
            if (keys_[at] == kEmpty) return nullptr;
        }
    }

    // Adds id with value when it is absent. Returns the value id has and whether it was added.
    std::pair<int, bool> Insert(int id, int value) {
        if (2 * (size_ + 1) > keys_.size()) Grow();
        for (std::size_t at = Home(id);; at = (at + 1) & Mask()) {
            if (keys_[at] == id) return {values_[at], false};
            if (keys_[at] == kEmpty) {
                keys_[at] = id;
                values_[at] = value;
                ++size_;
                return {value, true};
            }
        }
    }

private:
    static constexpr int kEmpty = -1;

    std::size_t Mask() const { return keys_.size() - 1; }
    // Fibonacci hashing: consecutive ids spread over the table.
    std::size_t Home(int id) const {
        return (static_cast<std::size_t>(static_cast<unsigned>(id)) * 0x9E3779B97F4A7C15ull >>
                shift_) & Mask();
    }

    void Grow() {
        std::vector<int> keys = std::move(keys_);
        std::vector<int> values = std::move(values_);
        const std::size_t capacity = std::max<std::size_t>(64, 2 * keys.size());
        keys_.assign(capacity, kEmpty);
        values_.assign(capacity, 0);
        shift_ = 64;
        for (std::size_t c = capacity; c > 1; c >>= 1) --shift_;
        size_ = 0;
        for (std::size_t i = 0; i < keys.size(); ++i) {
            if (keys[i] != kEmpty) Insert(keys[i], values[i]);
        }
    }

    std::vector<int> keys_;
    std::vector<int> values_;
    std::size_t size_ = 0;
    int shift_ = 64;
};

}  // namespace ecosim
