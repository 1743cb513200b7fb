#pragma once
// Which of the game layouts is on show, read from the widgets it is made of, and opening a
// stored game at a window size through the resume screen.
#include <string>

#include "screens/game_test_support.h"

namespace zirk::testing {

// "phone portrait", "tablet portrait", "phone landscape", "phone landscape compact",
// "tablet landscape", or "" when no game layout is on show.
inline std::string shown_game_layout(ControllerHarness& h) {
    if (h.c().current_view() != QLatin1String("game")) return "";
    if (h.by_name(QStringLiteral("GameBoard")) != nullptr) {
        if (h.by_name(QStringLiteral("GameActionHead")) == nullptr) return "tablet landscape";
        QWidget* card = h.by_name(QStringLiteral("CurrentPlayerCard"));
        return card != nullptr && card->minimumHeight() == 58 ? "phone landscape compact" : "phone landscape";
    }
    if (h.button(QStringLiteral("СОВЕРШЁННЫЕ ДЕЙСТВИЯ")) != nullptr) return "tablet portrait";
    if (h.by_name(QStringLiteral("GameZoneSpacer")) != nullptr) return "phone portrait";
    return "";
}

// Stores the game, starts the app at W x H and resumes the game.
inline void open_stored_game(ControllerHarness& h, const json& record, int w, int h_) {
    h.write_state(record);
    h.start(w, h_);
    ASSERT_EQ(h.c().current_view(), "resume");
    ASSERT_TRUE(h.click(QStringLiteral("ПРОДОЛЖИТЬ")));
    ASSERT_EQ(h.c().current_view(), "game");
}

}  // namespace zirk::testing
