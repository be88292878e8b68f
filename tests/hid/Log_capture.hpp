/*
 * Installs a Debug_log sink on construction and calls Debug_log::discard() on destruction. The
 * sink appends each logged line to a vector that tests search by exact line or by prefix. clear()
 * lets one test check its steps apart.
 */
#pragma once
// Collects the debug-log lines written while the object lives.
#include "platform/Debug_log.hpp"

#include <algorithm>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace kw::test {

class Log_capture {
public:
    Log_capture()
    {
        // The lambda holds its own copy of the shared pointer, so the vector lives as long as the
        // sink does.
        Debug_log::set_sink([lines = lines_](const std::string& line) { lines->push_back(line); });
    }
    ~Log_capture() { Debug_log::discard(); }

    const std::vector<std::string>& lines() const { return *lines_; }
    bool contains(const std::string& line) const
    {
        return std::find(lines_->begin(), lines_->end(), line) != lines_->end();
    }
    bool any_starts_with(const std::string& prefix) const
    {
        // rfind with position 0 only matches at the start, which makes it a prefix test.
        return std::any_of(lines_->begin(), lines_->end(),
                           [&](const std::string& l) { return l.rfind(prefix, 0) == 0; });
    }
    void clear() { lines_->clear(); }

private:
    std::shared_ptr<std::vector<std::string>> lines_ = std::make_shared<std::vector<std::string>>();
};

} // namespace kw::test
