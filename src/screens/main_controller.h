#pragma once
// The one object that owns the app at run time. The controller is itself the stage: the
// layers of the current view, any open dialog and the two sound players are its children.
// The operations are defined in the file of the subsystem they belong to:
//   main_controller.cpp   construction, start-up, view switch, orientation, size changes,
//                         storage wrappers
//   controller_kit.cpp    size classes and the kit builders
//   dialogs.cpp           message, confirmation and toast
//   scaffold.cpp          clearing, root, header, watermark, keyboard-safe number fields
//   sound_feedback.cpp    the click and the game action sounds
//   <screen>_screen.cpp   each screen, in its section below
//
// Every view operation sets `current_view` first, then asks for the orientation
// (`_set_dedora_orientation`), then clears the stage (`_clear`) and builds the view anew.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include <QColor>
#include <QList>
#include <QPointer>
#include <QSizeF>
#include <QString>
#include <QWidget>

#include "core/record.h"
#include "core/setup.h"
#include "platform/clock.h"
#include "platform/link_opener.h"
#include "platform/orientation.h"
#include "platform/scheduler.h"
#include "platform/shuffler.h"
#include "platform/sound_output.h"
#include "ui/box_style.h"
#include "ui/panel_vbox.h"
#include "ui/size_classes.h"
#include "ui/widgets.h"

class QLineEdit;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace zirk {

// The two web links of the home screen (values fixed when the app is built).
extern const char* const WEBSITE_URL;
extern const char* const DONATE_URL;

// What the controller needs from the outside world. The pointers are not owned and must
// outlive the controller; tests hand in fakes and a temporary folder.
struct Services {
    platform::SoundOutput* sound = nullptr;
    platform::Orientation* orientation = nullptr;
    platform::LinkOpener* links = nullptr;
    platform::Clock* clock = nullptr;
    platform::Shuffler* shuffler = nullptr;
    platform::Scheduler* scheduler = nullptr;
    QString data_dir;  // the folder of the three data files
};

// The services of a bundle of platform services (the desktop ones, or the fakes) over a
// data folder.
template <class Platform>
Services services_of(Platform& platform, const QString& data_dir) {
    Services s;
    s.sound = &platform.sound;
    s.orientation = &platform.orientation;
    s.links = &platform.links;
    s.clock = &platform.clock;
    s.shuffler = &platform.shuffler;
    s.scheduler = &platform.scheduler;
    s.data_dir = data_dir;
    return s;
}

class MainController : public QWidget {
    Q_OBJECT
public:
    // Seconds that the game view waits after a size change before it is laid out anew,
    // and how far (in logical pixels) the window must have moved from the size of the
    // last build for that to happen while the landscape flag stays the same.
    static constexpr double GAME_LAYOUT_SETTLE_SECONDS = 0.14;
    static constexpr double GAME_LAYOUT_MIN_MOVE = 8.0;
    // The reveal sequence of a focused number field: one frame, then these two waits.
    static constexpr double REVEAL_FIRST_WAIT_SECONDS = 0.3;
    static constexpr double REVEAL_SECOND_WAIT_SECONDS = 0.35;
    static constexpr double UI_CLICK_VOLUME_DB = -8.0;
    static constexpr double ACTION_VOLUME_DB = -4.0;

    explicit MainController(const Services& services, QWidget* parent = nullptr);
    ~MainController() override;

    // Start-up, once the controller has been placed in the window (and sized): starts
    // following size changes, makes the sound players, reads the active game file and
    // opens the resume, settlement or home view.
    void start();

    const Services& services() const { return services_; }

