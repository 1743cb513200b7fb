#pragma once
// The settings screen: the three switches (written at every flip) and the clearing of the
// archive of completed games.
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
};

}  // namespace zirk
