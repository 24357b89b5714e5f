// Every byte of the world in each checkpoint given, forged in turn: set to 0xFF, and the
// four bytes from it to the most negative int, the eight to a NaN and to infinity, each
// time with the checksums made right (CheckpointHarness). Prints how many of each were
// refused, by the refusal's words (its numbers and names left out), and how many accepted:
// an accepted world ran on without a fault. The sanitizers watch every run.
//
// Usage: checkpoint_sweep [--ticks N] FILE...

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <limits>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "fuzz/CheckpointHarness.h"

namespace {

struct Forgery {
    const char* name;
    std::string bytes;
};

template <class T>
std::string BytesOf(T value) {
    return std::string(reinterpret_cast<const char*>(&value), sizeof value);
}

// The refusal without what differs between files and places: paths, numbers.
std::string Words(std::string message) {
    // A quoted path follows a space; an apostrophe inside a word is not one.
    message = std::regex_replace(message, std::regex("(^| )'[^']*'"), "$1'...'");
    message = std::regex_replace(message, std::regex("-?[0-9]+(\\.[0-9]+)?(e[-+]?[0-9]+)?"), "N");
    return message;
}

}  // namespace

int main(int argc, char** argv) {
    long long ticks = 30;
    std::vector<std::string> files;
    for (int i = 1; i < argc; ++i) {
        const std::string word = argv[i];
        if (word == "--ticks" && i + 1 < argc) {
            ticks = std::stoll(argv[++i]);
        } else {
            files.push_back(word);
        }
    }
    if (files.empty()) {
        std::cerr << "usage: checkpoint_sweep [--ticks N] FILE...\n";
        return 2;
    }
    const Forgery forgeries[] = {
        {"byte 0xFF", std::string(1, '\xFF')},
        {"int -2^31", BytesOf(std::numeric_limits<std::int32_t>::min())},
        {"double NaN", BytesOf(std::nan(""))},
        {"double inf", BytesOf(INFINITY)},
    };
    ecosim::fuzz::CheckpointHarness harness;
    // ECOSIM_SWEEP_SHOW=1: where each accepted forgery was, on standard error.
    const bool showAccepted = std::getenv("ECOSIM_SWEEP_SHOW") != nullptr;
    std::map<std::string, std::map<std::string, long long>> tally;  // forgery -> words -> count
    long long runs = 0;
    for (const std::string& file : files) {
        std::ifstream in(file, std::ios::binary);
        const std::string original((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const std::size_t bodyAt = ecosim::fuzz::BodyOffset(original);
        if (bodyAt == 0) {
            std::cerr << file << ": not a checkpoint\n";
            return 1;
        }
        for (const Forgery& forgery : forgeries) {
            for (std::size_t at = bodyAt; at + forgery.bytes.size() <= original.size(); ++at) {
                std::string bytes = original;
                if (bytes.compare(at, forgery.bytes.size(), forgery.bytes) == 0) continue;
                bytes.replace(at, forgery.bytes.size(), forgery.bytes);
                const ecosim::fuzz::Outcome outcome = harness.Run(bytes, ticks);
                if (showAccepted && outcome.accepted) std::fprintf(stderr, "accepted: %s at %zu\n", forgery.name, at);
                ++tally[forgery.name][outcome.accepted ? "(accepted, and ran on)" : Words(outcome.message)];
                if (++runs % 10000 == 0) std::fprintf(stderr, "%lld forged\n", runs);
            }
        }
        std::cerr << file << ": done\n";
    }
    std::printf("%lld forged checkpoints\n", runs);
    for (const auto& [forgery, counts] : tally) {
        std::printf("\n%s:\n", forgery.c_str());
        std::vector<std::pair<long long, std::string>> sorted;
        for (const auto& [words, count] : counts) sorted.emplace_back(count, words);
        std::sort(sorted.rbegin(), sorted.rend());
        for (const auto& [count, words] : sorted) std::printf("%8lld  %s\n", count, words.c_str());
    }
    return 0;
}
