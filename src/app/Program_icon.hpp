#pragma once
#include <QIcon>

namespace kw {

// The window icon, drawn like packaging/kestrelwizard.svg (the toolkit here reads no SVG).
QIcon program_icon();

} // namespace kw
