#include "platform/Cmpl.hpp"

#include <atomic>

namespace kw {

namespace {
// One accessor is active at a time; atomics only keep a stray second thread well defined.
std::atomic<int> setting_{Cmpl::automatic};
std::atomic<int> automatic_level_{Cmpl::initial_automatic_level};
} // namespace

void Cmpl::set_setting(int setting)
{
    setting_ = setting;
}

int Cmpl::setting()
{
    return setting_;
}

int Cmpl::automatic_level()
{
    return automatic_level_;
}

void Cmpl::set_automatic_level(int level)
{
    automatic_level_ = level;
}

int Cmpl::level()
{
    const int s = setting_;
    return s >= 0 ? s : automatic_level_.load();
}

void Cmpl::advance()
{
    const int l = automatic_level_;
    automatic_level_ = l >= highest_automatic_level ? lowest_automatic_level : l + 1;
}

void Cmpl::reset()
{
    setting_ = automatic;
    automatic_level_ = initial_automatic_level;
}

} // namespace kw
