#pragma once
// The copies of the archive kept in the user's documents, newest first, each restored by one
// press, and the system's file dialog for a copy kept anywhere else.
#include <optional>
#include <vector>

#include <QPointer>
#include <QWidget>

#include "screens/background_copy.h"
#include "screens/background_read.h"
#include "screens/screen.h"
#include "storage/history_copy.h"

namespace zirk {

class HistoryCopiesScreen : public Screen {
public:
    using Screen::Screen;
    void show();

private:
    // The view made again with the list read, unless it was left meanwhile.
    void show_read(const std::vector<HistoryCopyFound>& copies);
    // The view with the list of `copies`, or with the loading line in its place when null.
    void build(const std::vector<HistoryCopyFound>* copies);
    // Restores the games of `copy` into the archive and says what became of them.
    void _restore_from(const QString& copy);
    void _restore_from_other_file();

    // The restore runs on a thread of its own, every button of the list held meanwhile.
    BackgroundCopy copy_;
    // So does the reading of the kept copies, each walked whole to count its games: the view
    // opened again meanwhile reads them anew at once, never waiting for the read it left.
    BackgroundRead read_;
    QPointer<QWidget> loading_place_;  // the loading line of the view shown, while it reads
    bool choosing_ = false;            // the file dialog is open
    std::optional<std::vector<HistoryCopyFound>> read_while_choosing_;
};

}  // namespace zirk
