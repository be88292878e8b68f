#include "cli/Console_capture.hpp"

#include "platform/Debug_log.hpp"

#include <iostream>

namespace kw::cli {

// Collects characters and hands each complete, non-empty line to the debug log.
class Console_capture::Line_buffer final : public std::streambuf {
public:
    ~Line_buffer() override { flush_line(); }

protected:
    int_type overflow(int_type ch) override
    {
        if (traits_type::eq_int_type(ch, traits_type::eof()))
            return traits_type::not_eof(ch);
        if (ch == '\n')
            flush_line();
        else
            line_ += static_cast<char>(ch);
        return ch;
    }

private:
    void flush_line()
    {
        if (!line_.empty())
            Debug_log::write("[console] " + line_);
        line_.clear();
    }
    std::string line_;
};

Console_capture::Console_capture()
    : lines_(std::make_unique<Line_buffer>()),
      saved_(std::cout.rdbuf()),
      answer_(std::make_unique<std::ostream>(saved_))
{
    std::cout.rdbuf(lines_.get());
}

Console_capture::~Console_capture()
{
    std::cout.rdbuf(saved_);
}

} // namespace kw::cli
