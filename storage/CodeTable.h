#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace ecosim {

// A map from 64-bit codes to values, open-addressed: a look-up reads one slot, where a
// node-based map reads a bucket and then a node elsewhere. For the tens of thousands of
// record files of a large world, looked up at every tick of every leader. Any code but
// ~0 may be stored.
template <class Value>
class CodeTable {
public:
    Value* Find(std::uint64_t code) {
        if (slots_.empty()) return nullptr;
        for (std::size_t at = Home(code);; at = Next(at)) {
            if (slots_[at].code == code) return &slots_[at].value;
            if (slots_[at].code == kEmpty) return nullptr;
        }
    }

    // The value of code, made when absent.
    Value& operator[](std::uint64_t code) {
        if (2 * (size_ + 1) > slots_.size()) Grow();
        for (std::size_t at = Home(code);; at = Next(at)) {
            if (slots_[at].code == code) return slots_[at].value;
            if (slots_[at].code == kEmpty) {
                slots_[at] = {code, Value{}};
                ++size_;
                return slots_[at].value;
            }
        }
    }

    void Erase(std::uint64_t code) {
        if (slots_.empty()) return;
        std::size_t hole = Home(code);
        while (slots_[hole].code != code) {
            if (slots_[hole].code == kEmpty) return;
            hole = Next(hole);
        }
        slots_[hole] = Slot{};  // what the value holds goes with it
        --size_;
        // Later entries of the run move into the hole unless their home lies after it.
        for (std::size_t at = Next(hole); slots_[at].code != kEmpty; at = Next(at)) {
            const std::size_t home = Home(slots_[at].code);
            const bool stays = hole < at ? (home > hole && home <= at) : (home > hole || home <= at);
            if (stays) continue;
            slots_[hole] = std::move(slots_[at]);
            slots_[at] = Slot{};
            hole = at;
        }
    }

    // Calls f(code, value) for every entry, in no particular order.
    template <class F>
    void ForEach(F&& f) {
        for (Slot& slot : slots_) {
            if (slot.code != kEmpty) f(slot.code, slot.value);
        }
    }

    // Keeps the entries for which drop(value) is false.
    template <class Drop>
    void EraseIf(Drop&& drop) {
        std::vector<Slot> kept;
        for (Slot& slot : slots_) {
            if (slot.code != kEmpty && !drop(slot.value)) kept.push_back(std::move(slot));
        }
        for (Slot& slot : slots_) slot = Slot{};
        size_ = 0;
        for (Slot& slot : kept) (*this)[slot.code] = std::move(slot.value);
    }

    void Clear() {
        slots_.clear();
        size_ = 0;
    }
    std::size_t size() const { return size_; }

private:
    static constexpr std::uint64_t kEmpty = ~std::uint64_t{0};
    struct Slot {
        std::uint64_t code = kEmpty;
        Value value{};
    };

    std::size_t Mask() const { return slots_.size() - 1; }
    std::size_t Next(std::size_t at) const { return (at + 1) & Mask(); }
    // Fibonacci hashing: codes that differ in their low bits spread over the table.
    std::size_t Home(std::uint64_t code) const {
        return static_cast<std::size_t>((code * 0x9E3779B97F4A7C15ull) >> shift_) & Mask();
    }

    void Grow() {
        std::vector<Slot> old = std::move(slots_);
        slots_.clear();
        slots_.resize(old.empty() ? 64 : 2 * old.size());
        shift_ = 64;
        for (std::size_t c = slots_.size(); c > 1; c >>= 1) --shift_;
        size_ = 0;
        for (Slot& slot : old) {
            if (slot.code != kEmpty) (*this)[slot.code] = std::move(slot.value);
        }
    }

    std::vector<Slot> slots_;
    std::size_t size_ = 0;
    int shift_ = 64;
};

}  // namespace ecosim
