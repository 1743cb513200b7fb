#pragma once
// The app shell, which owns the app at run time and is itself the stage: the layers of the
// view on show, any dialog and the two sound players are its children. It decides the first
// view, switches views (name, orientation, then the screen clears and builds) and follows
// size changes; the scaffold, the dialogs, the keyboard reveal and the sounds are parts of
// their own that it wires to the screens. Each screen (*_screen.h) reaches it through `Shell`.
#include <functional>
#include <memory>
#include <string_view>
#include <utility>

#include <QPointer>
#include <QSizeF>
#include <QString>
#include <QWidget>

#include "screens/shell.h"
#include "shell/app_files.h"
#include "shell/dialog_host.h"
#include "shell/first_view_picture.h"
#include "shell/keep_awake_follower.h"
#include "shell/keyboard_reveal.h"
#include "shell/scaffold.h"
#include "shell/sound_feedback.h"

namespace zirk {

struct AllScreens;
class GameScreen;
class SetupScreen;
class SettlementScreen;

class MainController : public QWidget, public Shell {
    Q_OBJECT
public:
    // The game view's relayout: seconds of settling after a size change, and how far (logical
    // pixels) the window must have moved from the last build while the landscape flag stays.
    static constexpr double GAME_LAYOUT_SETTLE_SECONDS = 0.14;
    static constexpr double GAME_LAYOUT_MIN_MOVE = 8.0;
    // Seconds after the start before the other views' pictures are made, off the interface thread.
    static constexpr double PREPARE_PICTURES_SECONDS = 0.3;

    explicit MainController(const Services& services, QWidget* parent = nullptr);
    ~MainController() override;
    // Start-up, once placed in the window and sized: follows size changes, makes the sound
    // players, reads the active game file and opens the resume, settlement or home view.
    void start();
    // Whether a start into a running game or a settlement may paint its first frame from the
    // kept picture of that view, and keep one (first_view_picture.h); on unless told otherwise,
    // and only with a cache folder. Off for a data folder that takes no writes.
    void use_first_view_pictures(bool on) { first_view_pictures_ = on; }
    // Whether the stage shows a kept picture in place of its first view (not built yet).
    bool showing_first_view_picture() const { return first_view_.showing(); }
    // Waits for the kept picture of a first view being written, if any.
    void wait_for_first_view_picture() { first_view_.wait_for_write(); }
    // What the window shows instead of start() when the data folder is not fit to open, before
    // any file is read or written (DialogHost::show_startup_notice).
    void show_startup_notice(const QString& message, const QString& button, std::function<void()> then) {
        dialogs_.show_startup_notice(message, button, std::move(then));
    }

    // ---- The state of the shell and its parts ----
    const Services& services() const override { return services_; }
    const AppFiles& files() const override { return files_; }
    const QString& current_view() const override { return current_view_; }  // "" before the first
    // Names the view without building it, for a scaffold built by hand (the header reads it).
    void set_current_view(const QString& view) { current_view_ = view; }
    json& game_state() override { return game_state_; }
    QPointer<QScrollArea> current_scroll() const override { return scaffold_.scroll(); }
    Scaffold& scaffold() { return scaffold_; }
    KeyboardReveal& keyboard_reveal() { return reveal_; }
    SoundFeedback& sounds() { return sounds_; }
    qint64 layout_refresh_serial() const { return layout_refresh_serial_; }
    QSizeF last_game_viewport_size() const { return last_game_viewport_size_; }
    bool last_game_landscape() const { return last_game_landscape_; }
    GameScreen& game_screen();
    SetupScreen& setup_screen();
    SettlementScreen& settlement_screen();

    // ---- Window, orientation, size changes ----
    ui::Viewport _vp() const override;
    QWidget* stage() const override { return const_cast<MainController*>(this); }
    void _set_dedora_orientation(bool gameplay);
    void _on_viewport_size_changed();
    void _queue_game_layout_refresh();
    // After a burst of size changes, once: home built again, the views' pictures prepared.
    void _follow_new_size();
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
    void _show_history_copies() override;

    // ---- The parts, as the screens ask for them ----
    void _clear() override;
    void _add_layer(QWidget* layer) override { scaffold_.add_layer(layer); }
    QVBoxLayout* _root(bool scrollable = true) override { return scaffold_.root(scrollable); }
    QWidget* _header(const QString& title, std::function<void()> back_cb) override {
        return scaffold_.header(title, std::move(back_cb));
    }
    QWidget* _add_game_watermark(QWidget* host, GameMode mode) override {
        return scaffold_.add_game_watermark(host, mode);
    }
    void _prepare_numeric_input(QLineEdit* field) override { reveal_.prepare_numeric_input(field); }
    void _keep_above_keyboard(QWidget* first, QWidget* last) override { reveal_.keep_in_sight(first, last); }
    void _release_keyboard_room() override { reveal_.release_room(); }
    QWidget* _show_premium_dialog(const QString& title_text, const QString& message,
                                  const QString& action_text) override {
        return dialogs_.show_message(title_text, message, action_text);
    }
    QWidget* _show_premium_offer(const QString& title_text, const QString& message, const QString& offer_text,
                                 std::function<void()> offer_cb, const QString& action_text) override {
        return dialogs_.show_offer(title_text, message, offer_text, std::move(offer_cb), action_text);
    }
    QWidget* _show_premium_confirm(const QString& title_text, const QString& message, const QString& confirm_text,
                                   std::function<void()> confirmed_cb) override {
        return dialogs_.show_confirm(title_text, message, confirm_text, std::move(confirmed_cb));
    }
    QWidget* _toast(const QString& message) override { return dialogs_.toast(message); }
    void _play_ui_click() override { sounds_.play_ui_click(); }
    void _play_game_action_sound(std::string_view action) override { sounds_.play_game_action_sound(action); }

    // ---- Files (all of them through files()), clock, shuffle, links ----
    bool _save_state(json& state) { return files_.save_state(state); }
    void _open_external(const QString& url) override;
    Now _now() const override;
    Shuffle _shuffle() override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    // The writes of the game, and a game on its way to the archive, are done before the
    // window goes.
    void closeEvent(QCloseEvent* event) override;
    // The Stage's dark ground, painted rather than set in the palette every view would inherit.
    void paintEvent(QPaintEvent* event) override;

private:
    // The first steps of every view operation: the view's name (the screen kept on follows
    // it), then the orientation.
    void _enter_view(const QString& view, bool gameplay);
    // The first view of a start into a running game or a settlement: from its kept picture
    // when one is kept for exactly what it shows, the live view built at that frame; else
    // the live view, whose first frame is then kept when nothing else is on the stage.
    void _open_first_view(FirstView view, const json& stored);
    void _show_first_view(FirstView view, const json& stored);

    Services services_;
    AppFiles files_;
    QString current_view_;
    json game_state_ = json::object();
    Scaffold scaffold_{*this};
    KeyboardReveal reveal_{*this, scaffold_};
    DialogHost dialogs_{*this};
    SoundFeedback sounds_{services_, files_};
    KeepAwakeFollower keep_awake_{*this, services_.keep_awake};
    qint64 layout_refresh_serial_ = 0;
    QSizeF last_game_viewport_size_{0.0, 0.0};
    bool last_game_landscape_ = false;
    bool following_size_ = false;
    bool new_size_queued_ = false;
    std::unique_ptr<AllScreens> screens_;  // one of each screen, made with the shell
    bool first_view_pictures_ = true;
    FirstViewPicture first_view_{*this};
};

}  // namespace zirk
