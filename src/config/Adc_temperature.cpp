#include "config/Adc_temperature.hpp"

#include <array>
#include <cmath>

namespace kw {
namespace {

struct Calibration_point {
    int raw;
    double celsius;
};

// Measured points of the detector's thermistor channel; the table passes through
// each of them exactly.
constexpr std::array<Calibration_point, 17> calibration{{
    {0, -87.307},  {10, -47.428}, {100, -9.243}, {154, -0.094}, {155, 0.051},  {200, 6.001},
    {300, 16.680}, {400, 25.641}, {500, 33.895}, {575, 39.967}, {576, 40.048}, {600, 42.007},
    {700, 50.437}, {800, 59.713}, {900, 70.650}, {1000, 84.909}, {1023, 89.019},
}};

constexpr std::size_t point_count = calibration.size();

// The curve is laid over the log of the reading: the thermistor's cold end, where a
// few counts span tens of degrees, then falls steadily instead of bulging between
// 0 and 10, while the rest of the range stays close to linear in the reading.
double log_axis(int raw) { return std::log(raw + 1.0); }

// Tangents of a monotone cubic (Fritsch-Carlson): the curve through the points stays
// strictly rising between them, with no overshoot.
std::array<double, point_count> monotone_tangents()
{
    std::array<double, point_count - 1> secant{};
    for (std::size_t i = 0; i + 1 < point_count; ++i)
        secant[i] = (calibration[i + 1].celsius - calibration[i].celsius) /
                    (log_axis(calibration[i + 1].raw) - log_axis(calibration[i].raw));

    std::array<double, point_count> m{};
    m[0] = secant[0];
    m[point_count - 1] = secant[point_count - 2];
    for (std::size_t i = 1; i + 1 < point_count; ++i) {
        const double h0 = log_axis(calibration[i].raw) - log_axis(calibration[i - 1].raw);
        const double h1 = log_axis(calibration[i + 1].raw) - log_axis(calibration[i].raw);
        // Weighted harmonic mean, for unevenly spaced points.
        const double w0 = 2 * h1 + h0, w1 = h1 + 2 * h0;
        m[i] = (w0 + w1) / (w0 / secant[i - 1] + w1 / secant[i]);
    }
    return m;
}

double interpolate(std::size_t segment, int raw, const std::array<double, point_count>& m)
{
    const Calibration_point& p0 = calibration[segment];
    const Calibration_point& p1 = calibration[segment + 1];
    const double u0 = log_axis(p0.raw);
    const double h = log_axis(p1.raw) - u0;
    const double t = (log_axis(raw) - u0) / h;
    const double t2 = t * t, t3 = t2 * t;
    return (2 * t3 - 3 * t2 + 1) * p0.celsius + (t3 - 2 * t2 + t) * h * m[segment] +
           (-2 * t3 + 3 * t2) * p1.celsius + (t3 - t2) * h * m[segment + 1];
}

// Kept to thousandths of a degree, like the calibration; n / 1000.0 is the same
// double as the decimal literal, so the points come out exactly.
double to_thousandths(double celsius) { return std::round(celsius * 1000.0) / 1000.0; }

std::array<double, Adc_temperature::table_size> build_table()
{
    const auto m = monotone_tangents();
    std::array<double, Adc_temperature::table_size> table{};
    std::size_t segment = 0;
    for (int raw = 0; raw < Adc_temperature::table_size; ++raw) {
        while (segment + 2 < point_count && raw > calibration[segment + 1].raw)
            ++segment;
        table[std::size_t(raw)] = to_thousandths(interpolate(segment, raw, m));
    }
    return table;
}

} // namespace

double Adc_temperature::to_celsius(int raw)
{
    static const std::array<double, table_size> table = build_table();
    if (raw < 0 || raw >= table_size)
        return 0.0;
    return table[std::size_t(raw)];
}

} // namespace kw
