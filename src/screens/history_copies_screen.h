#pragma once
// The copies of the archive kept in the user's documents, newest first, each restored by one
// press, and the system's file dialog for a copy kept anywhere else.
#include "screens/background_copy.h"
#include "screens/screen.h"

namespace zirk {

class HistoryCopiesScreen : public Screen {
public:
    using Screen::Screen;
    void show();

private:
    // Restores the games of `copy` into the archive and says what became of them.
    void _restore_from(const QString& copy);
    void _restore_from_other_file();

    // The restore runs on a thread of its own, every button of the list held meanwhile.
    BackgroundCopy copy_;
};

}  // namespace zirk
