#include "platform/Console.hpp"

#include <iostream>

namespace kw {

void console_write(const std::string& text)
{
    std::cout << text << std::flush;
}

} // namespace kw
