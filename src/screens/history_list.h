#pragma once
// The list of the completed-games screen: the texts of one archived game's panel, made off
// the interface thread as the archive is read, and the list of every panel, which makes a
// panel only when it comes into view.
#include <vector>

#include <QString>

#include "storage/archive_games.h"

class QScrollArea;
class QWidget;

namespace zirk {

class StageKit;

// The kinds of line of a panel, each with its font and colour.
enum class HistoryLineKind {
    Title,
    Names,
    Transfer,
    Nobody
};

struct HistoryLine {
    QString text;
    HistoryLineKind kind = HistoryLineKind::Transfer;
    bool wraps = false;
};

// The texts of one archived game, read with their defaults.
struct HistoryEntryTexts {
    bool zirk = true;
    std::vector<HistoryLine> lines;  // title, names, then one per transfer or "Никто никому не должен"
    double fixed_height = 0.0;       // of the lines that never wrap
};

HistoryEntryTexts history_entry_texts(const ArchivedGame& game);

// The panels of `entries`, one under the other with `gap` between them, in the column of
// `scroll` (its dynamic property "built_panels" tells how many panels it made).
QWidget* history_list(StageKit* kit, std::vector<HistoryEntryTexts> entries, int gap, QScrollArea* scroll);

}  // namespace zirk
