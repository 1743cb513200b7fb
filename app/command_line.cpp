/*
 * Turns the program's arguments into one StartRequest, using static Qt calls and a parser that
 * need no application object. Each entry of the table pairs a parser option with a callback.
 * read_command_line registers the options, parses, answers help or version at once, and otherwise
 * lets the callback of each given option fill the same request. Combinations are checked during
 * and after that loop, and a usage error returns a fresh Exit request, so a half-filled one never
 * gets out. The callbacks of windowless options only store a function; the work is done when the
 * caller later runs it with the data folder.
 */
#include "command_line.h"

#include "history_commands.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QCoreApplication>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace zirk::app {

namespace {

// One option of the table: what it is, and what it sets in the request when given (`value`
// is its value for an option that takes one).
struct OptionEntry {
    QCommandLineOption option;
    // Decides how the loop in read_command_line treats the entry: Answer is passed over there,
    // Window options may be combined with each other, and a Windowless one excludes every other
    // Windowless or Window option.
    enum class Kind {
        Answer,
        Window,
        Windowless
    } kind;
    // Null for Answer entries, so the loop must skip those before calling it: calling an empty
    // std::function throws. It has no way to report a bad value, which has to be checked
    // afterwards.
    std::function<void(StartRequest&, const QString& value)> apply;
};

// "WIDTHxHEIGHT", each a whole number of pixels from 1 to MAX_WINDOW_SIDE; invalid otherwise.
constexpr int MAX_WINDOW_SIDE = 16384;
// "412x915" splits into two sides and gives 412 by 915; "412" gives one side and "1x2x3" three,
// and both are refused. The separator is a small x only. The invalid result is a default QSize,
// whose isValid() is false.
QSize window_size_of(const QString& text) {
    const QStringList sides = text.split(QLatin1Char('x'));
    if (sides.size() != 2) return {};
    // The flags catch what a digit check cannot: a number too large for an int, such as
    // 99999999999.
    bool w_ok = false, h_ok = false;
    const int w = sides[0].toInt(&w_ok), h = sides[1].toInt(&h_ok);
    // toInt takes a sign and spaces, which a size has no use for.
    const auto plain = [](const QString& side) {
        // Only ASCII digits pass, so "+412" is refused although toInt reads it as 412. The empty
        // test comes first because all_of is true for an empty range.
        return !side.isEmpty() && std::all_of(side.begin(), side.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
    };
    if (!w_ok || !h_ok || !plain(sides[0]) || !plain(sides[1])) return {};
    if (w < 1 || h < 1 || w > MAX_WINDOW_SIDE || h > MAX_WINDOW_SIDE) return {};
    return QSize(w, h);
}

// Every option of the app. --help and --version are answered by read_command_line itself.
// An option that does its work without a window is a Windowless entry whose `apply` sets
// request.windowless; at most one of them is taken at a time, and with no window option.
std::vector<OptionEntry> option_table() {
    // The order here is the order in which read_command_line applies the options and names them in
    // its messages.
    std::vector<OptionEntry> table;
    table.push_back({QCommandLineOption({QStringLiteral("h"), QStringLiteral("help")},
                                        QStringLiteral("Show this help and exit.")),
                     OptionEntry::Kind::Answer, nullptr});
    table.push_back({QCommandLineOption({QStringLiteral("v"), QStringLiteral("version")},
                                        QStringLiteral("Show the version and exit.")),
                     OptionEntry::Kind::Answer, nullptr});
    // With no value name the option is a plain flag, and its callback gets an empty string.
    table.push_back({QCommandLineOption(QStringLiteral("quit-after-first-frame"),
                                        QStringLiteral("Start exactly as usual and exit with status 0 as soon as "
                                                       "the first view has been painted (a start-up check for "
                                                       "scripts and packagers).")),
                     OptionEntry::Kind::Window,
                     [](StartRequest& request, const QString&) { request.quit_after_first_frame = true; }});
    // The third argument, the value name, is what makes the parser demand a value. A malformed
    // SIZE leaves window_size invalid, which read_command_line turns into a usage error.
    table.push_back({QCommandLineOption(QStringLiteral("window-size"),
                                        QStringLiteral("Open the window at SIZE, its width and height in pixels "
                                                       "(such as 412x915) instead of the usual size."),
                                        QStringLiteral("SIZE")),
                     OptionEntry::Kind::Window,
                     [](StartRequest& request, const QString& size) { request.window_size = window_size_of(size); }});
    table.push_back({QCommandLineOption(QStringLiteral("export-history"),
                                        QStringLiteral("Save a copy of the archive of finished games to FILE, print "
                                                       "what became of it and exit (status 0 when it was saved)."),
                                        QStringLiteral("FILE")),
                     OptionEntry::Kind::Windowless,
                     [](StartRequest& request, const QString& file) {
                         // The file name is captured by value, because the function runs after the
                         // parser and its strings are gone. The false below is writes_data: the
                         // archive is only read, so main runs this without claiming the lock.
                         request.windowless = {[file](const QString& data_dir) {
                                                   return export_history_command(data_dir, file);
                                               },
                                               false};
                     }});
    table.push_back({QCommandLineOption(QStringLiteral("export-csv"),
                                        QStringLiteral("Write the archive of finished games to FILE as a table for a "
                                                       "spreadsheet (UTF-8, \";\" between the fields), one line per "
                                                       "player per game; print what became of it and exit (status 0 "
                                                       "when it was written)."),
                                        QStringLiteral("FILE")),
                     OptionEntry::Kind::Windowless,
                     [](StartRequest& request, const QString& file) {
                         request.windowless = {[file](const QString& data_dir) { return export_csv_command(data_dir, file); },
                                               false};
                     }});
    table.push_back({QCommandLineOption(QStringLiteral("import-history"),
                                        QStringLiteral("Restore the games of a copy saved with --export-history (or "
                                                       "on the settings screen) from FILE into the archive, never "
                                                       "changing the games already there; print what became of it "
                                                       "and exit (status 0 when the archive holds every game of the "
                                                       "copy)."),
                                        QStringLiteral("FILE")),
                     OptionEntry::Kind::Windowless,
                     [](StartRequest& request, const QString& file) {
                         // Here writes_data is true, since the archive is changed: main must hold
                         // the lock on the data folder before it runs this.
                         request.windowless = {[file](const QString& data_dir) {
                                                   return import_history_command(data_dir, file);
                                               },
                                               true};
                     }});
    return table;
}

QString program_name() { return QStringLiteral("zirk-dedora"); }

// One line on standard error and the usage-error status.
StartRequest usage_error(const QString& what) {
    // The pointers from qPrintable belong to temporaries that live until the end of this
    // statement, so they must not be stored in variables first.
    std::fprintf(stderr, "%s: %s (%s --help lists the options)\n", qPrintable(program_name()), qPrintable(what),
                 qPrintable(program_name()));
    std::fflush(stderr);
    StartRequest request;
    request.next = StartRequest::Next::Exit;
    request.exit_status = USAGE_ERROR_STATUS;
    return request;
}

// "v" becomes "-v" and "window-size" becomes "--window-size".
QString dashed(const QString& name) { return (name.size() == 1 ? QStringLiteral("-") : QStringLiteral("--")) + name; }

// Prints the text as it is, adding no line end, and leaves exit_status at its default of 0.
StartRequest answered(const QString& text) {
    std::fputs(text.toLocal8Bit().constData(), stdout);
    std::fflush(stdout);
    StartRequest request;
    request.next = StartRequest::Next::Exit;
    return request;
}

}  // namespace

QStringList arguments_of(int argc, char** argv) {
    QStringList arguments;
    arguments.reserve(argc);
    for (int i = 0; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
    return arguments;
}

StartRequest read_command_line(const QStringList& arguments) {
    // Must outlive the loop below and stay unchanged, because windowless and window_option point
    // into it.
    const std::vector<OptionEntry> table = option_table();
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("ZIRK Dedora keeps the money side of a game of billiards for two to five players."));
    for (const OptionEntry& entry : table) parser.addOption(entry.option);

    // parse() only reports a failure, whereas process() would print and end the process itself. It
    // comes before the help check, so "--help --bogus" is a usage error.
    if (!parser.parse(arguments)) {
        const QStringList unknown = parser.unknownOptionNames();
        // The parse also fails when a value is missing, as in a final "--window-size"; no name is
        // unknown then, and the parser's own text is used.
        if (unknown.isEmpty()) return usage_error(parser.errorText().trimmed());
        QStringList shown;
        for (const QString& name : unknown) shown << dashed(name);
        return usage_error((unknown.size() == 1 ? QStringLiteral("unknown option ") : QStringLiteral("unknown options ")) + shown.join(QStringLiteral(", ")));
    }
    if (!parser.positionalArguments().isEmpty())
        return usage_error(QStringLiteral("unexpected argument '%1'").arg(parser.positionalArguments().front()));

    // Help wins over version and over the checks below: "--help --window-size 0x0" still prints
    // the help.
    if (parser.isSet(QStringLiteral("help"))) {
        // Without an application object the parser cannot know the program's name.
        QString text = parser.helpText();
        text.replace(QStringLiteral("<executable_name>"), program_name());
        return answered(text);
    }
    // The version is a static property that main sets before it calls this function.
    if (parser.isSet(QStringLiteral("version")))
        return answered(program_name() + QLatin1Char(' ') + QCoreApplication::applicationVersion() + QLatin1Char('\n'));

    StartRequest request;
    const OptionEntry* windowless = nullptr;
    const OptionEntry* window_option = nullptr;
    for (const OptionEntry& entry : table) {
        if (entry.kind == OptionEntry::Kind::Answer || !parser.isSet(entry.option)) continue;
        const QString name = dashed(entry.option.names().constLast());
        if (entry.kind == OptionEntry::Kind::Windowless) {
            // The names come in table order, not as typed: "--import-history a --export-csv b" is
            // told as "--export-csv and --import-history". Repeating one option does not end up
            // here, as each entry is visited once.
            if (windowless != nullptr)
                return usage_error(QStringLiteral("%1 and %2 cannot be given together")
                                       .arg(dashed(windowless->option.names().constLast()), name));
            windowless = &entry;
        } else if (window_option == nullptr) {
            // Only the first one is kept, to be named in the message below; later ones are still
            // applied.
            window_option = &entry;
        }
        // The last value wins when an option is repeated: "--window-size 100x100 --window-size
        // 412x915" opens at 412x915.
        const QStringList values = parser.values(entry.option);
        entry.apply(request, values.isEmpty() ? QString() : values.constLast());
    }
    // isSet is needed because an invalid size also stands for "not given", which is no error.
    if (parser.isSet(QStringLiteral("window-size")) && !request.window_size.isValid())
        return usage_error(QStringLiteral("--window-size takes the width and height in pixels, such as 412x915 (from 1 to %1 each)")
                               .arg(MAX_WINDOW_SIDE));
    if (windowless != nullptr) {
        if (window_option != nullptr)
            return usage_error(QStringLiteral("%1 opens no window, so %2 has nothing to do")
                                   .arg(dashed(windowless->option.names().constLast()),
                                        dashed(window_option->option.names().constLast())));
        // Set only once every check has passed; otherwise next keeps its default, OpenWindow.
        request.next = StartRequest::Next::RunWindowless;
    }
    return request;
}

}  // namespace zirk::app
