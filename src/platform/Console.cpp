/*
 * Passes each text to the sink under one mutex, so set_sink never races a write; the default sink
 * prints and flushes.
 */
#include "platform/Console.hpp"

#include <iostream>

namespace kw {

Console::Console()
    : sink_([](const std::string& text) { std::cout << text << std::flush; })
{
}

void Console::write(const std::string& text)
{
    std::lock_guard lock(mutex_);
    if (sink_)
        sink_(text);
}

void Console::set_sink(Sink sink)
{
    std::lock_guard lock(mutex_);
    sink_ = std::move(sink);
}

} // namespace kw
