#pragma once
// The command-line options that work on the archive of completed games for scripts,
// and for moving the games between a desktop and a phone: they run without a window (and
// without a display), print the outcome as one line and give the exit status.
#include <QString>

namespace zirk::app {

// --export-history FILE: saves a copy of the archive in `data_dir` to `file`. The message
// goes to standard output when the copy was written (status 0), else to standard error
// (status 1: an empty archive, or the write failed).
int export_history_command(const QString& data_dir, const QString& file);

// --export-csv FILE: writes the archive in `data_dir` to `file` as a table for a spreadsheet.
// When written (status 0), "Таблица сохранена. Игр: N." and the line "Папка: PATH" of the
// folder it went into (the home folder written "~") go to standard output; otherwise the
// message goes to standard error (status 1: an empty archive, or the write failed).
int export_csv_command(const QString& data_dir, const QString& file);

// --import-history FILE: restores the games of the copy `file` into the archive in
// `data_dir`. Status 0, message on standard output, when games joined or every game was
// there already; status 1, message on standard error, when the file is not a copy or the
// archive could not be written.
int import_history_command(const QString& data_dir, const QString& file);

}  // namespace zirk::app
