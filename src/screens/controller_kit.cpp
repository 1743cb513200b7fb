// The size classes and the kit builders, asked about the controller's own size (the window).
#include <QPointer>

#include "screens/main_controller.h"

namespace zirk {

// Answers layout questions and builds widgets by forwarding to the ui functions, handing most of
// them a viewport made anew from the widget's width and height at each call. No size is stored
// here, so an answer given before a resize may not hold after it; whoever lays out by one has to
// ask again. The divider, the number badge and the button icon are made without a viewport.
ui::Viewport MainController::_vp() const {
    return ui::Viewport{static_cast<double>(width()), static_cast<double>(height())};
}

QSizeF MainController::_viewport_size() const { return QSizeF(width(), height()); }

bool MainController::_compact_phone() const { return ui::compact_phone(_vp()); }
bool MainController::_phone_layout() const { return ui::phone_layout(_vp()); }
bool MainController::_device_is_tablet() const { return ui::device_is_tablet(_vp()); }
bool MainController::_tablet_portrait() const { return ui::tablet_portrait(_vp()); }
bool MainController::_short_layout() const { return ui::short_layout(_vp()); }
bool MainController::_is_landscape() const { return ui::is_landscape(_vp()); }
double MainController::_landscape_aspect() const { return ui::landscape_aspect(_vp()); }
bool MainController::_landscape_compact() const { return ui::landscape_compact(_vp()); }
bool MainController::_landscape_tablet() const { return ui::landscape_tablet(_vp()); }
int MainController::_rh(int v) const { return ui::rh(_vp(), v); }
int MainController::_rf(int v) const { return ui::rf(_vp(), v); }
int MainController::_rg(int v) const { return ui::rg(_vp(), v); }
int MainController::_game_action_h(int d) const { return ui::game_action_h(_vp(), d); }
int MainController::_game_secondary_h(int d) const { return ui::game_secondary_h(_vp(), d); }

ui::KitLabel* MainController::_label(const QString& text, int font_size, const QColor& color, bool center) {
    return ui::label(_vp(), text, font_size, color, center);
}

// Without play_click an empty function is passed on, so the button gets no sound callback from
// here.
ui::KitButton* MainController::_button(const QString& text, const QString& kind, int height, bool play_click) {
    std::function<void()> click;
    if (play_click) {
        // The callback may be called after this controller is destroyed. The QPointer is null by
        // then, and the click does nothing, where a plain captured this would dangle.
        QPointer<MainController> self(this);
        click = [self] {
            if (self) self->_play_ui_click();
        };
    }
    return ui::button(_vp(), text, kind, height, std::move(click));
}

ui::Card* MainController::_premium_card(const QString& accent, int min_h, bool dense) {
    return ui::premium_card(_vp(), accent, min_h, dense);
}

ui::PanelVBox* MainController::_panel(const QString& accent, bool dense) { return ui::panel(_vp(), accent, dense); }

ui::Divider* MainController::_premium_divider() { return ui::premium_divider(); }

ui::KitLabel* MainController::_number_badge(int index, bool active) { return ui::number_badge(index, active); }

// A null edit is skipped before the ui function sees it; the two functions below do the same for a
// null button and a null scroll area.
void MainController::_style_input(QLineEdit* edit) {
    if (edit != nullptr) ui::style_input(_vp(), edit);
}

void MainController::_set_btn_icon(QPushButton* button, const QString& path) {
    if (button != nullptr) ui::set_btn_icon(button, path);
}

void MainController::_style_scrollbar(QScrollArea* scroll) {
    if (scroll != nullptr) ui::style_scrollbar(_vp(), scroll);
}

QString MainController::_money(Money amount) { return QString::fromStdString(money_text(amount)); }

}  // namespace zirk
