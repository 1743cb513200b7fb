#pragma once
// The completed-games screen: the archive, newest first, one read-only panel per game with
// its mode, when it ended, who played and the transfers that settled it.
#include <QWidget>

#include "screens/background_read.h"
#include "screens/screen.h"

namespace zirk {

class CompletedHistoryScreen : public Screen {
public:
    using Screen::Screen;
    // Shows the view at once, with "Загрузка истории…" in the list's place until the
    // archive, read on a thread of its own, is there.
    void show();

private:
    // Puts what was read in the place of the loading line.
    template <class Archive, class Entries>
    void fill(QWidget* place, const Archive& archive, Entries entries);

    BackgroundRead read_;
};

}  // namespace zirk
