#pragma once
// The list of the completed-games screen: a panel per archived game, one under the other,
// however many there are. Only the panels in and near the view exist; the list knows the
// height of every other one from its texts alone (history_entry.h).
#include "screens/history_entry.h"

class QScrollArea;
class QWidget;

namespace zirk {

class StageKit;

// The panels of `entries`, newest first, with `gap` between them, in the column of `scroll`.
// Its dynamic properties tell how many panels exist now ("built_panels") and whether every
// panel has been measured at its width ("measured_all").
QWidget* history_list(StageKit* kit, HistoryEntries entries, int gap, QScrollArea* scroll);

}  // namespace zirk
