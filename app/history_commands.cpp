/*
 * Runs the archive options that need no window. Each command starts from a default result, lets
 * the storage function replace it unless the data folder's name is empty, and hands the outcome
 * and its message to report, which picks the stream and the exit status.
 */
#include "history_commands.h"

#include <cstdio>
#include <filesystem>
#include <string>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "storage/games_table_file.h"
#include "storage/history_copy.h"

namespace zirk::app {

namespace {

// encodeName gives the bytes Qt itself uses for file names, so both sides mean the same file.
std::filesystem::path local_path(const QString& path) {
    return std::filesystem::path(QFile::encodeName(path).toStdString());
}

int report(bool ok, const std::string& message) {
    std::FILE* out = ok ? stdout : stderr;
    std::fprintf(out, "%s\n", message.c_str());
    std::fflush(out);
    return ok ? 0 : 1;
}

// "Папка: PATH" of the folder a file went into, the home folder written "~".
std::string folder_line(const QString& file) {
    QString shown = QDir::toNativeSeparators(QDir::cleanPath(QFileInfo(file).absolutePath()));
    const QString home = QDir::toNativeSeparators(QDir::cleanPath(QDir::homePath()));
    // With a home of "/" nothing is shortened, or the root folder would be shown as "~".
    if (!home.isEmpty() && home != QDir::toNativeSeparators(QStringLiteral("/"))) {
        if (shown == home) {
            shown = QStringLiteral("~");
        } else if (shown.startsWith(home + QDir::separator())) {
            // "/home/u/docs" becomes "~/docs"; the separator in the test keeps "/home/u2" from
            // becoming "~2".
            shown = QStringLiteral("~") + shown.mid(home.size());
        }
    }
    return (QStringLiteral("Папка: ") + shown).toStdString();
}

}  // namespace

int export_csv_command(const QString& data_dir, const QString& file) {
    GamesTableSaved result;
    if (!data_dir.isEmpty()) result = save_games_table(local_path(data_dir), local_path(file));
    const bool ok = result.outcome == GamesTableSaved::Outcome::Written;
    // The folder line is added only on success, when there is a file to find.
    return report(ok, ok ? games_table_message(result) + "\n" + folder_line(file) : games_table_message(result));
}

int export_history_command(const QString& data_dir, const QString& file) {
    HistoryCopySaved result;  // a failure unless the save says otherwise
    if (!data_dir.isEmpty()) result = save_history_copy(local_path(data_dir), local_path(file));
    return report(result.outcome == HistoryCopySaved::Outcome::Written, history_copy_message(result));
}

int import_history_command(const QString& data_dir, const QString& file) {
    HistoryRestored result;
    if (!data_dir.isEmpty()) result = restore_history_copy(local_path(data_dir), local_path(file));
    // NothingNew counts as success, so a script can repeat an import and still get status 0.
    const bool ok = result.outcome == HistoryRestored::Outcome::Restored ||
                    result.outcome == HistoryRestored::Outcome::NothingNew;
    return report(ok, history_copy_message(result));
}

}  // namespace zirk::app
