#pragma once
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "production/Detector_result.hpp"

namespace kw {

// Who and what ran a production run, stamped on each of its records.
struct Production_run_info {
    std::string station;  // the station's name (the host's by default)
    std::string operator_name; // empty when none was entered
    std::string run_id;   // one per start of the line
    std::string version;  // the program's
};

// Traceability of production: one record per finished detector, appended to a file
// the operator chooses, CSV with a header or JSON lines when the name ends in
// ".jsonl". Each record goes out as one complete line in one write on an append-only
// descriptor and is synced, so a crash never leaves a line that breaks the file.
class Production_log {
public:
    enum class Format { csv, json_lines };
    using Time_point = std::chrono::system_clock::time_point;
    using Time_source = std::function<Time_point()>;

    static constexpr const char* csv_header =
        "time,detector,code,address_before,address_after,steps_requested,steps_done,"
        "u0,u0_flash,ur,urc,t1_c,t2_c,crc_b,crc_c,crc_d,config_file,config_crc32,result,message,"
        "sequence,run,station,operator,version,f3,a1,a2,f4,ans,alm,sp,hc,f5,st,time_ms";

    Production_log();
    ~Production_log();
    Production_log(const Production_log&) = delete;
    Production_log& operator=(const Production_log&) = delete;

    static Format format_for(const std::string& path);

    // Opens (or creates) the file for appending; a new CSV file gets its header. The
    // sequence numbers go on from the last record in the file. False with a message
    // when it cannot be opened or written, or when a CSV file has another header.
    bool open(const std::string& path, std::string& message);
    bool is_open() const { return fd_ >= 0; }
    void close();
    Format format() const { return format_; }

    // The configuration file whose settings production writes, stamped on every
    // record; no CRC when the file could not be read.
    void set_config_file(const std::string& name, std::optional<std::uint32_t> crc32);
    void set_run_info(const Production_run_info& info) { run_info_ = info; }
    // The sequence number the next record gets: it goes on across runs and programs
    // as long as the file is the same.
    std::int64_t next_sequence() const { return next_sequence_; }
    // Where the records' time comes from (the system clock by default).
    void set_time_source(Time_source source) { now_ = std::move(source); }

    // Appends one record. False with a message when it could not be written whole.
    bool append(const Detector_result& result, std::string& message);

    // One record as its line (with the line end), in the log's format. Numbers are
    // written the same under every locale.
    std::string format_line(const Detector_result& result, Time_point time, std::int64_t sequence) const;
    // The sequence number of the last record of a log file; 0 when none.
    static std::int64_t last_sequence(const std::string& path, Format format);
    // Whether an existing CSV file starts with this program's header (an empty one does).
    static bool has_current_header(const std::string& path);

private:
    bool write_line(const std::string& line, std::string& message);
    bool ends_with_newline() const;

    int fd_ = -1;
    std::string path_;
    Format format_ = Format::csv;
    std::string config_file_;
    std::optional<std::uint32_t> config_crc32_;
    Time_source now_;
    Production_run_info run_info_;
    std::int64_t next_sequence_ = 1;
};

} // namespace kw
