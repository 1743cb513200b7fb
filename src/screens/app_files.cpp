/*
 * Ties the storage functions to one data folder, fixed at construction, and supplies what they
 * need besides it: the clock's local time and file paths converted from QString. Nothing read or
 * written is kept here, so every load asks storage again.
 */
#include "screens/app_files.h"

#include "storage/data_files.h"

#include <QFile>

namespace zirk {

namespace {

// QFile::encodeName gives the bytes Qt itself uses for file names, so both libraries reach the
// same file.
std::filesystem::path local_path(const QString& path) {
    return std::filesystem::path(QFile::encodeName(path).toStdString());
}

}  // namespace

AppFiles::AppFiles(const Services& services)
    : folder_(std::filesystem::path(services.data_dir.toStdString())), clock_(services.clock) {}

bool AppFiles::save_state(json& state) const { return zirk::save_state(folder_, state); }

bool AppFiles::save_state_during(json& state, const std::function<void()>& work) const {
    // Begun before work() and waited for after it, so the caller waits only for whatever part of
    // the save outlasts the work.
    BackgroundSave saving(folder_, state);
    work();
    return saving.wait();
}

json AppFiles::load_state() const { return zirk::load_state(folder_); }

bool AppFiles::delete_state() const { return zirk::delete_state(folder_); }

bool AppFiles::append_history(json& state) const {
    // Without a clock, a default Now supplies the stamp and the call still goes ahead.
    const Now now = clock_ != nullptr ? clock_->now() : Now{};
    return zirk::append_history(folder_, state, now.local_iso);
}

json AppFiles::load_completed_history() const { return zirk::load_completed_history(folder_); }

bool AppFiles::clear_history() const { return zirk::clear_history(folder_); }

bool AppFiles::history_has_games() const { return zirk::history_has_games(folder_); }

HistoryCopySaved AppFiles::save_history_copy(const QString& copy) const {
    return zirk::save_history_copy(folder_, local_path(copy));
}

HistoryRestored AppFiles::restore_history_copy(const QString& copy) const {
    const Now now = clock_ != nullptr ? clock_->now() : Now{};
    return zirk::restore_history_copy(folder_, local_path(copy), now.local_iso);
}

json AppFiles::load_settings() const { return zirk::load_settings(folder_); }

bool AppFiles::save_settings(json& cfg) const { return zirk::save_settings(folder_, cfg); }

}  // namespace zirk
