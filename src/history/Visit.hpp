#pragma once
#include <cstdint>
#include <optional>
#include <string>

namespace kw {

// What a production record adds to its visit: the run it belongs to and its place in it.
struct Production_mark {
    std::string run;                    // the run identifier, one per start of the line
    int number = 0;                     // 1, 2, ... in the order of the run
    std::optional<std::int64_t> sequence; // the production log's sequence number, when a log took it
    std::string operator_name;
    std::string version;                // the program's
    std::string result;                 // "ok", "incomplete", "stopped", "failed"
    std::optional<int> address_before;  // the address read first
    std::string steps;                  // the steps done, "; " between them
    std::string settings;               // the SEG_C settings the detector holds after it, JSON; "" unknown
};

// One exchange with one detector as the history keeps it: a read, a survey's read or
// a write attempt, on either road.
struct Visit {
    std::int64_t id = 0;               // given by the history
    std::string time;                  // UTC, "2024-05-01T12:00:00.123Z"
    std::string station;               // host name of the machine
    std::string road;                  // "dongle" or "panel"
    std::optional<int> loop_address;   // panel road: the loop address
    std::string kind;                  // "read", "survey", "short_read", "write", "write_address", "write_UR", "restore"
    bool ok = false;
    std::string error;                 // what the user was told when it failed
    std::optional<std::int32_t> info;  // identity from get-info: the program code
    std::optional<std::int32_t> value;
    std::optional<std::uint16_t> WID, STATUS, D, T; // production identifier (WID, D, T) and status
    std::optional<std::uint16_t> U0, UR, URC, dust;
    std::optional<std::uint16_t> CRC_D, CRC_C, CRC_B;
    std::optional<int> dirt_percent;
    std::optional<double> T1, T2;      // °C
    std::string image;                 // the three segments as read (detector image JSON), "" when none
    std::string image_after;           // a write: the segments as written and read back, "" when unknown
    std::optional<std::int64_t> survey;
    std::optional<Production_mark> production; // a production record

    // "WWWW-DDDD-TTTT" (hexadecimal WID, D, T), "" while any of them is unknown.
    std::string detector() const;
    // "0x3e1234", "" when the identity is unknown.
    std::string code() const;
};

inline constexpr const char* road_dongle = "dongle";
inline constexpr const char* road_panel = "panel";

namespace visit_kind {
inline constexpr const char* read = "read";
inline constexpr const char* survey = "survey";
inline constexpr const char* write = "write";
inline constexpr const char* write_address = "write_address";
inline constexpr const char* write_UR = "write_UR";
inline constexpr const char* restore = "restore";
inline constexpr const char* production = "production"; // one detector finished by the production line
inline constexpr const char* short_read = "short_read"; // the dirt level of one detector, as a survey reads it
} // namespace visit_kind

// A pass over a panel's loop: which visits belong to it, and how it ended.
struct Survey {
    std::int64_t id = 0;
    std::string started;
    std::string finished; // "" while it runs, or when the program was killed during it
    std::string station;
    bool full = false;    // whole configurations instead of the short reads
    bool stopped = false; // stopped by the user before its last detector
    int detectors = 0;    // found by the loop scan
};

// The detector key of a production identifier.
std::string detector_key(std::uint16_t WID, std::uint16_t D, std::uint16_t T);

} // namespace kw
