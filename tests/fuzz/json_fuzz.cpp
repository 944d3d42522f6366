// Fuzzing the readers of the persisted JSON texts: conversion settings, Look
// files, preset files and smart-folder rules.
//
// Each input goes to all four readers. A reader may refuse it; what one
// accepts must write a text that reads back to the same value, and that
// text must be a fixed point (read and written again, it is unchanged). A
// smart rule's texts that are not UTF-8 are written with each bad sequence
// replaced, as the rule's writer promises, so its read-back is compared with
// the replaced texts. A finding prints the input and aborts.
//
//   json_fuzz [--runs N] [--seconds S] [--seed K] [--corpus DIR]... [FILE...]
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "engine/looks/builtin.hpp"
#include "engine/looks/look.hpp"
#include "engine/presets/preset.hpp"
#include "engine/settings/settings.hpp"
#include "ffi/library/smart_rules.hpp"
#include "fuzz/driver.hpp"
#include "fuzz/mutate.hpp"
#include "raw/text.hpp"

namespace settings = corvel_engine::settings;
namespace looks = corvel_engine::looks;
namespace presets = corvel_engine::presets;
namespace library = corvel_engine::ffi::library;
using fuzz_driver::Bytes;

namespace {

// Writes the text with fwrite and its own length, because a mutated input may hold NUL bytes and a
// string_view need not end in one. As it never returns, callers may dereference the value they
// have just tested.
[[noreturn]] void finding(std::string_view text, const char* what) {
    std::fprintf(stderr, "json_fuzz: %s\ninput (%zu bytes):\n", what, text.size());
    std::fwrite(text.data(), 1, text.size(), stderr);
    std::fprintf(stderr, "\n");
    std::abort();
}

// A refused text passes at once. The input is never compared with what is written, so its spacing
// may differ; the comparison starts at the first written text.
void check_settings(std::string_view text) {
    const auto read = settings::settings_from_json(text);
    if (!read) return;
    const std::string written = settings::settings_to_json(*read);
    const auto again = settings::settings_from_json(written);
    if (!again) finding(text, "settings: the written text does not read back");
    // Settings are compared through their texts: the second writing must match the first byte for
    // byte.
    if (settings::settings_to_json(*again) != written) finding(text, "settings: the written text is not a fixed point");
}

// Unlike settings and presets, a Look is also compared as a value, which catches a field that the
// writer drops or alters even when both written texts agree.
void check_look(std::string_view text) {
    const auto read = looks::look_from_json(text);
    if (!read) return;
    const std::string written = looks::look_to_json(*read);
    const auto again = looks::look_from_json(written);
    if (!again) finding(text, "look: the written text does not read back");
    if (!(*again == *read)) finding(text, "look: the written text reads back to another Look");
    if (looks::look_to_json(*again) != written) finding(text, "look: the written text is not a fixed point");
    (void)looks::look_file_from_json(text);
}

// Same round trip as for settings, judged by the text alone.
void check_preset(std::string_view text) {
    const auto read = presets::Preset::from_json(text);
    if (!read) return;
    const std::string written = read->to_json();
    const auto again = presets::Preset::from_json(written);
    if (!again) finding(text, "preset: the written text does not read back");
    if (again->to_json() != written) finding(text, "preset: the written text is not a fixed point");
}

void check_rule(std::string_view text) {
    const auto read = library::read_rule_json(text);
    if (!read) return;
    // Only this copy gets the replaced texts; the writer below is still given the rule as read, so
    // its own replacing is what gets tested. Passing it `expected` would hide a writer that lets
    // bad UTF-8 through.
    library::SmartRule expected = *read;
    expected.query = corvel_engine::raw::utf8_lossy(expected.query);
    // An absent label stays absent, and so must read back as absent, not as an empty text.
    if (expected.label) expected.label = corvel_engine::raw::utf8_lossy(*expected.label);
    const std::string written = library::rule_to_json(*read);
    const auto again = library::read_rule_json(written);
    if (!again) finding(text, "smart rule: the written text does not read back");
    if (!(*again == expected)) finding(text, "smart rule: the written text reads back to another rule");
    if (library::rule_to_json(*again) != written) finding(text, "smart rule: the written text is not a fixed point");
}

// The checks are independent: a text refused by one reader still goes to the next. No exception is
// caught here, so a reader that throws instead of refusing ends the process.
void run_one(const Bytes& input) {
    const std::string text(input.begin(), input.end());
    check_settings(text);
    check_look(text);
    check_preset(text);
    check_rule(text);
}

// Most texts come from the engine's own writers, so they follow the current format without upkeep
// here. The fixed rule and array at the end mean the list is never empty, which the picks from the
// pool in `main` rely on.
std::vector<Bytes> seeds() {
    std::vector<std::string> texts;
    settings::ConversionSettings s = settings::default_settings();
    texts.push_back(settings::settings_to_json(s));
    texts.push_back(settings::settings_to_pretty_json(s));
    for (const looks::Look& l : looks::builtin_looks()) texts.push_back(looks::look_to_json(l));
    presets::Preset p = presets::default_preset();
    p.id = "seed";
    p.name = "Seed preset";
    texts.push_back(p.to_json());
    for (const library::SmartFolder& f : library::builtin_smart_folders())
        texts.push_back(library::rule_to_json(f.rule));
    texts.push_back(
        R"({"query":"portra 400","film_types":["ColorNegative","Slide"],"min_rating":3,"label":"red","edited":true,"added_within_days":30})");
    // Well-formed JSON with an array at the top. 1e308 fits a double but not a float, and the last
    // two escapes are a surrogate pair for one character. In a raw string the backslashes reach
    // the reader as they are.
    texts.push_back(R"([1, "x", null, true, -0.0, 1e308, "\u00e9\ud83d\ude00"])");
    std::vector<Bytes> out;
    for (const std::string& t : texts) out.emplace_back(t.begin(), t.end());
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    const fuzz_driver::Options o = fuzz_driver::parse_options(argc, argv);
    if (!o.files.empty()) return fuzz_driver::replay("json_fuzz", o.files, run_one);

    fuzz_driver::ByteMutator m(o.seed, 16384,
                               {"{",
                                "}",
                                "[",
                                "]",
                                ",",
                                ":",
                                "\"",
                                "null",
                                "true",
                                "false",
                                "0",
                                "-0",
                                "1e999",
                                "-1e999",
                                "1e-999",
                                "3.4028236e38",
                                "9223372036854775808",
                                "-2147483649",
                                "4294967296",
                                "0.5",
                                "\"\\u0000\"",
                                "\"\\ud800\"",
                                "\"\\udc00\\ud800\"",
                                "\"\xff\xfe\"",
                                "\"a\"",
                                "\"name\"",
                                "\"id\"",
                                "\"format_version\"",
                                "\"groups\"",
                                "\"settings\"",
                                "\"query\"",
                                "\"film_types\"",
                                "\"min_rating\"",
                                "\"label\"",
                                "\"curve_r\"",
                                "\"matrix\"",
                                "\"process_version\"",
                                "\"spots\"",
                                "\"crop\"",
                                "\"x\":1",
                                "[[0,0],[1,1]]"});
    std::vector<Bytes> pool = seeds();
    for (Bytes& b : fuzz_driver::load_corpus(o, 16384)) pool.push_back(std::move(b));
    // Unchanged seeds and corpus files run first, so a fault they already show is reported before
    // any mutation.
    for (const Bytes& b : pool) run_one(b);
    // Taken before the pool grows: entries below this index are never replaced.
    const std::size_t seed_count = pool.size();
    const std::uint64_t done = fuzz_driver::run_bounded(o, [&] {
        // A copy, so that mutating leaves the pool entry intact, even when both picks fall on the
        // same one.
        Bytes input = pool[m.below(pool.size())];
        m.mutate(input, pool[m.below(pool.size())]);
        run_one(input);
        // Inputs that some reader accepts join the pool, so later runs start
        // deeper in the formats.
        const std::string text(input.begin(), input.end());
        // The checks return nothing, so the readers are asked again, stopping at the first that
        // accepts.
        if (settings::settings_from_json(text) || looks::look_from_json(text) || presets::Preset::from_json(text) ||
            library::read_rule_json(text)) {
            // At most 500 found inputs are kept. With 40 seeds the pool grows to 540 entries;
            // after that a new input overwrites a random one from 40 to 539.
            if (pool.size() < seed_count + 500) {
                pool.push_back(std::move(input));
            } else {
                pool[seed_count + m.below(500)] = std::move(input);
            }
        }
    });
    // Reached only without a finding, as those abort. The count covers mutated runs, not the
    // seeds, and is below `--runs` when time ran out first.
    std::printf("json_fuzz: %llu runs, no finding\n", static_cast<unsigned long long>(done));
    return 0;
}
