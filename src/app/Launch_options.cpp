/*
 * Turns the argument list into a Launch_options by matching each argument in turn: first the exact
 * switches, then the valued options through take_value, which may consume the following argument
 * as well. An argument that matches nothing is skipped without complaint. A valued option given
 * without its value is noted in problems, and parsing carries on. has_switch tests for one exact,
 * case-sensitive argument, and launch_usage returns the help text.
 */
#include "app/Launch_options.hpp"

namespace kw {

namespace {

// "--name=value" or "--name value"; advances i over a separate value.
bool take_value(const QStringList& args, int& i, const QString& name, QString& value, QStringList& problems)
{
    const QString& arg = args[i];
    // The "--name=" form. An empty value is noted as a problem but still returns true, so the
    // argument counts as consumed: "--history=" leaves the value empty and adds "--history needs a
    // value".
    if (arg.startsWith(name + QLatin1Char('='))) {
        value = arg.mid(name.size() + 1);
        if (value.isEmpty())
            problems << name + QStringLiteral(" needs a value");
        return true;
    }
    // Returning false tells the caller to try its next option.
    if (arg != name)
        return false;
    // The following argument is taken whatever it looks like, so "--debug-log --bench" makes
    // "--bench" the log path and moves i past it.
    if (i + 1 < args.size()) {
        value = args[++i];
    } else {
        // At the end of the list the value keeps whatever it held before.
        problems << name + QStringLiteral(" needs a value");
    }
    return true;
}

} // namespace

bool has_switch(const QStringList& arguments, const QString& exact)
{
    return arguments.contains(exact, Qt::CaseSensitive);
}

Launch_options parse_launch_options(const QStringList& args)
{
    Launch_options o;
    for (int i = 0; i < args.size(); ++i) {
        const QString& arg = args[i];
        if (arg == QLatin1String("/prod")) {
            o.production = true;
        } else if (arg == QLatin1String("/wel")) {
            o.panel = true;
        } else if (arg == QLatin1String("--simulate")) {
            o.simulate = true;
        } else if (arg.startsWith(QLatin1String("--simulate="))) {
            o.simulate = true;
            // sizeof counts the terminating NUL, so subtracting one gives the prefix length:
            // "--simulate=a.json" leaves "a.json". A bare "--simulate=" leaves scene_path empty,
            // which means the default scene.
            o.scene_path = arg.mid(int(sizeof("--simulate=")) - 1);
        } else if (arg == QLatin1String("--bench")) {
            o.bench = true;
        } else if (arg == QLatin1String("--help") || arg == QLatin1String("-h")) {
            o.help = true;
        } else if (take_value(args, i, QStringLiteral("--debug-log"), o.debug_log_path, o.problems)) {
        } else if (take_value(args, i, QStringLiteral("--screenshot"), o.screenshot_dir, o.problems)) {
        } else if (take_value(args, i, QStringLiteral("--history"), o.history_path, o.problems)) {
        }
        // Anything else is not ours and is ignored.
    }
    return o;
}

QString launch_usage()
{
    return QStringLiteral(
        "Usage: kestrelwizard [/prod] [/wel] [--simulate[=SCENE.json]] [--debug-log FILE]\n"
        "                     [--history FILE] [--screenshot DIR] [--bench]\n"
        "  /prod                  show the production window's button\n"
        "  /wel                   enable the WEL36 panel button\n"
        "  --simulate[=SCENE]     use the built-in simulated devices (default scene or a JSON scene file)\n"
        "  --debug-log FILE       write every diagnostic line, time-stamped, to FILE\n"
        "  --history FILE         the detector history (default ~/.local/share/kestrelwizard/history.sqlite)\n"
        "  --screenshot DIR       read the detector, save pictures of the windows to DIR, check that\n"
        "                         no text is cut at any size, then quit (1 when one is)\n"
        "  --bench                print the start-up time and memory after a read, then quit\n");
}

} // namespace kw
