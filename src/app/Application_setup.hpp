#pragma once

class QCoreApplication;
class QTranslator;

namespace kw {

// The program's name, desktop entry, icon, Polish as the default locale and the
// toolkit's own Polish texts, before the first window is made.
void set_up_application(QCoreApplication& app);

// Loads the toolkit's Polish translations (file dialogs, standard buttons) onto the
// application; the translator belongs to it. Null when they are not installed: the
// program then runs with the toolkit's English texts.
QTranslator* install_qt_translations(QCoreApplication& app);

} // namespace kw
