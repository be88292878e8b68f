#pragma once
#include <QString>
#include <QWidget>
#include <QWidgetList>

// What the unattended picture runs share: finding a window, letting it paint, saving it.
namespace kw::automation {

// Lets pending events run a few times, so a window paints what it was just given.
void settle();

// Saves a picture of the window as PNG; true when it was saved.
bool grab_picture(QWidget& window, const QString& path);
// Prints "saved PATH" or "FAILED PATH"; answers saved.
bool report_picture(bool saved, const QString& path);
// Both at once.
bool save_picture(QWidget& window, const QString& path);

// The first window of the type among these widgets, or null.
template <typename Form> Form* find_window(const QWidgetList& widgets)
{
    for (QWidget* widget : widgets) {
        if (auto* form = qobject_cast<Form*>(widget))
            return form;
    }
    return nullptr;
}

} // namespace kw::automation
