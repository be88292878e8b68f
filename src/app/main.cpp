// kestrelwizard: the desktop program for configuring KRV58 detectors.
#include "app/Application_setup.hpp"
#include "widgets/Application.hpp"
#include "app/Automation.hpp"
#include "app/Console_dialogs.hpp"
#include "app/Launch_options.hpp"
#include "app/Program.hpp"

#include <cstdio>

int main(int argc, char** argv)
{
    kw::Application app(argc, argv);
    kw::set_up_application(app);

    // The program's own name is dropped with mid(1), so only the options are parsed.
    const kw::Launch_options options = kw::parse_launch_options(QCoreApplication::arguments().mid(1));
    if (options.help) {
        std::fputs(qPrintable(kw::launch_usage()), stdout);
        return 0;
    }
    // Every problem is printed before the exit with status 2, so one run names all bad options at
    // once.
    for (const QString& problem : options.problems)
        std::fprintf(stderr, "kestrelwizard: %s\n", qPrintable(problem));
    if (!options.problems.isEmpty())
        return 2;

    // A screenshot or bench run has no person at the screen, so Program gets the console dialogs
    // instead of a null pointer.
    const bool unattended = options.bench || !options.screenshot_dir.isEmpty();
    kw::Console_dialogs console_dialogs;
    kw::Program program(options, unattended ? &console_dialogs : nullptr);
    if (!program.ok()) {
        std::fprintf(stderr, "kestrelwizard: %s\n", qPrintable(program.error()));
        return 2;
    }
    kw::TForm_main& window = program.main_window();
    window.show();
    // When both are asked for, screenshots take precedence over the bench run.
    if (!options.screenshot_dir.isEmpty())
        kw::automation::take_screenshots(window, options.screenshot_dir);
    else if (options.bench)
        kw::automation::run_bench(window);
    // The event loop's exit code becomes the process's exit status.
    return app.exec();
}
