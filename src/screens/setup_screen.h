#pragma once
// The setup screen: player names, the draw of the turn order, the ball price and, for
// KOLHOZ, the coloured balls with their prices. The lists live in the engine's GameSetup,
// only here, until the game starts.
#include <string>
#include <vector>
#include <cstddef>

#include <QList>
#include <QPointer>
#include <QString>

#include "core/setup.h"
#include "screens/known_players_cache.h"
#include "screens/screen.h"

class QLineEdit;

namespace zirk {

class SetupScreen : public Screen {
public:
    explicit SetupScreen(Shell& shell);
    // Fresh lists for the mode, then the whole view.
    void show(GameMode mode);
    // The lists and the ball price given (the next game with the same players), then the
    // whole view.
    void show(const SetupStart& opening);
    // Checks everything, asks before replacing an unfinished stored game, then writes the
    // new game and opens it.
    void _start_game();

    // What is being set up: the mode ("" before the first setup), the names typed into the
    // rows, the drawn turn order (empty while no draw stands) and the coloured balls.
    const std::string& current_mode() const { return setup_.current_mode; }
    const std::vector<std::string>& players() const { return setup_.players; }
    const std::vector<std::string>& draw_order() const { return setup_.draw_order; }
    const std::vector<ColorBallChoice>& color_balls() const { return setup_.color_balls; }
    QPointer<QLineEdit> ball_cost_edit() const { return ball_cost_edit_; }
    // The known players of the archive, as last read.
    const KnownPlayersCache& known_players() const { return known_; }
    // The list of names offered under the focused name field, when one is on show.
    QPointer<QWidget> offer_box() const { return offer_box_; }

private:
    // Why a new game cannot be written: the game file could not be read (with its path),
    // or a damaged one could not be set aside.
    QString _game_file_refusal() const;
    void _rebuild_players();
    void _add_player();
    void _remove_player(std::size_t index);
    void _random_draw();
    void _render_draw();
    void _rebuild_color_balls();
    void _add_color_ball();
    void _remove_color_ball(std::size_t index);
    Money _next_unused_color_index() const;
    // The known players offered under the focused name field (or none), and a name taken.
    void _offer_names();
    void _hide_offer();
    void _take_offer(std::size_t row, const std::string& name);

    GameSetup setup_;
    // Containers of the view: a widget holding a vertical box.
    QPointer<QWidget> player_rows_;       // the player rows
    QPointer<QWidget> draw_box_;          // the drawn turn order
    QPointer<QLineEdit> ball_cost_edit_;  // the ball price field
    QPointer<QWidget> color_ball_rows_;   // the coloured-ball rows; none for ZIRK
    QList<QPointer<QLineEdit>> name_fields_;  // the name field of each row
    QPointer<QWidget> offer_box_;         // the offered names, under the row they are for
    bool keyboard_room_kept_ = false;     // room for the on-screen keyboard kept for them
    KnownPlayersCache known_;
};

}  // namespace zirk