    // ==== Fields (in this order) ====
private:
    // The setup lists live in one engine value; the named fields below are views of it.
    GameSetup setup_;

public:
    QPointer<QVBoxLayout> screen;       // content column of the current view (made by _root)
    // Containers set by the screen that uses them: a widget holding a vertical box (a
    // QVBoxLayout) or a panel box (ui::PanelVBox); the screen decides which.
    QPointer<QWidget> player_rows;      // setup: the player rows
    QPointer<QWidget> draw_box;         // setup: the drawn turn order
    QPointer<QLineEdit> ball_cost_edit; // setup: the ball price field
    std::string& current_mode = setup_.current_mode;       // "zirk" / "kolhoz" being set up
    std::vector<std::string>& players = setup_.players;    // names typed into the setup rows
    std::vector<std::string>& draw_order = setup_.draw_order;  // drawn turn order; empty: none
    json game_state = json::object();   // the game on show in the game and settlement views
    QPointer<QLineEdit> table_cost_edit;        // settlement: the table cost field
    QList<QPointer<QLineEdit>> payment_edits;   // settlement: payment fields, player order
    QPointer<QWidget> settlement_box;           // settlement: the results area
    QPointer<QWidget> color_ball_rows;          // setup: coloured-ball rows; none for ZIRK
    std::vector<ColorBallChoice>& color_balls = setup_.color_balls;  // balls being set up
    QPointer<platform::SoundPlayer> ui_audio;      // "UIAudio": the interface click
    QPointer<platform::SoundPlayer> action_audio;  // "ActionAudio": game action sounds
    QPointer<QScrollArea> current_scroll;  // scroll area of the current view, or none
    QPointer<QWidget> keyboard_spacer;     // "KeyboardSafeSpace" at the end of the column
    QPointer<QWidget> keyboard_focus;      // the number field the spacer serves
    QString current_view;                  // "home", "resume", "settings", "setup", "game",
                                           // "settlement", "history"; "" before the first
    qint64 layout_refresh_serial = 0;
    QSizeF last_game_viewport_size{0.0, 0.0};  // written by _show_game
    bool last_game_landscape = false;          // written by _show_game

    // The setup lists as one engine value (the same storage as the fields above).
    GameSetup& setup() { return setup_; }

    // ==== Size classes (the window is the controller's own size) ====
    ui::Viewport _vp() const;
    QSizeF _viewport_size() const;
    bool _compact_phone() const;
    bool _phone_layout() const;
    bool _device_is_tablet() const;
    bool _tablet_portrait() const;
    bool _short_layout() const;
    bool _is_landscape() const;
    double _landscape_aspect() const;
    bool _landscape_compact() const;
    bool _landscape_tablet() const;
    int _rh(int v) const;
    int _rf(int v) const;
    int _rg(int v) const;
    int _game_action_h(int d) const;
    int _game_secondary_h(int d) const;

    // ==== Kit builders (fresh widget at every call, sized for the window now) ====
    ui::KitLabel* _label(const QString& text, int font_size = 18, const QColor& color = ui::TEXT,
                         bool center = false);
    // A kit button; with play_click the interface click starts before the caller's action.
    ui::KitButton* _button(const QString& text, const QString& kind = QStringLiteral("primary"), int height = 58,
                           bool play_click = true);
    ui::Card* _premium_card(const QString& accent = QStringLiteral("gold"), int min_h = 0, bool dense = false);
    ui::PanelVBox* _panel(const QString& accent = QStringLiteral("green"), bool dense = false);
    ui::Divider* _premium_divider();
    ui::KitLabel* _number_badge(int index, bool active = false);
    void _style_input(QLineEdit* edit);
    void _set_btn_icon(QPushButton* button, const QString& path);
    void _style_scrollbar(QScrollArea* scroll);
    // "+150 ₽", "0 ₽", "-50 ₽".
    static QString _money(Money amount);

    // ==== Dialogs (overlays on the stage; each returns its overlay) ====
    QWidget* _show_premium_dialog(const QString& title_text, const QString& message, const QString& action_text);
    QWidget* _show_premium_confirm(const QString& title_text, const QString& message, const QString& confirm_text,
                                   std::function<void()> confirmed_cb);
    QWidget* _toast(const QString& message);

