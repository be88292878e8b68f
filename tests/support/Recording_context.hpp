#pragma once
// The program's context for a test: what the layers write to the console and to the
// debug log is kept here for the test to read, and nothing reaches standard output.
#include "platform/Context.hpp"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace kw::test {

class Recording_context : public Context {
public:
    Recording_context()
    {
        console().set_sink([text = console_](const std::string& piece) { *text += piece; });
        log().set_sink([lines = lines_](const std::string& line) { lines->push_back(line); });
    }

    // Everything written to the console, in one piece.
    const std::string& console_text() const { return *console_; }

    // The debug-log lines.
    const std::vector<std::string>& lines() const { return *lines_; }
    bool contains(const std::string& line) const
    {
        return std::find(lines_->begin(), lines_->end(), line) != lines_->end();
    }
    bool any_starts_with(const std::string& prefix) const
    {
        return std::any_of(lines_->begin(), lines_->end(),
                           [&](const std::string& l) { return l.rfind(prefix, 0) == 0; });
    }
    void clear()
    {
        lines_->clear();
        console_->clear();
    }

private:
    std::shared_ptr<std::string> console_ = std::make_shared<std::string>();
    std::shared_ptr<std::vector<std::string>> lines_ = std::make_shared<std::vector<std::string>>();
};

} // namespace kw::test
