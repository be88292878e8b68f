/*
 * Keeps the user's setting and the automatic level as two atomics, which level() chooses between
 * and advance() and reset() move.
 */
#include "platform/Cmpl.hpp"

namespace kw {

void Cmpl::set_setting(int setting)
{
    setting_ = setting;
}

int Cmpl::setting() const
{
    return setting_;
}

int Cmpl::automatic_level() const
{
    return automatic_level_;
}

void Cmpl::set_automatic_level(int level)
{
    automatic_level_ = level;
}

int Cmpl::level() const
{
    const int s = setting_;
    return s >= 0 ? s : automatic_level_.load();
}

void Cmpl::advance()
{
    const int l = automatic_level_;
    // Any level of 7 or more wraps to 1, so 7 goes to 1.
    automatic_level_ = l >= highest_automatic_level ? lowest_automatic_level : l + 1;
}

void Cmpl::reset()
{
    setting_ = automatic;
    automatic_level_ = initial_automatic_level;
}

} // namespace kw
