#pragma once
// Game records for the tests of the game screen, made by the same rule that starts a game
// from the setup screen, and a few readings of the game view.
#include <string>
#include <vector>

#include <QLabel>
#include <gtest/gtest.h>

#include "core/setup.h"
#include "shell/main_controller.h"
#include "screens/support/controller_fixture.h"
#include "ui/widgets.h"

namespace zirk::testing {

// A new game with the players in the order given. KOLHOZ balls are palette indexes with
// their prices.
inline json new_game(const std::string& mode, const std::vector<std::string>& names, Money ball_cost = 100,
                     const std::vector<ColorBallChoice>& balls = {}) {
    GameSetup setup = GameSetup::fresh(mode);
    setup.players = names;
    setup.draw_order = names;
    if (!balls.empty()) setup.color_balls = balls;
    const Now now{1714564800.0, "12:00:00", "2024-05-01T12:00:00"};
    StartResult started = start_game(setup, std::to_string(ball_cost), now, [](std::vector<std::string>&) {});
    EXPECT_TRUE(started.record.has_value()) << started.message;
    return started.record.value_or(json::object());
}

inline std::vector<std::string> first_names(std::size_t n) {
    static const char* NAMES[] = {"Аня", "Борис", "Вика", "Гоша", "Дима"};
    return std::vector<std::string>(NAMES, NAMES + n);
}

inline std::vector<Money> balances(const json& record) {
    std::vector<Money> out;
    for (const json& p : read_array(record, "players")) out.push_back(read_int(p, "balance", 0));
    return out;
}

// The kit button of the game view with this control key ("plus", "next", ...).
inline ui::KitButton* game_control(ControllerHarness& h, const char* key) {
    return h.by_name<ui::KitButton>(QStringLiteral("Game_") + QString::fromLatin1(key));
}

// The sounds asked for since the last call, as "ui" / "action:<clip>" texts.
inline std::vector<std::string> take_sounds(ControllerHarness& h) {
    std::vector<std::string> out;
    for (const auto& play : h.sound.plays) {
        if (play.channel == platform::SoundChannel::Ui) {
            out.push_back("ui");
        } else {
            static const char* CLIPS[] = {"click", "zirk_color", "plus", "penalty", "next"};
            out.push_back(std::string("action:") + CLIPS[static_cast<int>(play.clip)]);
        }
    }
    h.sound.plays.clear();
    return out;
}

}  // namespace zirk::testing
