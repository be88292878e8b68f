#pragma once
#include <memory>

class QGuiApplication;

namespace kw {

// Painting text needs the toolkit's font database, which lives in a QGuiApplication:
// a program without one (kestrel) holds this while it writes a report. Off screen,
// so no display is needed; an existing application is used as it is.
class Gui_for_reports {
public:
    Gui_for_reports();
    ~Gui_for_reports();
    Gui_for_reports(const Gui_for_reports&) = delete;
    Gui_for_reports& operator=(const Gui_for_reports&) = delete;

private:
    std::unique_ptr<QGuiApplication> own_;
};

} // namespace kw
