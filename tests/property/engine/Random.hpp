#pragma once
#include <cstdint>
#include <random>

namespace kw::property {

// The session generator's draws: the same seed gives the same session on every
// standard library (no distribution objects, whose results may differ).
class Random {
public:
    explicit Random(std::uint64_t seed) : engine_(seed) {}

    std::uint64_t next() { return engine_(); }
    // a..b inclusive.
    long between(long a, long b) { return a + long(next() % std::uint64_t(b - a + 1)); }
    double unit() { return double(next() >> 11) * 0x1.0p-53; }
    bool chance(double p) { return unit() < p; }
    template <class T, std::size_t N>
    const T& pick(const T (&items)[N])
    {
        return items[std::size_t(next() % N)];
    }

private:
    std::mt19937_64 engine_;
};

} // namespace kw::property
