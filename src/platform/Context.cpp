/*
 * Builds the trace stream: an ostream over a streambuf that collects characters in a string and
 * hands them to the Context's console on each sync. The buffer takes console_ in the constructor,
 * so console_ must be declared before it.
 */
#include "platform/Context.hpp"

#include <streambuf>
#include <string>
#include <utility>

namespace kw {

// Gathers what is written and hands it to the console on each flush.
class Context::Console_buffer final : public std::streambuf {
public:
    explicit Console_buffer(Console& console) : console_(console) {}
    // Hands any unflushed remainder to the console before the buffer goes.
    ~Console_buffer() override { sync(); }

protected:
    // No put area is ever set, so every single character written arrives here.
    int_type overflow(int_type ch) override
    {
        if (!traits_type::eq_int_type(ch, traits_type::eof()))
            pending_ += traits_type::to_char_type(ch);
        return traits_type::not_eof(ch);
    }
    std::streamsize xsputn(const char* text, std::streamsize count) override
    {
        pending_.append(text, std::size_t(count));
        return count;
    }
    int sync() override
    {
        if (!pending_.empty())
            console_.write(std::exchange(pending_, {}));
        return 0;
    }

private:
    Console& console_;
    std::string pending_;
};

Context::Context()
    : trace_buffer_(std::make_unique<Console_buffer>(console_)),
      trace_(std::make_unique<std::ostream>(trace_buffer_.get()))
{
}

Context::~Context()
{
    // Destruction runs trace_, then trace_buffer_, before console_, so the console is still alive
    // for this flush.
    trace_->flush();
}

} // namespace kw
