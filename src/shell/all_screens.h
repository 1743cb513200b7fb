#pragma once
// One of each screen, made with the shell that switches between them: the one header that
// includes every screen.
#include "screens/completed_history_screen.h"
#include "screens/game/game_screen.h"
#include "screens/history_copies_screen.h"
#include "screens/home_screen.h"
#include "screens/resume_screen.h"
#include "screens/settings_screen.h"
#include "screens/settlement_screen.h"
#include "screens/setup_screen.h"
#include "screens/shell.h"
#include "screens/statistics_screen.h"

namespace zirk {

struct AllScreens {
    explicit AllScreens(Shell& shell)
        : home(shell), resume(shell), settings(shell), setup(shell), game(shell), settlement(shell), history(shell),
          statistics(shell), copies(shell) {}
    HomeScreen home;
    ResumeScreen resume;
    SettingsScreen settings;
    SetupScreen setup;
    GameScreen game;
    SettlementScreen settlement;
    CompletedHistoryScreen history;
    StatisticsScreen statistics;
    HistoryCopiesScreen copies;
};

}  // namespace zirk
