#pragma once
// What a screen may ask of the app shell: the platform services and the data files, the
// view on show and the game record, the scaffold of a view, the dialogs, the sounds and the
// switch to another view. Screens include this header, never the controller's or another
// screen's; the controller (main_controller.h) is the one implementation.
#include <functional>
#include <string_view>

#include <QPointer>
#include <QString>

#include "core/game.h"
#include "core/record.h"
#include "core/setup.h"
#include "shell/app_files.h"
#include "shell/services.h"
#include "screens/stage_kit.h"

class QLineEdit;
class QScrollArea;
class QVBoxLayout;
class QWidget;

namespace zirk {

class Shell : public StageKit {
public:
    // ---- The outside world ----
    virtual const Services& services() const = 0;
    QString _picture_cache_folder() const override { return services().cache_dir; }
    virtual const AppFiles& files() const = 0;
    virtual Now _now() const = 0;
    virtual Shuffle _shuffle() = 0;
    // Plays the click, asks the system to open the link, toasts when it cannot.
    virtual void _open_external(const QString& url) = 0;

    // ---- What the views share ----
    virtual const QString& current_view() const = 0;
    // The game on show in the game and settlement views.
    virtual json& game_state() = 0;
    // The scroll area of the current view, or none.
    virtual QPointer<QScrollArea> current_scroll() const = 0;
    // The game view notes the window size and landscape flag it is built at.
    virtual void _remember_game_build() = 0;

    // ---- The scaffold of a view ----
    // Empties the stage (the two sound players stay).
    virtual void _clear() = 0;
    // Puts `layer` on the stage above everything there, over the whole stage, and keeps it
    // over the whole stage through later size changes.
    virtual void _add_layer(QWidget* layer) = 0;
    virtual QVBoxLayout* _root(bool scrollable = true) = 0;
    // Appends the header bar to the content column and returns it.
    virtual QWidget* _header(const QString& title, std::function<void()> back_cb) = 0;
    // Lays the faint logo behind `host` (into host's parent); null when host has no parent.
    virtual QWidget* _add_game_watermark(QWidget* host, GameMode mode) = 0;
    virtual void _prepare_numeric_input(QLineEdit* field) = 0;
    // With a keyboard on the screen, keeps the part of the view from `first` to the end of
    // `last` (a field and what belongs under it) in sight above the keyboard, room for the
    // keyboard kept at the column's end, as a focused number field is kept; without one,
    // nothing. `_release_keyboard_room` gives that room back unless a number field holds it.
    virtual void _keep_above_keyboard(QWidget* first, QWidget* last) = 0;
    virtual void _release_keyboard_room() = 0;

    // ---- Dialogs (overlays on the stage; each returns its overlay) ----
    virtual QWidget* _show_premium_dialog(const QString& title_text, const QString& message,
                                          const QString& action_text) = 0;
    // The message dialog with a second choice above its button: `offer_text` runs
    // `offer_cb` (after the removal has been asked for, in the same press); the button of
    // `action_text` below it stays the cancelling one, which only closes the dialog.
    virtual QWidget* _show_premium_offer(const QString& title_text, const QString& message, const QString& offer_text,
                                         std::function<void()> offer_cb, const QString& action_text) = 0;
    virtual QWidget* _show_premium_confirm(const QString& title_text, const QString& message,
                                           const QString& confirm_text, std::function<void()> confirmed_cb) = 0;
    virtual QWidget* _toast(const QString& message) = 0;

    // ---- Sounds ----
    virtual void _play_game_action_sound(std::string_view action) = 0;

    // ---- The view switch ----
    virtual void _show_home() = 0;
    virtual void _show_resume(const json& state) = 0;
    virtual void _show_settings() = 0;
    virtual void _show_setup(GameMode mode) = 0;
    // The setup opened with the lists and the ball price given, no draw made.
    virtual void _show_setup(const SetupStart& start) = 0;
    // `scrolling`: the phone portrait layout in a scroll area whatever the table.
    virtual void _show_game(const json& state, bool scrolling = false) = 0;
    virtual void _show_settlement(const json& state) = 0;
    virtual void _show_completed_history() = 0;
    // The players' statistics over the archive, reached from the completed-games screen.
    virtual void _show_statistics() = 0;
    // The kept copies of the archive to restore from, reached from the settings.
    virtual void _show_history_copies() = 0;

protected:
    ~Shell() override = default;
};

}  // namespace zirk
