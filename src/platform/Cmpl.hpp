#pragma once

namespace kw {

// The CMPL level byte every dongle request carries, shared by all dongle accessors of
// the process: either a fixed level chosen by the user, or automatic, in which case a
// level that cycles through 1..7 moves on after answers that went wrong.
class Cmpl {
public:
    static constexpr int automatic = -1;
    static constexpr int initial_automatic_level = 2;
    static constexpr int lowest_automatic_level = 1;
    static constexpr int highest_automatic_level = 7;

    // The setting: automatic (-1) or a fixed level 1..31.
    static void set_setting(int setting);
    static int setting();
    static int automatic_level();
    static void set_automatic_level(int level);
    // The level to send: the setting when it is 0 or more, else the automatic level.
    static int level();
    // Moves the automatic level on: 2, 3, ..., 7, 1, 2, ...
    static void advance();
    // Back to the start-up state (automatic, level 2).
    static void reset();
};

} // namespace kw