    // ==== Scaffold ====
    // Empties the stage (the two sound players stay): every other child is detached now
    // and destroyed once the event being handled has finished.
    void _clear();
    // Detaches every widget and item of a container (a widget with a layout, or a panel
    // box) the same way, for views that rebuild a part of themselves from a press in it.
    void _clear_box(QWidget* box);
    // Puts `layer` on the stage above everything there, over the whole stage, and keeps it
    // over the whole stage through later size changes.
    void _add_layer(QWidget* layer);
    QVBoxLayout* _root(bool scrollable = true);
    // Appends the header bar to `screen` and returns it.
    QWidget* _header(const QString& title, std::function<void()> back_cb);
    // Lays the faint logo behind `host` (into host's parent). Returns the layer, or null
    // when host has no parent.
    QWidget* _add_game_watermark(QWidget* host, const QString& mode);
    int _keyboard_reserved_height() const;
    QWidget* _ensure_keyboard_spacer();
    void _reveal_input(QLineEdit* field);
    void _hide_keyboard_spacer(QLineEdit* field);
    void _prepare_numeric_input(QLineEdit* field);

    // ==== Sound feedback ====
    void _init_audio();
    void _play_ui_click();
    void _play_game_action_sound(std::string_view action);

    // ==== App shell ====
    void _set_dedora_orientation(bool gameplay);
    void _on_viewport_size_changed();
    void _queue_game_layout_refresh();
    void _refresh_home_layout();

    // ==== Storage, clock, shuffle, links ====
    bool _save_state(json& state);
    // Saves `state` (as it is now) while `work` runs: the wait for the disk overlaps the
    // work, and the call returns once both are done, with what _save_state would return.
    bool _save_state_during(json& state, const std::function<void()>& work);
    json _load_state();
    bool _delete_state();
    bool _append_history(json& state);
    json _load_completed_history();
    bool _clear_history();
    json _load_settings();
    bool _save_settings(json& cfg);
    // Plays the click, asks the system to open the link, toasts "Не удалось открыть ссылку"
    // when it cannot.
    void _open_external(const QString& url);
    Now _now() const;
    Shuffle _shuffle();

    // ---- Home screen ----
    void _show_home();
    // Only _show_home calls it, once the view is set and the stage cleared.
    void _show_home_tablet_portrait();
    // An invisible touch area over the fractions of the window; pressing it plays the
    // click, then runs the action (if any).
    QPushButton* _home_hotspot(double left, double top, double right, double bottom,
                               std::function<void()> action);
    // The dark band (with its thin gold line) of the phone picture; takes no touches.
    QWidget* _home_section_overlay();
    // The full-window layer holding the six touch areas of the phone or tablet picture.
    QWidget* _home_hotspot_layer(bool tablet);

    // ---- Resume and settings screens ----
    void _show_resume(const json& state);
    void _confirm_start_new_game();
    void _show_settings();
    // One switch row: title above subtitle on the left, the switch on the right; the
    // action gets the new state at every flip.
    QWidget* _settings_toggle_row(const QString& title, const QString& subtitle, bool on,
                                  std::function<void(bool)> action);
    void _confirm_clear_history();

    // ---- Setup screen ----
    void _show_setup(const QString& mode);
    void _rebuild_players();
    void _add_player();
    void _remove_player(std::size_t index);
    void _random_draw();
    void _render_draw();
    void _rebuild_color_balls();
    void _add_color_ball();
    void _remove_color_ball(std::size_t index);
    Money _next_unused_color_index() const;
    // Checks everything, asks before replacing an unfinished stored game, then writes the
    // new game and opens it.
    void _start_game();

