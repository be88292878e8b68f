#pragma once
#include "history/History_database.hpp"

#include <memory>
#include <string>

namespace kw::cli {

class Device_context;

// The history a report is drawn from, opened for reading; null with the failure's text
// when there is none yet (nothing is created for a report) or it cannot be opened.
// `what` names what the report looks for there ("survey", "production run").
std::unique_ptr<History_database> open_report_history(Device_context& devices, const std::string& what,
                                                      std::string& failure);

} // namespace kw::cli
