#pragma once
// Lines of a .cfg file the operator may hand over, each with what it means for the
// SEG_C fields, worked out from the memory map and the file format alone.
#include "property/engine/Flash_words.hpp"
#include "property/engine/Random.hpp"

#include <string>
#include <vector>

namespace kw::property {

struct Named_setting {
    int row = 0;    // into the table of controls the generator names
    long value = 0; // spin value, combo item, or 0/1 for a check box
};

// "TYPE#NAME$KIND=VALUE"
std::string cfg_line(const Named_setting& s);
// The settings with this line applied over them.
void apply(Settings& settings, const Named_setting& s);

// count distinct settings with random values.
std::vector<Named_setting> random_settings(Random& random, int count);

// Random settings as the editor shows them (see canonical()).
Settings random_canonical(Random& random);

} // namespace kw::property
