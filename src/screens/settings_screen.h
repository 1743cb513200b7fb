#pragma once
// The settings screen: the three switches (written at every flip), saving a copy of the
// archive of completed games, the way to the copies to restore from, the archive as a table
// for a spreadsheet, and clearing the archive.
#include <functional>

#include "screens/background_copy.h"
#include "screens/screen.h"

namespace zirk {

class SettingsScreen : public Screen {
public:
    using Screen::Screen;
    void show();

private:
    // One switch row: title above subtitle on the left, the switch on the right; the
    // action gets the new state at every flip.
    QWidget* _settings_toggle_row(const QString& title, const QString& subtitle, bool on,
                                  std::function<void(bool)> action);
    void _confirm_clear_history();
    // A copy of the archive kept in the user's documents at once; a toast says what became
    // of it and, once saved, in which folder.
    void _save_history_copy();
    // The archive as a table for a spreadsheet, kept there the same way.
    void _save_games_table();

    // Both run on a thread of their own, the archive's buttons held meanwhile.
    BackgroundCopy copy_;
};

}  // namespace zirk
