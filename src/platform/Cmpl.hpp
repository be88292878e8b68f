#pragma once
#include <atomic>

namespace kw {

// The CMPL level byte every dongle request carries, shared by all dongle accessors of
// the program: either a fixed level chosen by the user, or automatic, in which case a
// level that cycles through 1..7 moves on after answers that went wrong.
class Cmpl {
public:
    static constexpr int automatic = -1;
    static constexpr int initial_automatic_level = 2;
    static constexpr int lowest_automatic_level = 1;
    static constexpr int highest_automatic_level = 7;

    // The setting: automatic (-1) or a fixed level 1..31.
    void set_setting(int setting);
    int setting() const;
    int automatic_level() const;
    void set_automatic_level(int level);
    // The level to send: the setting when it is 0 or more, else the automatic level.
    int level() const;
    // Moves the automatic level on: 2, 3, ..., 7, 1, 2, ...
    void advance();
    // Back to the start-up state (automatic, level 2).
    void reset();

private:
    // One accessor is active at a time; atomics only keep a stray second thread well defined.
    std::atomic<int> setting_{automatic};
    std::atomic<int> automatic_level_{initial_automatic_level};
};

} // namespace kw
