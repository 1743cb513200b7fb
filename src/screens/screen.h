#pragma once
// The base of every screen: the kit builders sized for the window, and the shell that the
// screen reaches everything else through.
#include "screens/shell.h"

namespace zirk {

class Screen : public StageKit {
public:
    explicit Screen(Shell& shell) : shell_(shell) {}
    Screen(const Screen&) = delete;
    Screen& operator=(const Screen&) = delete;

    ui::Viewport _vp() const override { return shell_._vp(); }
    QWidget* stage() const override { return shell_.stage(); }
    void _play_ui_click() override { shell_._play_ui_click(); }
    QString _picture_cache_folder() const override { return shell_._picture_cache_folder(); }

protected:
    // After a write of the game (and the rebuild that follows it): the toast at the first
    // failure of a run of failed writes known by now. A write still on its way is told by
    // the shell when it ends.
    void _tell_if_game_not_saved() {
        if (shell_.files().take_write_failure_news()) shell_._toast(QString::fromUtf8(GAME_NOT_SAVED_MESSAGE));
    }

    Shell& shell_;
};

}  // namespace zirk
