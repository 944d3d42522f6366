#include "engine/analysis/select.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <utility>
#include <vector>

#include "engine/core/numeric.hpp"

namespace corvel_engine::analysis {

namespace {

// Below this many values the floats are selected as they are.
constexpr std::size_t keyed_from = 16;
// A scratch's keys are kept between calls up to this many.
constexpr std::size_t kept_keys = std::size_t{1} << 22;

// Below this many values a list read in place is copied and selected.
constexpr std::size_t counted_from = 16384;
// Keys are counted by their high half, then by their low half.
constexpr unsigned bucket_shift = 16;
constexpr std::size_t bucket_count = std::size_t{1} << (32 - bucket_shift);
// A long list read at fractions is first sampled at about this many values;
// a fraction's bracket reaches this many standard deviations of a sampled
// rank, and a few sampled values more, either side of its rank.
constexpr std::size_t bracket_sample = 4096;
constexpr double bracket_deviations = 5.0;
constexpr double bracket_slack = 4.0;

// The index the value at fraction p of `size` values lies at, in the
// ascending order.
std::size_t rank_at(std::size_t size, float p) {
    const float place = num::round_half_away(p * static_cast<float>(size - 1));
    // A fraction outside 0..1 (or NaN) still names an element of the list.
    return std::min(num::saturate_cast<std::size_t>(place), size - 1);
}

// Whether the floats compare as their total order does: none of them NaN
// or a negative zero (a negative zero equals a positive one, NaN nothing).
// Read eight at a time into eight flags, which the compiler does at once.
bool plainly_ordered(std::span<const float> values) {
    // NaN's magnitude lies over infinity's; a negative zero is the sign bit alone.
    const auto odd_at = [&](std::size_t i) {
        const auto bits = std::bit_cast<std::uint32_t>(values[i]);
        return static_cast<std::uint32_t>((bits & 0x7fffffffu) > 0x7f800000u) |
               static_cast<std::uint32_t>(bits == 0x80000000u);
    };
    constexpr std::size_t lanes = 8;
    std::array<std::uint32_t, lanes> odd{};
    std::size_t i = 0;
    for (; i + lanes <= values.size(); i += lanes) {
        for (std::size_t j = 0; j < lanes; ++j) odd[j] |= odd_at(i + j);
    }
    std::uint32_t any = 0;
    for (; i < values.size(); ++i) any |= odd_at(i);
    for (const std::uint32_t o : odd) any |= o;
    return any == 0;
}

// The values at `fractions` of a list of at least one value, found by
// counting the values' order keys by their high and then their low half.
std::vector<float> counted_values_at(std::span<const float> values, std::span<const float> fractions,
                                     SelectScratch& scratch) {
    std::vector<float> out(fractions.size(), 0.0f);
    // How many keys lie under each value of their high half, then how many
    // of those sharing an answer's high half lie under each value of their
    // low half: the two halves of the answer's key, found by counting alone.
    // The low halves are counted for up to `heads_per_pass` answers' high
    // halves in one reading of the list.
    std::vector<std::uint32_t>& high = scratch.high;
    std::vector<std::uint32_t>& low = scratch.low;
    const auto count_below = [](std::span<std::uint32_t> counts) {
        std::uint32_t total = 0;
        for (std::uint32_t& c : counts) {
            const std::uint32_t here = c;
            c = total;
            total += here;
        }
    };
    // The half whose count range holds `rank`: the last one with at most
    // `rank` keys under it.
    const auto half_at = [](std::span<const std::uint32_t> under, std::uint32_t rank) {
        const auto after = std::upper_bound(under.begin(), under.end(), rank);
        return static_cast<std::uint32_t>(after - under.begin() - 1);
    };
    high.assign(bucket_count, 0);
    for (const float v : values) ++high[total_order_key(v) >> bucket_shift];
    count_below(high);
    std::vector<std::uint32_t> ranks(fractions.size()), heads(fractions.size());
    for (std::size_t i = 0; i < fractions.size(); ++i) {
        ranks[i] = static_cast<std::uint32_t>(rank_at(values.size(), fractions[i]));
        heads[i] = half_at(high, ranks[i]);
    }
    std::vector<std::uint32_t> wanted = heads;
    std::sort(wanted.begin(), wanted.end());
    wanted.erase(std::unique(wanted.begin(), wanted.end()), wanted.end());
    constexpr std::size_t heads_per_pass = 4;
    for (std::size_t first = 0; first < wanted.size(); first += heads_per_pass) {
        const std::span<const std::uint32_t> these =
            std::span<const std::uint32_t>(wanted).subspan(first, std::min(heads_per_pass, wanted.size() - first));
        low.assign(these.size() * bucket_count, 0);
        for (const float v : values) {
            const std::uint32_t k = total_order_key(v);
            const std::uint32_t h = k >> bucket_shift;
            for (std::size_t s = 0; s < these.size(); ++s) {
                if (h == these[s]) {
                    ++low[s * bucket_count + (k & (bucket_count - 1))];
                    break;
                }
            }
        }
        for (std::size_t s = 0; s < these.size(); ++s) {
            const std::span<std::uint32_t> under =
                std::span<std::uint32_t>(low).subspan(s * bucket_count, bucket_count);
            count_below(under);
            for (std::size_t i = 0; i < fractions.size(); ++i) {
                if (heads[i] != these[s]) continue;
                const std::uint32_t l = half_at(under, ranks[i] - high[heads[i]]);
                out[i] = from_total_order_key((heads[i] << bucket_shift) | l);
            }
        }
    }
    return out;
}

// The values at `fractions` of a list of at least one value, each found
// among the values whose order keys lie between two keys of a sample of the
// list that bracket its rank: one reading of the list counts the keys under
// each bracket and gathers those inside it. The key at a rank is the one at
// that rank less the count under the bracket among the keys inside it, and
// equal keys are equal values, so the value is exactly the one a selection
// of the whole list gives. None when a rank falls outside its bracket (the
// sample misread the list), for the counting above to find.
std::optional<std::vector<float>> bracketed_values_at(std::span<const float> values,
                                                      std::span<const float> fractions) {
    const std::size_t n = values.size();
    // Keys of every `stride`-th value, from the middle of each stretch.
    const std::size_t stride = std::max<std::size_t>(1, n / bracket_sample);
    std::vector<std::uint32_t> sample;
    sample.reserve(n / stride + 1);
    for (std::size_t i = stride / 2; i < n; i += stride) sample.push_back(total_order_key(values[i]));
    std::sort(sample.begin(), sample.end());
    const std::size_t s = sample.size();
    // Each fraction's bracket: the sample's keys some standard deviations of
    // a sampled rank either side of the place its rank takes in the sample,
    // the whole range of keys past the sample's ends.
    struct Bracket {
        std::uint32_t lo = 0, hi = std::numeric_limits<std::uint32_t>::max();
        std::size_t under = 0, expected = 0;
        std::vector<std::uint32_t> inside;
    };
    std::vector<Bracket> brackets;
    std::vector<std::size_t> ranks(fractions.size()), bracket_of(fractions.size());
    for (std::size_t i = 0; i < fractions.size(); ++i) {
        ranks[i] = rank_at(n, fractions[i]);
        const double share = static_cast<double>(ranks[i]) / static_cast<double>(n);
        const auto at = static_cast<std::size_t>(share * static_cast<double>(s));
        const auto reach = static_cast<std::size_t>(
            bracket_deviations * std::sqrt(static_cast<double>(s) * share * (1.0 - share)) + bracket_slack);
        Bracket b;
        if (at >= reach) b.lo = sample[at - reach];
        if (at + reach < s) b.hi = sample[at + reach];
        // About as many values as the sample's between the two.
        b.expected = (std::min(at + reach, s) - (at >= reach ? at - reach : 0) + 2) * stride;
        std::size_t j = 0;
        while (j < brackets.size() && !(brackets[j].lo == b.lo && brackets[j].hi == b.hi)) ++j;
        if (j == brackets.size()) brackets.push_back(std::move(b));
        bracket_of[i] = j;
    }
    for (Bracket& b : brackets) b.inside.reserve(std::min(n, b.expected));
    // Two brackets in one reading of the list (the last one alone, as a
    // pair with itself), a stretch of the list at a time: its keys under
    // each bracket counted and those inside written to the stretch's own
    // buffers without branching on each, then added to the bracket's.
    constexpr std::size_t stretch = 512;
    std::array<std::uint32_t, stretch> in0{}, in1{};
    for (std::size_t first = 0; first < brackets.size(); first += 2) {
        Bracket& b0 = brackets[first];
        Bracket& b1 = brackets[std::min(first + 1, brackets.size() - 1)];
        const bool pair = &b0 != &b1;
        const std::uint32_t lo0 = b0.lo, width0 = b0.hi - b0.lo;
        const std::uint32_t lo1 = b1.lo, width1 = b1.hi - b1.lo;
        std::size_t under0 = 0, under1 = 0;
        for (std::size_t from = 0; from < n; from += stretch) {
            const std::size_t to = std::min(n, from + stretch);
            std::size_t m0 = 0, m1 = 0;
            for (std::size_t i = from; i < to; ++i) {
                const std::uint32_t k = total_order_key(values[i]);
                under0 += k < lo0 ? 1 : 0;
                under1 += k < lo1 ? 1 : 0;
                in0[m0] = k;
                in1[m1] = k;
                m0 += k - lo0 <= width0 ? 1 : 0;
                m1 += k - lo1 <= width1 ? 1 : 0;
            }
            b0.inside.insert(b0.inside.end(), in0.begin(), in0.begin() + static_cast<std::ptrdiff_t>(m0));
            if (pair) b1.inside.insert(b1.inside.end(), in1.begin(), in1.begin() + static_cast<std::ptrdiff_t>(m1));
        }
        b0.under = under0;
        b1.under = under1;
    }
    std::vector<float> out(fractions.size(), 0.0f);
    for (std::size_t i = 0; i < fractions.size(); ++i) {
        Bracket& b = brackets[bracket_of[i]];
        if (ranks[i] < b.under || ranks[i] - b.under >= b.inside.size()) return std::nullopt;
        const auto at = b.inside.begin() + static_cast<std::ptrdiff_t>(ranks[i] - b.under);
        std::nth_element(b.inside.begin(), at, b.inside.end());
        out[i] = from_total_order_key(*at);
    }
    return out;
}

}  // namespace

float value_at_fraction(std::span<float> values, float p) {
    SelectScratch scratch;
    return value_at_fraction(values, p, scratch);
}

float value_at_fraction(std::span<float> values, float p, SelectScratch& scratch) {
    if (values.empty()) return 0.0f;
    return value_at_rank(values, rank_at(values.size(), p), scratch);
}

std::size_t rank_at_fraction(std::size_t size, float p) { return rank_at(size, p); }

float value_at_rank(std::span<float> values, std::size_t rank) {
    SelectScratch scratch;
    return value_at_rank(values, rank, scratch);
}

float value_at_rank(std::span<float> values, std::size_t rank, SelectScratch& scratch) {
    const auto at = static_cast<std::ptrdiff_t>(rank);
    if (values.size() < keyed_from) {
        std::nth_element(values.begin(), values.begin() + at, values.end(),
                         [](float a, float b) { return num::total_less(a, b); });
        return values[rank];
    }
    // Without NaN or a negative zero, the floats' own order is their total
    // order: every comparison comes out the same, and so does the order the
    // selection leaves the list in.
    if (plainly_ordered(values)) {
        std::nth_element(values.begin(), values.begin() + at, values.end());
        return values[rank];
    }
    // Else the selection runs over the values' order keys, which compare as
    // the values do: every comparison comes out the same, so the list is left
    // in the same order as selecting the floats themselves leaves it, for
    // less work per comparison.
    std::vector<std::uint32_t>& keys = scratch.keys;
    keys.resize(values.size());
    for (std::size_t i = 0; i < values.size(); ++i) keys[i] = total_order_key(values[i]);
    std::nth_element(keys.begin(), keys.begin() + at, keys.end());
    for (std::size_t i = 0; i < values.size(); ++i) values[i] = from_total_order_key(keys[i]);
    if (keys.capacity() > kept_keys) std::vector<std::uint32_t>().swap(keys);
    return values[rank];
}

std::vector<float> values_at_fractions(std::span<const float> values, std::span<const float> fractions) {
    SelectScratch scratch;
    return values_at_fractions(values, fractions, scratch);
}

std::vector<float> values_at_fractions(std::span<const float> values, std::span<const float> fractions,
                                       SelectScratch& scratch) {
    std::vector<float> out(fractions.size(), 0.0f);
    if (values.empty()) return out;
    if (values.size() < counted_from) {
        std::vector<float> copy(values.begin(), values.end());
        return values_at_fractions_in(copy, fractions, scratch);
    }
    const std::optional<std::vector<float>> bracketed = bracketed_values_at(values, fractions);
    return bracketed ? *bracketed : counted_values_at(values, fractions, scratch);
}

std::vector<float> values_at_fractions_in(std::span<float> values, std::span<const float> fractions) {
    SelectScratch scratch;
    return values_at_fractions_in(values, fractions, scratch);
}

std::vector<float> values_at_fractions_in(std::span<float> values, std::span<const float> fractions,
                                          SelectScratch& scratch) {
    std::vector<float> out(fractions.size(), 0.0f);
    if (values.empty()) return out;
    // Selected at the lowest rank asked first, and each higher one among
    // the values after the one before it, which the selection left there:
    // the same value as selecting the whole list.
    std::vector<std::pair<std::size_t, std::size_t>> ranks(fractions.size());
    for (std::size_t i = 0; i < fractions.size(); ++i) ranks[i] = {rank_at(values.size(), fractions[i]), i};
    std::sort(ranks.begin(), ranks.end());
    std::size_t from = 0;
    float last = 0.0f;
    for (const auto& [rank, i] : ranks) {
        if (rank >= from) {
            last = value_at_rank(values.subspan(from), rank - from, scratch);
            from = rank + 1;
        }
        out[i] = last;
    }
    return out;
}

void place_key_at(std::span<std::uint64_t> keys, std::size_t nth) {
    const std::size_t n = keys.size();
    if (nth >= n) return;
    const auto at = keys.begin() + static_cast<std::ptrdiff_t>(nth);
    if (n < counted_from) {
        std::nth_element(keys.begin(), at, keys.end());
        return;
    }
    // A sample of the keys, every `stride`-th from the middle of each
    // stretch, brackets the place between two of its keys; the keys are
    // parted into those under the bracket, those in it and those over it.
    // Every key of a part lies under every key of the part after it, so the
    // key at the place is the one at its place within the part holding it.
    const std::size_t stride = std::max<std::size_t>(1, n / bracket_sample);
    std::vector<std::uint64_t> sample;
    sample.reserve(n / stride + 1);
    for (std::size_t i = stride / 2; i < n; i += stride) sample.push_back(keys[i]);
    std::sort(sample.begin(), sample.end());
    const std::size_t s = sample.size();
    const double share = static_cast<double>(nth) / static_cast<double>(n);
    const auto in_sample = static_cast<std::size_t>(share * static_cast<double>(s));
    const auto reach = static_cast<std::size_t>(
        bracket_deviations * std::sqrt(static_cast<double>(s) * share * (1.0 - share)) + bracket_slack);
    auto from = keys.begin(), to = keys.end();
    bool in_bracket = true;
    if (in_sample >= reach) {
        const std::uint64_t lo = sample[in_sample - reach];
        const auto under_end = std::partition(from, to, [lo](std::uint64_t k) { return k < lo; });
        if (at < under_end) {
            to = under_end;
            in_bracket = false;
        } else {
            from = under_end;
        }
    }
    if (in_bracket && in_sample + reach < s) {
        const std::uint64_t hi = sample[in_sample + reach];
        const auto in_end = std::partition(from, to, [hi](std::uint64_t k) { return k <= hi; });
        if (at < in_end) {
            to = in_end;
        } else {
            from = in_end;
        }
    }
    std::nth_element(from, at, to);
}

float value_at_fraction_of(std::span<const float> values, float p) {
    return values_at_fractions(values, std::span<const float>(&p, 1))[0];
}

}  // namespace corvel_engine::analysis
