#pragma once
// The settings screen: the three switches (written at every flip), saving a copy of the
// archive of completed games, restoring from one, and clearing the archive.
#include <functional>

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
    // A copy of the archive kept beyond this device, through the file dialogs, and the
    // games of such a copy brought back; each ends in a toast saying what became of it.
    void _save_history_copy();
    void _restore_history_copy();
};

}  // namespace zirk
