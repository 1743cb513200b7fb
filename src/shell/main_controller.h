#pragma once
// The app shell, which owns the app at run time and is itself the stage: the layers of the
// view on show, any dialog and the two sound players are its children. It decides the first
// view, switches views (name, orientation, then the screen clears and builds), follows size
// changes, and holds the scaffold, dialogs and sounds. Each screen (*_screen.h) reaches it
// through `Shell`; the screens' operations keep their names here as one-line delegations.
#include <memory>

#include <QPointer>
#include <QSizeF>
#include <QWidget>

#include "core/actions.h"
#include "screens/shell.h"

namespace zirk {

class SetupScreen;
class SettlementScreen;

class MainController : public QWidget, public Shell {
    Q_OBJECT
public:
    // The game view's relayout: seconds of settling after a size change, and how far (logical
    // pixels) the window must have moved from the last build while the landscape flag stays.
    static constexpr double GAME_LAYOUT_SETTLE_SECONDS = 0.14;
    static constexpr double GAME_LAYOUT_MIN_MOVE = 8.0;
    // The reveal sequence of a focused number field: one frame, then these two waits.
    static constexpr double REVEAL_FIRST_WAIT_SECONDS = 0.3;
    static constexpr double REVEAL_SECOND_WAIT_SECONDS = 0.35;
    static constexpr double UI_CLICK_VOLUME_DB = -8.0;
    static constexpr double ACTION_VOLUME_DB = -4.0;

    explicit MainController(const Services& services, QWidget* parent = nullptr);
    ~MainController() override;
    // Start-up, once placed in the window and sized: follows size changes, makes the sound
    // players, reads the active game file and opens the resume, settlement or home view.
    void start();

    // ---- The state of the shell ----
    const Services& services() const override { return services_; }
    const AppFiles& files() const override { return files_; }
    const QString& current_view() const override { return current_view_; }  // "" before the first
    // Names the view without building it, for a scaffold built by hand (the header reads it).
    void set_current_view(const QString& view) { current_view_ = view; }
    json& game_state() override { return game_state_; }
    QPointer<QScrollArea> current_scroll() const override { return current_scroll_; }
    QPointer<QVBoxLayout> screen() const { return screen_; }  // content column (made by _root)
    QPointer<QWidget> keyboard_spacer() const { return keyboard_spacer_; }
    QPointer<QWidget> keyboard_focus() const { return keyboard_focus_; }
    QPointer<platform::SoundPlayer> ui_audio() const { return ui_audio_; }
    QPointer<platform::SoundPlayer> action_audio() const { return action_audio_; }
    qint64 layout_refresh_serial() const { return layout_refresh_serial_; }
    QSizeF last_game_viewport_size() const { return last_game_viewport_size_; }
    bool last_game_landscape() const { return last_game_landscape_; }
    SetupScreen& setup_screen();
    SettlementScreen& settlement_screen();

    // ---- Window, orientation, size changes ----
    ui::Viewport _vp() const override;
    QWidget* stage() const override { return const_cast<MainController*>(this); }
    void _set_dedora_orientation(bool gameplay);
    void _on_viewport_size_changed();
    void _queue_game_layout_refresh();
    void _refresh_home_layout();
    void _remember_game_build() override;

    // ---- The view switch ----
    void _show_home() override;
    void _show_resume(const json& state) override;
    void _show_settings() override;
    void _show_setup(GameMode mode) override;
    void _show_setup(const SetupStart& start) override;
    void _show_game(const json& state, bool scrolling = false) override;
    void _show_settlement(const json& state) override;
    void _show_completed_history() override;
    void _show_statistics() override;

    // ---- Scaffold ----
    void _clear() override;
    void _add_layer(QWidget* layer) override;
    QVBoxLayout* _root(bool scrollable = true) override;
    QWidget* _header(const QString& title, std::function<void()> back_cb) override;
    QWidget* _add_game_watermark(QWidget* host, GameMode mode) override;
    void _prepare_numeric_input(QLineEdit* field) override;
    int _keyboard_reserved_height() const;
    QWidget* _ensure_keyboard_spacer();
    void _reveal_input(QLineEdit* field);
    void _hide_keyboard_spacer(QLineEdit* field);

    // ---- Dialogs and sounds ----
    QWidget* _show_premium_dialog(const QString& title_text, const QString& message, const QString& action_text) override;
    QWidget* _show_premium_offer(const QString& title_text, const QString& message, const QString& offer_text,
                                 std::function<void()> offer_cb, const QString& action_text) override;
    QWidget* _show_premium_confirm(const QString& title_text, const QString& message, const QString& confirm_text,
                                   std::function<void()> confirmed_cb) override;
    QWidget* _toast(const QString& message) override;
    void _init_audio();
    void _play_ui_click() override;
    void _play_game_action_sound(std::string_view action) override;

    // ---- Files (all of them through files()), clock, shuffle, links ----
    bool _save_state(json& state) { return files_.save_state(state); }
    void _open_external(const QString& url) override;
    Now _now() const override;
    Shuffle _shuffle() override;

    // ---- Operations of the screens ----
    void _start_game();
    void _game_action(ScoringAction action, Money color_index = -1);
    void _undo_action();
    void _confirm_leave_game();
    void _request_finish_game();
    void _finish_game();
    void _show_color_picker_dialog();
    void _show_history_dialog();
    void _calculate_settlement_ui();
    void _save_and_close_game();

protected:
    void resizeEvent(QResizeEvent* event) override;
    // A game on its way to the archive is written whole before the window goes.
    void closeEvent(QCloseEvent* event) override;
    // The Stage's dark ground, painted rather than set in the palette every view would inherit.
    void paintEvent(QPaintEvent* event) override;

private:
    // The first steps of every view operation: the view's name, then the orientation.
    void _enter_view(const QString& view, bool gameplay);
    void _run_reveal_step(QPointer<QLineEdit> field, int step);

    Services services_;
    AppFiles files_;
    QString current_view_;
    json game_state_ = json::object();
    QPointer<QVBoxLayout> screen_;
    QPointer<QScrollArea> current_scroll_;
    QPointer<QWidget> keyboard_spacer_;             // "KeyboardSafeSpace" at the end of the column
    QPointer<QWidget> keyboard_focus_;              // the number field the spacer serves
    QPointer<platform::SoundPlayer> ui_audio_;      // "UIAudio": the interface click
    QPointer<platform::SoundPlayer> action_audio_;  // "ActionAudio": game action sounds
    qint64 layout_refresh_serial_ = 0;
    QSizeF last_game_viewport_size_{0.0, 0.0};
    bool last_game_landscape_ = false;
    bool following_size_ = false;
    struct Screens;  // one of each screen, made with the shell
    std::unique_ptr<Screens> screens_;
};

}  // namespace zirk
