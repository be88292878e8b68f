#pragma once
#include "history/History_database.hpp"
#include "history/History_recorder.hpp"

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

namespace kw {

// The history as the windows and kestrel record into it: a database that cannot be
// opened or written (locked, corrupt, disk full) is told once through warn, with the
// reason, and the work on the detector goes on; later records are tried again.
class History final : public History_recorder {
public:
    using Warn = std::function<void(const std::string& reason)>;
    using Now = std::function<std::chrono::system_clock::time_point()>;

    History(std::filesystem::path path, std::string station, Warn warn, Now now = std::chrono::system_clock::now);

    void record(Visit& visit) override;
    void begin_survey(Survey& survey) override;
    void finish_survey(const Survey& survey) override;

    // The open database, for listing; null when it could not be opened.
    History_database* database() override;
    const std::filesystem::path& path() const { return path_; }
    std::string now_text() const;

private:
    bool usable();
    void failed(const std::string& reason);

    std::filesystem::path path_;
    std::string station_;
    Warn warn_;
    Now now_;
    std::unique_ptr<History_database> database_;
    bool warned_ = false;
};

// The history file when none is named: history.sqlite in the user's data folder.
std::filesystem::path default_history_path();
// This machine's host name, "" when unknown.
std::string station_name();

} // namespace kw
