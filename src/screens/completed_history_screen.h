#pragma once
// The completed-games screen: the archive, newest first, one read-only panel per game with
// its mode, when it ended, who played and the transfers that settled it.
#include "screens/screen.h"

namespace zirk {

class CompletedHistoryScreen : public Screen {
public:
    using Screen::Screen;
    void show();
};

}  // namespace zirk
