#pragma once
// The resume screen: a still running game found at start-up, to go on with or to drop.
#include "screens/screen.h"

namespace zirk {

class ResumeScreen : public Screen {
public:
    using Screen::Screen;
    void show(const json& state);

private:
    void _confirm_start_new_game();
};

}  // namespace zirk
