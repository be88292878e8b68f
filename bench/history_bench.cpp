// The detector history's costs: what recording a read adds to it, and how long one
// detector's visits take to list among many records. Argument: the number of records
// the history holds for the listing (default 100,000).
#include "config/Detector_image.hpp"
#include "history/History.hpp"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <vector>

namespace {

using namespace kw;
using Steady = std::chrono::steady_clock;

// Elapsed time on the steady clock, in fractional milliseconds.
double ms_since(Steady::time_point start)
{
    return std::chrono::duration<double, std::milli>(Steady::now() - start).count();
}

// A read as the main window records it: identity, words, and the three segments.
Visit read_of(int detector, int n)
{
    // A successful read of the given detector whose dust (120..169), dirt (0..99) and image words
    // vary with n, so records differ; e.g. n = 7 gives dust 127, dirt 7 and a first word of
    // 0x1007.
    Visit v;
    v.road = road_dongle;
    v.kind = visit_kind::read;
    v.ok = true;
    v.info = 62;
    v.value = 4660;
    v.WID = std::uint16_t(detector);
    v.D = 0x2401;
    v.T = 0x0930;
    v.U0 = 100;
    v.UR = 600;
    v.URC = 600;
    v.dust = std::uint16_t(120 + n % 50);
    v.dirt_percent = n % 100;
    v.T1 = 21.5;
    v.T2 = 21.7;
    Detector_image image;
    image.taken = "2026-01-01T00:00:00.000Z";
    Image_words words;
    for (std::size_t i = 0; i < words.size(); ++i)
        words[i] = std::uint16_t(0x1000 + i + n);
    image.SEG_D = image.SEG_C = image.SEG_B = words;
    v.image = image_to_json(image);
    return v;
}

// Takes the samples by value so that sorting leaves the caller's order alone; the index p × size
// is clamped to the last element, so p = 1.0 gives the maximum and p = 0.5 of 100 samples gives
// element 50.
double percentile(std::vector<double> values, double p)
{
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, std::size_t(p * double(values.size())))];
}

} // namespace

int main(int argc, char** argv)
{
    const int records = argc > 1 ? std::atoi(argv[1]) : 100000;
    // 100,000 records give 2,000 detectors; there is always at least one.
    const int detectors = std::max(1, records / 50); // fifty visits each
    // The process id keeps concurrent runs apart, and removing the folder first clears what an
    // earlier run left behind.
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("kw-history-bench-" + std::to_string(::getpid()));
    std::filesystem::remove_all(folder);
    const std::filesystem::path file = folder / "history.sqlite";
    History history(file, "bench", [](const std::string& reason) { std::fprintf(stderr, "history: %s\n", reason.c_str()); });

    std::vector<double> record_ms;
    const auto fill = Steady::now();
    // n % detectors cycles through the detectors, so each one's fifty visits are spread across the
    // whole fill rather than kept together.
    for (int n = 0; n < records; ++n) {
        Visit v = read_of(n % detectors, n);
        const auto t = Steady::now();
        // Only the record call is timed, not the building of the visit.
        history.record(v);
        record_ms.push_back(ms_since(t));
    }
    const double fill_s = ms_since(fill) / 1000;
    std::printf("record a read: median %.3f ms, 99th percentile %.3f ms, max %.3f ms (goal < 5 ms)\n",
                percentile(record_ms, 0.5), percentile(record_ms, 0.99), percentile(record_ms, 1.0));
    std::printf("filled %d records (%d detectors) in %.1f s; file %.1f MB\n", records, detectors, fill_s,
                double(std::filesystem::file_size(file)) / 1e6);

    // A fresh program opening the history and listing one detector.
    std::vector<double> open_ms;
    std::size_t listed = 0;
    for (int round = 0; round < 20; ++round) {
        const auto t = Steady::now();
        // A new History each round, so the time covers opening the file as well as the listing.
        History fresh(file, "bench", {});
        std::vector<Visit> visits;
        std::string error;
        // round × 7 picks a different detector each round; D and T match the values read_of
        // writes, so the key finds that detector's visits.
        if (!fresh.database() || !fresh.database()->visits({.detector = detector_key(std::uint16_t(round * 7 % detectors), 0x2401, 0x0930)}, visits, error))
            std::fprintf(stderr, "listing failed: %s\n", error.c_str());
        open_ms.push_back(ms_since(t));
        listed = visits.size();
    }
    std::printf("open the history and list one detector (%zu visits) among %d records: median %.2f ms, "
                "max %.2f ms (goal < 50 ms)\n",
                listed, records, percentile(open_ms, 0.5), percentile(open_ms, 1.0));
    // The temporary folder and its database are removed at the end.
    std::filesystem::remove_all(folder);
    return 0;
}