    // ---- Game screen ----
    // Builds the whole game view from a deep copy of `state` (repaired for display) and
    // records the size it was built at. A record with fewer than two players goes home
    // with "Повреждено состояние игры".
    void _show_game(const json& state);
    // The layouts, each adding its elements to the content column below the header. The
    // players list, the current and the target player point into `game_state`.
    void _show_game_phone_portrait_zoned(QVBoxLayout* column, const QString& mode, Money current_index,
                                         const json& players_list, const json& current, const json& target);
    void _show_game_tablet_portrait(QVBoxLayout* column, const QString& mode, Money current_index,
                                    const json& players_list, const json& current, const json& target);
    void _show_game_phone_landscape(QVBoxLayout* column, const QString& mode, Money current_index,
                                    const json& players_list, const json& current, const json& target);
    void _show_game_tablet_landscape(QVBoxLayout* column, const QString& mode, Money current_index,
                                     const json& players_list, const json& current, const json& target);
    // The boards the two landscape entries hand over to: the phone's (the compact sizes
    // from an aspect of 1.9) and the tablet's.
    void _show_game_phone_landscape_approved(QVBoxLayout* column, const QString& mode, Money current_index,
                                             const json& players_list, const json& current, const json& target);
    void _show_game_landscape_board(QVBoxLayout* column, const QString& mode, Money current_index,
                                    const json& players_list, const json& current, const json& target);
    // Runs one scoring action on `game_state` ("plus", "color", "zirk", "penalty", "next",
    // "reverse"); an effective one plays its sound, is written and rebuilds the view; a
    // refusal is shown as a toast and changes nothing.
    void _game_action(const std::string& action, Money color_index = -1);
    void _undo_action();
    void _confirm_leave_game();
    // ЗАВЕРШИТЬ ИГРУ: asks first when the "confirm_finish" setting is on.
    void _request_finish_game();
    // The finishing rule: a ZIRK game with money in the penalty bank gets the bank dialog;
    // otherwise the record turns "settlement", is written and the settlement screen opens.
    void _finish_game();
    void _show_bank_remaining_dialog(Money bank);

    // What every game layout shows, sized by the layout.
    // Balance colours: on the current-player card and in the roster.
    static QColor _card_balance_color(Money balance);
    static QColor _roster_balance_color(Money balance);
    // The player after the current one in the present direction, read from `game_state`.
    Money _game_next_index() const;
    // "ПО ЧАСОВОЙ" / "ПРОТИВ ЧАСОВОЙ".
    QString _game_direction_text() const;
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
    QWidget* _game_metrics_row(const QString& mode, const json& target, const GameMetricSizes& sizes);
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
    ui::PanelVBox* _game_roster_row(int index, const json& player, bool is_current, const GameRosterSizes& sizes);
    // A control of the inventory by its key: "zirk", "plus", "penalty", "next", "reverse",
    // "undo", "log" or "finish", with its text, kind, icon and action, asked at `height`
    // (which the kit passes through _rh). The log button carries its tooltip.
    ui::KitButton* _game_control(const QString& key, int height, bool play_click);

    // ---- Coloured balls and action log ----
    // The ball image of a palette colour name, or "" for any other name.
    static QString _kolhoz_color_icon_path(const QString& color_name);
    // Opens the colour picker; a press on it scores nothing by itself.
    ui::KitButton* _multi_color_selector_button(int height, bool compact = false);
    // The button of the one configured coloured ball, or null unless exactly one is configured.
    ui::KitButton* _single_kolhoz_color_button(int height, int font_size, bool multiline = true,
                                               bool compact_style = false);
    // The single-colour button when exactly one ball is configured, else the multi-colour one.
    ui::KitButton* _kolhoz_color_control(int height, int single_font, bool multiline, bool compact);
    void _show_color_picker_dialog();
    void _show_history_dialog();

    // ---- Settlement screen ----
    void _show_settlement(const json& state);
    void _calculate_settlement_ui();
    json _minimize_transfers(const json& players, const std::vector<Money>& net) const;
    // Archives the game, deletes the active game file and goes home with a notice; when the
    // archive cannot be written the active game file stays and home says so.
    void _save_and_close_game();

    // ---- Completed-games screen ----
    void _show_completed_history();

    // ---- end of the screen sections ----

protected:
    void resizeEvent(QResizeEvent* event) override;
    // The Stage's dark ground, painted here rather than set in the palette, which every widget
    // of every rebuilt view would otherwise inherit and resolve again.
    void paintEvent(QPaintEvent* event) override;

private:
    void _run_reveal_step(QPointer<QLineEdit> field, int step);
    Services services_;
    bool following_size_ = false;
};

}  // namespace zirk
