// Every document that lists the algorithms lists the kind table's: the user guide's tables
// (index, name and caption; the parameters each reads) and a paragraph for each, the
// manual pages, the Python module's docstrings, and every count of them in words. A kind
// added to the table fails here until each document says it.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "app/AlgorithmButtons.h"
#include "world/ControllerKinds.h"

namespace ecosim {
namespace {

std::string Read(const std::string& relative) {
    std::ifstream in(std::string(ECOSIM_SOURCE_DIR) + "/" + relative);
    EXPECT_TRUE(in.good()) << relative;
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

bool Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// The text with every run of white space one blank, as a reader sees it.
std::string Flat(const std::string& text) {
    return std::regex_replace(text, std::regex("\\s+"), " ");
}

std::string Name(ControllerKind kind) { return std::string(InfoOf(kind).name); }
std::string Index(ControllerKind kind) { return std::to_string(static_cast<int>(kind)); }

// The indexes of the kinds, as the documents write them: "0..11", or "0..11, 13" once a kind
// joins after the external one.
std::string IndexRanges(const std::vector<int>& indexes) {
    std::string text;
    for (std::size_t i = 0; i < indexes.size();) {
        std::size_t j = i;
        while (j + 1 < indexes.size() && indexes[j + 1] == indexes[j] + 1) ++j;
        text += (text.empty() ? "" : ", ") + std::to_string(indexes[i]);
        if (j > i) text += ".." + std::to_string(indexes[j]);
        i = j + 1;
    }
    return text;
}

std::vector<int> BuiltInIndexes() {
    std::vector<int> indexes;
    for (const ControllerKind kind : kBuiltInKinds) indexes.push_back(static_cast<int>(kind));
    return indexes;
}

std::string NumberWord(std::size_t n) {
    static constexpr std::array<const char*, 31> kWords{
        "zero",       "one",        "two",       "three",      "four",      "five",
        "six",        "seven",      "eight",     "nine",       "ten",       "eleven",
        "twelve",     "thirteen",   "fourteen",  "fifteen",    "sixteen",   "seventeen",
        "eighteen",   "nineteen",   "twenty",    "twenty-one", "twenty-two", "twenty-three",
        "twenty-four", "twenty-five", "twenty-six", "twenty-seven", "twenty-eight",
        "twenty-nine", "thirty"};
    return n < kWords.size() ? kWords[n] : std::to_string(n);
}

TEST(AlgorithmDocuments, TheGuidesTableNamesEveryKind) {
    const std::string guide = Read("docs/user-guide.md");
    for (const ControllerKindInfo& info : kControllerKinds) {
        SCOPED_TRACE(Name(info.kind));
        const std::string row = "| " + Index(info.kind) + " | `" + Name(info.kind) + "` | ";
        if (IsBuiltIn(info.kind)) {
            EXPECT_TRUE(Contains(guide, row + std::string(info.caption) + " |\n")) << row;
            // And a paragraph of its own.
            EXPECT_TRUE(Contains(guide, "**" + Index(info.kind) + ", " + Name(info.kind) + " (" +
                                            std::string(info.caption) + ").**"));
        } else {
            EXPECT_TRUE(Contains(guide, row)) << row;
        }
    }
}

// The table of the parameters each algorithm reads: every built-in algorithm in one row, with
// "reads" under exactly the parameters its row of the kind table reads.
TEST(AlgorithmDocuments, TheGuidesParameterTableIsTheKindTables) {
    const std::string guide = Read("docs/user-guide.md");
    const std::string header =
        "| Algorithm | ε | α | γ (discount rate) | λ | β |\n|---|---|---|---|---|---|\n";
    const std::size_t at = guide.find(header);
    ASSERT_NE(at, std::string::npos);
    std::map<std::string, std::vector<bool>> documented;
    std::istringstream rows(guide.substr(at + header.size()));
    for (std::string line; std::getline(rows, line) && line.starts_with("| ");) {
        std::vector<std::string> cells;
        std::istringstream split(line.substr(2));
        for (std::string cell; std::getline(split, cell, '|');) {
            cell.erase(0, cell.find_first_not_of(' '));
            cell.erase(cell.find_last_not_of(' ') + 1);
            cells.push_back(cell);
        }
        ASSERT_GE(cells.size(), 6u) << line;
        std::vector<bool> reads;
        for (std::size_t c = 1; c <= 5; ++c) reads.push_back(cells[c] == "reads");
        std::istringstream names(cells[0]);
        for (std::string name; std::getline(names, name, ',');) {
            name.erase(0, name.find_first_not_of(' '));
            EXPECT_TRUE(documented.emplace(name, reads).second) << name << " in two rows";
        }
    }
    for (const ControllerKind kind : kBuiltInKinds) {
        const ParametersRead r = InfoOf(kind).reads;
        const auto row = documented.find(Name(kind));
        ASSERT_NE(row, documented.end()) << Name(kind) << " has no row";
        EXPECT_EQ(row->second,
                  (std::vector<bool>{r.epsilon, r.alpha, r.discountRate, r.lambda, r.beta}))
            << Name(kind);
        documented.erase(row);
    }
    for (const auto& [name, reads] : documented) ADD_FAILURE() << "no algorithm " << name;
}

TEST(AlgorithmDocuments, TheManualPagesNameEveryKind) {
    const std::string runner = Read("man/ecosim-run.1.in");
    const std::string flatRunner = Flat(runner);
    for (const ControllerKindInfo& info : kControllerKinds) {
        SCOPED_TRACE(Name(info.kind));
        if (IsBuiltIn(info.kind)) {
            EXPECT_TRUE(Contains(runner, "\n" + Index(info.kind) + "\t" + Name(info.kind) + "\t" +
                                             std::string(info.caption) + "\n"));
        } else {
            EXPECT_TRUE(
                Contains(flatRunner, Index(info.kind) + " or .BR " + Name(info.kind) + " "));
        }
    }
    // The window's page: the kinds of its buttons.
    const std::string window = Read("man/ecosim.1.in");
    std::vector<int> buttons;
    for (const ControllerKindInfo& info : kControllerKinds) {
        if (!HasAlgorithmButton(info.kind)) continue;
        buttons.push_back(static_cast<int>(info.kind));
        EXPECT_TRUE(Contains(window, "\n.BR " + Name(info.kind) + " ")) << Name(info.kind);
    }
    EXPECT_TRUE(Contains(window, "by index (" + IndexRanges(buttons) + ")"))
        << "ecosim(1) gives the buttons' indexes as " << IndexRanges(buttons);
}

TEST(AlgorithmDocuments, ThePythonModuleGivesTheIndexes) {
    const std::string builtIn = IndexRanges(BuiltInIndexes());
    const std::string external = Index(ControllerKind::External);
    EXPECT_TRUE(Contains(Flat(Read("python/ecosim/__init__.py")),
                         "ALGORITHMS (" + builtIn + "; EXTERNAL is " + external + ")"))
        << "ecosim's docstring: ALGORITHMS (" << builtIn << "; EXTERNAL is " << external << ")";
    EXPECT_TRUE(
        Contains(Flat(Read("python/ecosim/_world.py")), "is an index " + builtIn + " or a name"));
    EXPECT_TRUE(Contains(Flat(Read("docs/python.md")), "an index " + builtIn + " or a name"));
}

// "the twelve algorithms", "all twelve algorithms", "one of twelve learning algorithms", and
// the anchors made from such headings; "the three algorithms that ..." counts only some.
TEST(AlgorithmDocuments, EveryCountOfTheAlgorithmsIsTheirNumber) {
    const std::string expected = NumberWord(kBuiltInKinds.size());
    std::string words;
    for (std::size_t n = 0; n <= 30; ++n) words += (words.empty() ? "" : "|") + NumberWord(n);
    const std::regex count("(?:[Tt]he|[Aa]ll|one of)[ -](" + words +
                           ")[ -](?:built-in[ -]|learning[ -])?algorithms(?! that)");
    for (const char* document : {"README.md", "docs/user-guide.md", "docs/python.md",
                                 "docs/experiments.md", "man/ecosim-run.1.in", "man/ecosim.1.in",
                                 "python/ecosim/__init__.py", "python/ecosim/_world.py"}) {
        // Flat: a count may be wrapped across lines.
        const std::string text = Flat(Read(document));
        int counts = 0;
        for (auto m = std::sregex_iterator(text.begin(), text.end(), count);
             m != std::sregex_iterator(); ++m, ++counts) {
            EXPECT_EQ((*m)[1].str(), expected) << document << ": \"" << m->str() << "\"";
        }
        if (std::string(document) == "README.md") EXPECT_GT(counts, 0);
    }
}

}  // namespace
}  // namespace ecosim
