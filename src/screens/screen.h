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

protected:
    Shell& shell_;
};

}  // namespace zirk
