#pragma once
#include <string>
#include <vector>

#include "config/Editor_model.hpp"

namespace kw {

// The settings a write from that page would send whose value still holds a start-up
// placeholder: never read from a detector, loaded from a file or edited. Each as the
// page labels it ("1. Optyczna (wykrywanie dymu)"); a radio group is one setting,
// its buttons' labels joined by " / ". Empty when the page may be written.
//  - advanced page: every control the encoding reads;
//  - configuration page and address page: all their controls (the rest of the
//    configuration comes from the detector's own values at the write).
std::vector<std::string> unset_settings(const Editor_model& model, Editor_page page);

} // namespace kw
