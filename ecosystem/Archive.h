#pragma once

#include <bit>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <utility>
#include <vector>

#include "common/SavedValues.h"

// The binary form of a saved world. A class names the members it saves once, in a member
// template `template <class A> void Fields(A& a)` (or a free function Fields(A&, T&) beside a
// plain struct): a(x, y, ...) for values, a.Sequence for a list with a limit, a.Shared for a
// value held by several owners, a.Check for what a loaded value must satisfy (with its
// reason as a text, or as a function that makes the text, called only when the check
// fails: a reason that names the value costs nothing while the value is good). The same
// function writes (ArchiveWriter), reads (ArchiveReader) and describes the layout
// (ArchiveLayout), so the three can never disagree.
//
// Values are written in the machine's own order (little-endian), a long double as its ten
// bytes of x87 extended precision, bit for bit.

namespace ecosim {

static_assert(std::endian::native == std::endian::little, "saved worlds are little-endian");
static_assert(std::numeric_limits<long double>::digits == 64,
              "saved worlds keep long doubles as 80-bit extended precision");

inline constexpr std::size_t kLongDoubleBytes = 10;

template <class A, class T>
void VisitFields(A& a, T& value) {
    if constexpr (requires { value.Fields(a); }) {
        value.Fields(a);
    } else {
        Fields(a, value);
    }
}

template <class T>
concept ArchivePrimitive = std::is_arithmetic_v<T> || std::is_enum_v<T>;

// A class that names its members; a list without Fields is a plain sequence.
template <class A, class T>
concept HasFields = requires(A& a, T& value) { value.Fields(a); } ||
                    requires(A& a, T& value) { Fields(a, value); };

class ArchiveWriter {
public:
    static constexpr bool kLoading = false;

    template <class... T>
    void operator()(T&... values) {
        (Put(values), ...);
    }
    template <class Container>
    void Sequence(Container& items, std::size_t /*limit*/) {
        PutCount(items.size());
        for (auto& item : items) Put(item);
    }
    // The first holder writes the value, the others its number among the values of its type.
    template <class T, class Make>
    void Shared(std::shared_ptr<T>& pointer, Make&&) {
        auto& numbers = shared_[std::type_index(typeid(T))];
        const auto [at, first] = numbers.try_emplace(pointer.get(), numbers.size() + 1);
        PutCount(first ? 0 : at->second);
        if (first) Put(*pointer);
    }
    template <class Reason>
    void Check(bool, Reason&&) {}

    const std::string& Bytes() const { return bytes_; }
    std::string Take() { return std::move(bytes_); }

private:
    void PutCount(std::uint64_t count) { Put(count); }
    template <class T>
    void Put(T& value) {
        if constexpr (std::is_same_v<T, bool>) {
            bytes_.push_back(value ? '\1' : '\0');
        } else if constexpr (std::is_same_v<T, long double>) {
            char raw[sizeof(long double)];
            std::memcpy(raw, &value, sizeof raw);
            bytes_.append(raw, kLongDoubleBytes);
        } else if constexpr (ArchivePrimitive<T>) {
            char raw[sizeof(T)];
            std::memcpy(raw, &value, sizeof raw);
            bytes_.append(raw, sizeof raw);
        } else if constexpr (std::is_same_v<T, std::string>) {
            PutCount(value.size());
            bytes_.append(value);
        } else if constexpr (HasFields<ArchiveWriter, T>) {
            VisitFields(*this, value);
        } else {
            Sequence(value, 0);
        }
    }

    std::string bytes_;
    std::map<std::type_index, std::map<const void*, std::uint64_t>> shared_;
};

class ArchiveReader {
public:
    static constexpr bool kLoading = true;

    explicit ArchiveReader(std::string_view bytes) : bytes_(bytes) {}

    template <class... T>
    void operator()(T&... values) {
        (Get(values), ...);
    }
    // A count is checked against the limit and against the bytes left before anything is
    // made: every item takes at least the bytes of an empty one.
    template <class Container>
    void Sequence(Container& items, std::size_t limit) {
        std::uint64_t count = 0;
        Get(count);
        const std::size_t least = LeastBytes<typename Container::value_type>();
        if (count > limit || count > Left() / least) {
            throw ArchiveError("a list holds " + std::to_string(count) + " items, more than " +
                               (count > limit ? "it may" : "the bytes left can"));
        }
        items.resize(static_cast<std::size_t>(count));
        for (auto& item : items) Get(item);
    }
    template <class T, class Make>
    void Shared(std::shared_ptr<T>& pointer, Make&& make) {
        auto& values = shared_[std::type_index(typeid(T))];
        std::uint64_t number = 0;
        Get(number);
        if (number == 0) {
            pointer = make();
            values.push_back(pointer);
            Get(*pointer);
            return;
        }
        if (number > values.size()) throw ArchiveError("a shared value refers to none before it");
        pointer = std::static_pointer_cast<T>(values[number - 1]);
    }
    template <class Reason>
    void Check(bool holds, Reason&& why) {
        if (holds) return;
        if constexpr (std::is_invocable_v<Reason>) {
            throw ArchiveError(std::string(why()));
        } else {
            throw ArchiveError(std::string(why));
        }
    }

