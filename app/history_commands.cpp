#include "history_commands.h"

#include <cstdio>
#include <filesystem>
#include <string>

#include <QFile>

#include "storage/history_copy.h"

namespace zirk::app {

namespace {

std::filesystem::path local_path(const QString& path) {
    return std::filesystem::path(QFile::encodeName(path).toStdString());
}

int report(bool ok, const std::string& message) {
    std::FILE* out = ok ? stdout : stderr;
    std::fprintf(out, "%s\n", message.c_str());
    std::fflush(out);
    return ok ? 0 : 1;
}

}  // namespace

int export_history_command(const QString& data_dir, const QString& file) {
    HistoryCopySaved result;  // a failure unless the save says otherwise
    if (!data_dir.isEmpty()) result = save_history_copy(local_path(data_dir), local_path(file));
    return report(result.outcome == HistoryCopySaved::Outcome::Written, history_copy_message(result));
}

int import_history_command(const QString& data_dir, const QString& file) {
    HistoryRestored result;
    if (!data_dir.isEmpty()) result = restore_history_copy(local_path(data_dir), local_path(file));
    const bool ok = result.outcome == HistoryRestored::Outcome::Restored ||
                    result.outcome == HistoryRestored::Outcome::NothingNew;
    return report(ok, history_copy_message(result));
}

}  // namespace zirk::app
