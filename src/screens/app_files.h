#pragma once
// The three data files of the app's data folder, as the screens use them: every call goes
// to the storage functions of that folder (storage/data_files.h).
#include <filesystem>
#include <functional>

#include "core/record.h"
#include "storage/history_copy.h"
#include "screens/services.h"

namespace zirk {

class AppFiles {
public:
    explicit AppFiles(const Services& services);

    bool save_state(json& state) const;
    // Saves `state` (as it is now) while `work` runs: the wait for the disk overlaps the
    // work, and the call returns once both are done, with what save_state would return.
    bool save_state_during(json& state, const std::function<void()>& work) const;
    json load_state() const;
    bool delete_state() const;
    // Puts the game at the front of the archive, stamped with the clock's time.
    bool append_history(json& state) const;
    json load_completed_history() const;
    bool clear_history() const;
    // A copy of the archive outside the data folder (storage/history_copy.h); a damaged
    // archive is set aside with the clock's time in its name.
    bool history_has_games() const;
    HistoryCopySaved save_history_copy(const QString& copy) const;
    HistoryRestored restore_history_copy(const QString& copy) const;
    json load_settings() const;
    bool save_settings(json& cfg) const;

    const std::filesystem::path& folder() const { return folder_; }

private:
    std::filesystem::path folder_;
    platform::Clock* clock_;
};

}  // namespace zirk