    std::size_t Left() const { return bytes_.size() - at_; }

private:
    template <class T>
    static std::size_t LeastBytes() {
        static const std::size_t least = [] {
            ArchiveWriter writer;
            T empty{};
            writer(empty);
            return std::max<std::size_t>(1, writer.Bytes().size());
        }();
        return least;
    }

    void Raw(void* to, std::size_t size) {
        if (Left() < size) throw ArchiveError("the bytes end in the middle of a value");
        std::memcpy(to, bytes_.data() + at_, size);
        at_ += size;
    }

    template <class T>
    void Get(T& value) {
        if constexpr (std::is_same_v<T, bool>) {
            unsigned char raw = 0;
            Raw(&raw, 1);
            if (raw > 1) throw ArchiveError("a flag is neither 0 nor 1");
            value = raw == 1;
        } else if constexpr (std::is_same_v<T, long double>) {
            value = 0.0L;
            Raw(&value, kLongDoubleBytes);
        } else if constexpr (ArchivePrimitive<T>) {
            Raw(&value, sizeof(T));
        } else if constexpr (std::is_same_v<T, std::string>) {
            std::uint64_t size = 0;
            Get(size);
            if (size > Left()) throw ArchiveError("a text is longer than the bytes left");
            value.assign(bytes_.data() + at_, static_cast<std::size_t>(size));
            at_ += static_cast<std::size_t>(size);
        } else if constexpr (HasFields<ArchiveReader, T>) {
            VisitFields(*this, value);
        } else {
            Sequence(value, std::numeric_limits<std::size_t>::max());
        }
    }

    std::string_view bytes_;
    std::size_t at_ = 0;
    std::map<std::type_index, std::vector<std::shared_ptr<void>>> shared_;
};

// The layout of what Fields saves, as a text of type marks: numbers by kind and size, texts,
// lists with the layout of one item, shared values with the layout of theirs. Its hash
// tells a saved world of another layout from one this build can read.
class ArchiveLayout {
public:
    static constexpr bool kLoading = false;

    template <class... T>
    void operator()(T&... values) {
        (Describe(values), ...);
    }
    template <class Container>
    void Sequence(Container&, std::size_t limit) {
        text_ += '[';
        if (limit != std::numeric_limits<std::size_t>::max()) text_ += std::to_string(limit);
        typename Container::value_type item{};
        Describe(item);
        text_ += ']';
    }
    template <class T, class Make>
    void Shared(std::shared_ptr<T>&, Make&& make) {
        text_ += '*';
        std::shared_ptr<T> sample = make();
        Describe(*sample);
    }
    template <class Reason>
    void Check(bool, Reason&&) {}
    // A mark of the caller's own, for what the fields alone do not show.
    void Mark(std::string_view mark) { text_.append(mark); }

    const std::string& Text() const { return text_; }

private:
    template <class T>
    void Describe(T& value) {
        if constexpr (std::is_same_v<T, bool>) {
            text_ += 'b';
        } else if constexpr (std::is_same_v<T, long double>) {
            text_ += 'L';
        } else if constexpr (std::is_enum_v<T>) {
            text_ += 'e' + std::to_string(sizeof(T));
        } else if constexpr (std::is_floating_point_v<T>) {
            text_ += 'f' + std::to_string(sizeof(T));
        } else if constexpr (std::is_integral_v<T>) {
            text_ += (std::is_signed_v<T> ? 'i' : 'u') + std::to_string(sizeof(T));
        } else if constexpr (std::is_same_v<T, std::string>) {
            text_ += 's';
        } else if constexpr (HasFields<ArchiveLayout, T>) {
            text_ += '{';
            VisitFields(*this, value);
            text_ += '}';
        } else {
            Sequence(value, std::numeric_limits<std::size_t>::max());
        }
    }

    std::string text_;
};

}  // namespace ecosim
