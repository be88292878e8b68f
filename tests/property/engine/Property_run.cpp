/*
 * Runs a series of seeded sessions and condenses their violations. The options start from the
 * given defaults and can be overridden by environment variables, including a single-seed replay
 * and a list of held-back entries to release. run_sessions plans and runs one session per
 * consecutive seed, counts violations by kind with a few seeds for each, and keeps the first
 * failing sessions in full. replay_line and describe_violations turn the options and the summary
 * into text.
 */
#include "property/engine/Property_run.hpp"

#include <algorithm>
#include <cstdlib>
#include <string_view>

namespace kw::property {

namespace {

std::optional<std::uint64_t> number_from(const char* name)
{
    const char* text = std::getenv(name);
    // An unset or empty variable, or any trailing character as in "12x", gives nullopt, so the
    // caller's default applies.
    if (!text || !*text)
        return std::nullopt;
    char* end = nullptr;
    const unsigned long long n = std::strtoull(text, &end, 10);
    if (*end != '\0')
        return std::nullopt;
    return std::uint64_t(n);
}

// kAwaitingFix without the names in the list ("all" releases every one).
std::vector<Held_back> still_held(std::string_view release)
{
    std::vector<Held_back> held;
    for (Held_back h : kAwaitingFix) {
        bool named = release == "all";
        // The release text is split at commas and each piece is compared whole; at <= size lets
        // the piece after the last comma be checked, so "a,b" releases both a and b.
        for (std::size_t at = 0; !named && at <= release.size();) {
            const std::size_t comma = std::min(release.find(',', at), release.size());
            named = release.substr(at, comma - at) == name_of(h);
            at = comma + 1;
        }
        if (!named)
            held.push_back(h);
    }
    return held;
}

constexpr std::size_t seeds_kept = 8;

} // namespace

Run_options Run_options::from_environment(std::uint64_t first_seed, std::size_t sessions)
{
    Run_options o;
    o.first_seed = number_from("KW_WRITE_SAFETY_FIRST_SEED").value_or(first_seed);
    o.sessions = std::size_t(number_from("KW_WRITE_SAFETY_SESSIONS").value_or(sessions));
    // held_back changes only when the variable is present; otherwise it keeps the default from
    // Run_options.
    if (const char* release = std::getenv("KW_WRITE_SAFETY_RELEASE"))
        o.held_back = still_held(release);
    // A single seed overrides both the first seed and the count: exactly one session, in replay
    // mode.
    if (const auto seed = number_from("KW_WRITE_SAFETY_SEED")) {
        o.first_seed = *seed;
        o.sessions = 1;
        o.replay = true;
    }
    return o;
}

std::string Run_options::released() const
{
    std::string names;
    for (Held_back h : kAwaitingFix)
        if (std::find(held_back.begin(), held_back.end(), h) == held_back.end())
            names += (names.empty() ? "" : ",") + std::string(name_of(h));
    // With nothing held back this gives "all", which still_held reads back as releasing every
    // entry.
    return held_back.empty() && !names.empty() ? "all" : names;
}

Run_summary run_sessions(const Run_options& options, std::size_t failures_kept)
{
    Run_summary s;
    for (std::size_t i = 0; i < options.sessions; ++i) {
        // Seeds run consecutively from first_seed; a session without violations only adds to the
        // totals.
        const std::uint64_t seed = options.first_seed + i;
        Session_result r = run_session(make_plan(seed, options.held_back));
        ++s.sessions;
        s.operations += r.operations;
        s.exchanges += r.exchanges;
        if (r.violations.empty())
            continue;
        ++s.failed_sessions;
        for (const Violation& v : r.violations) {
            ++s.violations[v.kind];
            auto& seeds = s.seeds_of[v.kind];
            // Within a session the seed is the same for each violation, so checking only the last
            // entry records it once per kind, with at most 8 seeds per kind.
            if (seeds.size() < seeds_kept && (seeds.empty() || seeds.back() != seed))
                seeds.push_back(seed);
        }
        // Only the first failures_kept failing sessions are kept in full; later ones are only
        // counted.
        if (s.failures.size() < failures_kept)
            s.failures.push_back(std::move(r));
    }
    return s;
}

std::string replay_line(std::uint64_t seed, const Run_options& options, const std::string& program)
{
    const std::string released = options.released();
    // With released "all", seed 42 and program "./t" this gives "KW_WRITE_SAFETY_RELEASE=all
    // KW_WRITE_SAFETY_SEED=42 ./t".
    return (released.empty() ? "" : "KW_WRITE_SAFETY_RELEASE=" + released + " ") + "KW_WRITE_SAFETY_SEED=" +
           std::to_string(seed) + " " + program;
}

std::string describe_violations(const Run_summary& summary)
{
    std::string out;
    for (const auto& [kind, count] : summary.violations) {
        out += "  " + kind + ": " + std::to_string(count) + ", seeds";
        // at cannot throw here, because the first violation of any kind always records a seed.
        for (std::uint64_t seed : summary.seeds_of.at(kind))
            out += " " + std::to_string(seed);
        out += "\n";
    }
    return out;
}

} // namespace kw::property
