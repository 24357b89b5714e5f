#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <utility>
#include <vector>

namespace ecosim {

// A controller's entries, one per state, each shared with the copies of the controller until
// one of them changes it. A swarm leader's controller is shared by its followers, so the
// leader's next learning step must copy it; copied so, a controller costs a pointer per
// state, and its step copies only the entries it changes (usually one state's).
//
// The holders of an entry are counted without atomic operations: the copies of one table
// are made, changed and destroyed by one thread at a time.
template <class Entry>
class StateTable {
    struct Node {
        Entry entry;
        std::uint32_t holders = 1;
    };

public:
    using value_type = Entry;

    class const_iterator {
    public:
        using iterator_category = std::random_access_iterator_tag;
        using value_type = Entry;
        using difference_type = std::ptrdiff_t;
        using pointer = const Entry*;
        using reference = const Entry&;

        const_iterator() = default;
        explicit const_iterator(Node* const* at) : at_(at) {}
        reference operator*() const { return (*at_)->entry; }
        pointer operator->() const { return &(*at_)->entry; }
        const_iterator& operator++() {
            ++at_;
            return *this;
        }
        const_iterator operator++(int) {
            const_iterator before = *this;
            ++at_;
            return before;
        }
        difference_type operator-(const const_iterator& other) const { return at_ - other.at_; }
        bool operator==(const const_iterator& other) const { return at_ == other.at_; }

    private:
        Node* const* at_ = nullptr;
    };

    StateTable() = default;
    StateTable(const StateTable& other) : nodes_(other.nodes_) {
        for (Node* node : nodes_) ++node->holders;
    }
    StateTable(StateTable&& other) noexcept : nodes_(std::move(other.nodes_)) { other.nodes_.clear(); }
    StateTable& operator=(const StateTable& other) {
        if (this != &other) {
            StateTable copy(other);
            nodes_.swap(copy.nodes_);
        }
        return *this;
    }
    StateTable& operator=(StateTable&& other) noexcept {
        if (this != &other) {
            Clear();
            nodes_.swap(other.nodes_);
        }
        return *this;
    }
    ~StateTable() { Clear(); }

    std::size_t size() const { return nodes_.size(); }
    bool empty() const { return nodes_.empty(); }
    void reserve(std::size_t n) { nodes_.reserve(n); }
    const_iterator begin() const { return const_iterator(nodes_.data()); }
    const_iterator end() const { return const_iterator(nodes_.data() + nodes_.size()); }

    const Entry& operator[](std::size_t state) const { return nodes_[state]->entry; }
    // The state's entry, to change: its own copy first when another table shares it.
    Entry& Mutable(std::size_t state) {
        Node*& node = nodes_[state];
        if (node->holders > 1) {
            Node* own = new Node{node->entry};
            --node->holders;
            node = own;
        }
        return node->entry;
    }
    void push_back(Entry entry) {
        nodes_.reserve(nodes_.size() + 1);
        nodes_.push_back(new Node{std::move(entry)});
    }
    // Whether the state's entry is the one other holds.
    bool Shares(std::size_t state, const StateTable& other) const {
        return nodes_[state] == other.nodes_[state];
    }

    // The entries as a list, and back, for a saved world: saved as a list always was.
    std::vector<Entry> ToVector() const { return std::vector<Entry>(begin(), end()); }
    void Assign(std::vector<Entry> entries) {
        Clear();
        nodes_.reserve(entries.size());
        for (Entry& entry : entries) push_back(std::move(entry));
    }

private:
    void Clear() {
        for (Node* node : nodes_) {
            if (--node->holders == 0) delete node;
        }
        nodes_.clear();
    }

    std::vector<Node*> nodes_;
};

// The same interface over entries copied whole, as one block: for the controllers whose
// every step changes every state (the traced ones), where sharing states saves nothing.
template <class Entry>
class WholeTable {
public:
    using value_type = Entry;
    using const_iterator = typename std::vector<Entry>::const_iterator;

    std::size_t size() const { return entries_.size(); }
    bool empty() const { return entries_.empty(); }
    void reserve(std::size_t n) { entries_.reserve(n); }
    const_iterator begin() const { return entries_.begin(); }
    const_iterator end() const { return entries_.end(); }
    const Entry& operator[](std::size_t state) const { return entries_[state]; }
    Entry& Mutable(std::size_t state) { return entries_[state]; }
    void push_back(Entry entry) { entries_.push_back(std::move(entry)); }

    std::vector<Entry> ToVector() const { return entries_; }
    void Assign(std::vector<Entry> entries) { entries_ = std::move(entries); }

private:
    std::vector<Entry> entries_;
};

// A table saved and loaded as the list of its entries (ecosystem/Archive.h).
template <class A, template <class> class Table, class Entry>
void SequenceOfStates(A& a, Table<Entry>& table, std::size_t limit) {
    std::vector<Entry> entries;
    if constexpr (!A::kLoading) entries = table.ToVector();
    a.Sequence(entries, limit);
    if constexpr (A::kLoading) table.Assign(std::move(entries));
}

}  // namespace ecosim
