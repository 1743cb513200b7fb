#pragma once
// The game screen: the frame (record, scaffold, choice of layout), its four layouts (phone
// and tablet, upright and sideways), the pieces every layout shows, the scoring and undo
// wiring to the engine, the leave and finish flows, the coloured-ball controls with their
// picker, and the action log dialog. Defined in game_screen.cpp, game_pieces.cpp,
// game_phone_portrait.cpp, game_tablet_portrait.cpp, game_landscape.cpp, color_balls.cpp and
// history_dialog.cpp (all in src/screens/game).
#include <memory>
#include <string>
#include <vector>

#include <QPointer>

#include "core/actions.h"
#include "screens/screen.h"

class QVBoxLayout;

namespace zirk {

// The controls of the game screen.
enum class GameControl {
    Zirk,
    Plus,
    Penalty,
    Next,
    Reverse,
    Undo,
    Log,
    Finish
};

// The widgets of a game view that show the record's values, as its layout made them: the
// update in place sets them through this, without looking anything up.
struct GameWidgets {
    QPointer<ui::KitLabel> card_name, card_balance;  // the current player's name and balance
    QPointer<ui::KitLabel> metric_left, metric_right;  // the values of the two metric panels
    QPointer<ui::KitLabel> meta, direction;            // the turn line, where the layout has one
    struct RosterRow {
        QPointer<ui::PanelVBox> panel;
        QPointer<ui::KitLabel> badge, name, balance;
    };
    std::vector<RosterRow> rows;  // by player index
    std::vector<QPointer<ui::KitButton>> logs;
    // Every widget above that is still there.
    std::vector<QWidget*> all() const;
};

class GameScreen : public Screen {
public:
    using Screen::Screen;

    // Builds the whole game view from a deep copy of `state` (repaired for display) and
    // records the size it was built at. A record with fewer than two players goes home
    // with "Повреждено состояние игры". `scrolling` puts the phone portrait layout in a
    // scroll area whatever the table.
    void show(const json& state, bool scrolling);

    // Runs one scoring action on the game; an effective one plays its sound, is written and rebuilds the view; a
    // refusal is shown as a toast and changes nothing.
    void _game_action(ScoringAction action, Money color_index = -1);
    void _undo_action();
    // Shows `game_state()` after a change of its values and hands it to the writer, which
    // starts once the frame is painted (a failure is told when the write ends). The view is updated in place when it was built from
    // a record of the same shape at this window size and would come out the same (the
    // balances, the current player, the direction, the bank and the log's count are set anew
    // and any dialog over the game goes, as a build would do); otherwise it is built anew.
    void _save_and_show_game();
    void _confirm_leave_game();
    // ЗАВЕРШИТЬ ИГРУ: asks first when the "confirm_finish" setting is on.
    void _request_finish_game();
    // The finishing rule: a ZIRK game with money in the penalty bank gets the bank dialog;
    // otherwise the record turns "settlement", is written and the settlement screen opens.
    void _finish_game();
    void _show_color_picker_dialog();
    void _show_history_dialog();

    // ---- The pieces the layouts share ----
    // Balance colours: on the current-player card and in the roster.
    static QColor _card_balance_color(Money balance);
    static QColor _roster_balance_color(Money balance);
    // "СЛЕДУЮЩИЙ: %s  •  ХОД: %s".
    QString _game_meta_text() const;
    struct GameMetricSizes {
        int row_min_h = 0;
        int gap = 5;
        int caption_font = 8;
        int money_font = 15;   // the ZIRK bank, the KOLHOZ white-ball price
        int pair_font = 14;    // the ZIRK "ball / zirk" prices
        int target_font = 14;  // the KOLHOZ target player's name
        bool clip_target = false;
    };
    // The two metric panels of the mode side by side at equal widths.
    QWidget* _game_metrics_row(GameMode mode, const json& target, const GameMetricSizes& sizes);
    struct GameRosterSizes {
        int panel_min_h = 40;
        int content_min_h = 35;
        int gap = 7;
        int badge_w = 44;
        int badge_h = 26;
        int font = 14;
        int balance_min_w = 62;
        bool dense = true;
    };
    // One roster row: badge, name (cut off), balance aligned right.
    ui::PanelVBox* _game_roster_row(QWidget* parent, int index, const json& player, bool is_current,
                                   const GameRosterSizes& sizes);
    // A control of the inventory with its text, kind, icon and action, asked at `height`
    // (which the kit passes through _rh). The log button carries its tooltip. Like the kit's
    // builders, these take the widget that owns what they make first.
    ui::KitButton* _game_control(QWidget* parent, GameControl control, int height, bool play_click);
    // The ball image of a palette colour name, or "" for any other name.
    static QString _kolhoz_color_icon_path(const QString& color_name);
    // The single-colour button when exactly one ball is configured, else the multi-colour one.
    ui::KitButton* _kolhoz_color_control(QWidget* parent, int height, int single_font, bool multiline, bool compact);

    // What the layout being built has made so far.
    GameWidgets& built() { return built_; }

private:
    json& game_state() const { return shell_.game_state(); }
    GameWidgets built_;

    // What the view on show was built from, and its widgets that show the record's values;
    // empty unless the last build was a whole game view.
    struct LiveView;
    std::shared_ptr<LiveView> live_;
    // Notes the view just built in the content column, for later in-place updates.
    void _remember_live_view(QVBoxLayout* column, bool phone_portrait_standing);
    // Puts the record's values into the live view; false (and maybe partly done) when it
    // cannot, so that the view must be built anew.
    bool _update_live_view();

    // The layouts, each adding its elements to the content column below the header. The
    // players list, the current and the target player point into the game record.
    void _show_game_phone_portrait_zoned(QVBoxLayout* column, GameMode mode, Money current_index,
                                         const json& players_list, const json& current, const json& target);
    void _show_game_tablet_portrait(QVBoxLayout* column, GameMode mode, Money current_index,
                                    const json& players_list, const json& current, const json& target);
    void _show_game_phone_landscape(QVBoxLayout* column, GameMode mode, Money current_index,
                                    const json& players_list, const json& current, const json& target);
    void _show_game_tablet_landscape(QVBoxLayout* column, GameMode mode, Money current_index,
                                     const json& players_list, const json& current, const json& target);

    void _show_bank_remaining_dialog(Money bank);
    // The player after the current one in the present direction.
    Money _game_next_index() const;
    // "ПО ЧАСОВОЙ" / "ПРОТИВ ЧАСОВОЙ".
    QString _game_direction_text() const;

    // Opens the colour picker; a press on it scores nothing by itself.
    ui::KitButton* _multi_color_selector_button(QWidget* parent, int height, bool compact = false);
    // The button of the one configured coloured ball, or null unless exactly one is configured.
    ui::KitButton* _single_kolhoz_color_button(QWidget* parent, int height, int font_size, bool multiline = true,
                                               bool compact_style = false);
};

}  // namespace zirk
