// The binary form of saved worlds: every value comes back bit for bit (80-bit long doubles
// too), shared values stay shared, and damaged bytes are refused before anything is made
// of them.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "ecosystem/Archive.h"

namespace ecosim {
namespace {

// Round trips values through an archive and back, and feeds the reader damaged bytes. The structs
// list their fields once, in a Fields template that writer, reader and layout describer are all
// given, so the order in that list is the order of the bytes. A test fills a struct, lets
// ArchiveWriter turn it into a string, and reads that string with ArchiveReader into a fresh
// object. Damage is made by cutting or editing the string in between, and must end in an
// ArchiveError. ArchiveLayout goes through the same list but yields a text of the types, without
// the values.
struct Sample {
    bool flag = false;
    std::uint8_t code = 0;
    int number = 0;
    long long count = 0;
    double value = 0.0;
    long double precise = 0.0L;
    std::string text;
    std::vector<std::vector<int>> rows;
    std::vector<long double> sums;

    template <class A>
    void Fields(A& a) {
        a(flag, code, number, count, value, precise, text, rows, sums);
    }
};

// Compares only the bytes that carry the value: an 80-bit long double is stored with padding,
// whose content is unspecified and could differ between equal values.
bool SameBits(long double a, long double b) { return std::memcmp(&a, &b, kLongDoubleBytes) == 0; }

// Takes a copy because Fields is not const and hands out its members by reference.
std::string Saved(Sample sample) {
    ArchiveWriter writer;
    writer(sample);
    return writer.Take();
}

TEST(ArchiveTest, EveryValueComesBackBitForBit) {
    Sample in;
    in.flag = true;
    in.code = 250;
    in.number = -123456789;
    in.count = std::numeric_limits<long long>::min();
    // Equal to 0.0 under ==, so the sign bit is checked below instead.
    in.value = -0.0;
    in.precise = 1.0L / 3.0L;  // more digits than a double holds
    // The length is given because the constructor would otherwise stop at the zero byte and keep
    // only "a".
    in.text = std::string("a\0b\r\n", 5);
    in.rows = {{1, 2, 3}, {}, {-4}};
    in.sums = {std::numeric_limits<long double>::denorm_min(),
               std::nextafter(1.0L, 2.0L),
               -std::numeric_limits<long double>::infinity(),
               std::numeric_limits<long double>::max()};
    const std::string bytes = Saved(in);

    Sample out;
    ArchiveReader reader(bytes);
    reader(out);
    EXPECT_EQ(reader.Left(), 0u);
    EXPECT_EQ(out.flag, in.flag);
    EXPECT_EQ(out.code, in.code);
    EXPECT_EQ(out.number, in.number);
    EXPECT_EQ(out.count, in.count);
    EXPECT_TRUE(std::signbit(out.value));
    EXPECT_TRUE(SameBits(out.precise, in.precise));
    // Guards the test itself: if 1/3 survived a trip through double, the check above could not
    // show that the extra digits were saved.
    EXPECT_NE(static_cast<double>(out.precise), out.precise);
    EXPECT_EQ(out.text, in.text);
    EXPECT_EQ(out.rows, in.rows);
    ASSERT_EQ(out.sums.size(), in.sums.size());
    for (std::size_t i = 0; i < in.sums.size(); ++i) EXPECT_TRUE(SameBits(out.sums[i], in.sums[i])) << i;
}

// Tries every proper prefix, from no bytes to all but the last, so the cuts fall inside counts as
// well as inside values.
TEST(ArchiveTest, BytesCutAnywhereAreRefused) {
    Sample in;
    in.text = "some text";
    in.rows = {{1, 2}, {3}};
    in.sums = {2.5L};
    const std::string bytes = Saved(in);
    for (std::size_t size = 0; size < bytes.size(); ++size) {
        Sample out;
        ArchiveReader reader(std::string_view(bytes).substr(0, size));
        EXPECT_THROW(reader(out), ArchiveError) << "cut at " << size;
    }
}

// A count is checked before a list is made, so a damaged one asks for no memory.
struct Limited {
    std::vector<double> items;
    template <class A>
    void Fields(A& a) {
        a.Sequence(items, 3);
    }
};

TEST(ArchiveTest, DamagedCountsAndFlagsAreRefusedBeforeAnythingIsMade) {
    // An 8-byte count followed by 32 bytes, room for exactly four doubles.
    auto count = [](std::uint64_t n) {
        std::string bytes(8, '\0');
        std::memcpy(bytes.data(), &n, 8);
        return bytes + std::string(32, '\1');
    };
    struct Case {
        const char* name;
        std::string bytes;
        bool limited;  // read as Limited, else as a plain list
    };
    // Four items would fit the 32 bytes, so only the limit of 3 can refuse them; five need 40
    // bytes. The last count times 8 overflows 64 bits, so a size check must not rely on that
    // product.
    const Case cases[] = {
        {"a count past the list's limit", count(4), true},
        {"a count past the bytes left", count(5), false},
        {"a count near 2^64", count(~std::uint64_t{0}), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ArchiveReader reader(c.bytes);
        if (c.limited) {
            Limited out;
            EXPECT_THROW(reader(out), ArchiveError);
        } else {
            std::vector<double> out;
            EXPECT_THROW(reader(out), ArchiveError);
        }
    }
    // A flag may only be 0 or 1; a byte of 2 is refused rather than taken as true.
    const std::string two(1, '\2');
    ArchiveReader reader(two);
    bool flag = false;
    EXPECT_THROW(reader(flag), ArchiveError);
}

struct Holders {
    std::shared_ptr<std::string> first;
    std::shared_ptr<std::string> second;
    std::shared_ptr<std::vector<int>> other;
    template <class A>
    void Fields(A& a) {
        // Supplies an empty object of the right type for the reader to fill.
        auto make = [] { return std::make_shared<std::string>(); };
        a.Shared(first, make);
        a.Shared(second, make);
        a.Shared(other, [] { return std::make_shared<std::vector<int>>(); });
    }
};

TEST(ArchiveTest, ASharedValueIsSavedOnceAndSharedAgain) {
    Holders in;
    in.first = in.second = std::make_shared<std::string>(1000, 'x');
    in.other = std::make_shared<std::vector<int>>(std::vector<int>{7});
    ArchiveWriter writer;
    writer(in);
    // Two copies of the text would take over 2000 bytes; the 100 spare leave room for marks,
    // counts and the short list.
    EXPECT_LT(writer.Bytes().size(), 1100u);

    Holders out;
    ArchiveReader reader(writer.Bytes());
    reader(out);
    // Compares the pointers, not the texts: both holders must own the same object again.
    EXPECT_EQ(out.first, out.second);
    EXPECT_EQ(*out.first, *in.first);
    EXPECT_EQ(*out.other, *in.other);

    // A reference to a value of another type is refused: a text saved first, then a list
    // that claims to be that text.
    Holders forged;
    // The list stays empty so that the archive ends in its 8-byte mark and 8-byte count, which
    // puts the mark 16 bytes from the end. The count is cut off below, as a reference has no value
    // after it.
    forged.first = forged.second = std::make_shared<std::string>("ab");
    forged.other = std::make_shared<std::vector<int>>();
    ArchiveWriter forger;
    forger(forged);
    std::string bytes = forger.Take();
    bytes[bytes.size() - 16] = 1;  // the list's mark: "the first value of its type"
    bytes.resize(bytes.size() - 8);
    Holders refused;
    ArchiveReader refers(bytes);
    EXPECT_THROW(refers(refused), ArchiveError);
}

// Differs from Wide only in the type of its field, whose name is the same, so the layouts can
// differ only through i4 against i8.
struct Narrow {
    int a = 0;
    template <class A>
    void Fields(A& archive) {
        archive(a);
    }
};
struct Wide {
    long long a = 0;
    template <class A>
    void Fields(A& archive) {
        archive(a);
    }
};

TEST(ArchiveTest, TheLayoutShowsEveryFieldsType) {
    auto layout = [](auto value) {
        ArchiveLayout a;
        a(value);
        return a.Text();
    };
    EXPECT_NE(layout(Narrow{}), layout(Wide{}));
    EXPECT_EQ(layout(Sample{}), layout(Sample{}));
    // The codes follow the order in Fields, from b for the flag to [L] for the sums. Both lists
    // are empty here, yet their element types show. A change to Sample's fields needs the same
    // change in this text.
    EXPECT_EQ(layout(Sample{}), "{bu1i4i8f8Ls[[i4]][L]}");
}

}  // namespace
}  // namespace ecosim
