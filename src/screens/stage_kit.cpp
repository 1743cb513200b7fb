// The size classes and the kit builders, asked about the window's size.
#include "screens/stage_kit.h"

#include <functional>
#include <utility>

#include <QLayout>
#include <QPointer>
#include <QWidget>

namespace zirk {

// Answers layout questions and builds styled widgets for the window at its present size: the
// size-dependent methods ask _vp() at each call and pass the result to the matching ui function.
// Emptying a box goes through detach_for_deletion, which takes a widget out of view and out of its
// parent at once but leaves the destruction to the event loop. A widget can thus be removed while
// its own signal is still being handled. It is hidden first because a widget without a parent
// counts as a window.
void detach_for_deletion(QWidget* w) {
    w->hide();
    w->setParent(nullptr);
    w->deleteLater();
}

QSizeF StageKit::_viewport_size() const {
    const ui::Viewport vp = _vp();
    return QSizeF(vp.w, vp.h);
}

bool StageKit::_compact_phone() const { return ui::compact_phone(_vp()); }
bool StageKit::_phone_layout() const { return ui::phone_layout(_vp()); }
bool StageKit::_device_is_tablet() const { return ui::device_is_tablet(_vp()); }
bool StageKit::_tablet_portrait() const { return ui::tablet_portrait(_vp()); }
bool StageKit::_short_layout() const { return ui::short_layout(_vp()); }
bool StageKit::_is_landscape() const { return ui::is_landscape(_vp()); }
double StageKit::_landscape_aspect() const { return ui::landscape_aspect(_vp()); }
bool StageKit::_landscape_compact() const { return ui::landscape_compact(_vp()); }
bool StageKit::_landscape_tablet() const { return ui::landscape_tablet(_vp()); }
int StageKit::_rh(int v) const { return ui::rh(_vp(), v); }
int StageKit::_rf(int v) const { return ui::rf(_vp(), v); }
int StageKit::_rg(int v) const { return ui::rg(_vp(), v); }
int StageKit::_game_action_h(int d) const { return ui::game_action_h(_vp(), d); }
int StageKit::_game_secondary_h(int d) const { return ui::game_secondary_h(_vp(), d); }

ui::KitLabel* StageKit::_label(QWidget* parent, const QString& text, int font_size, const QColor& color,
                               bool center) {
    return ui::label(parent, _vp(), text, font_size, color, center);
}

ui::KitButton* StageKit::_button(QWidget* parent, const QString& text, ui::ButtonKind kind, int height,
                                 bool play_click) {
    // Stays empty when play_click is false, so the button is then built with no click sound to
    // run.
    std::function<void()> click;
    if (play_click) {
        // The click belongs to the stage: none once the stage is gone.
        QPointer<QWidget> guard(stage());
        // A plain pointer, used only after the guard has shown that the stage still exists; this
        // object must therefore live at least as long as its stage.
        StageKit* self = this;
        click = [guard, self] {
            if (guard) self->_play_ui_click();
        };
    }
    return ui::button(parent, _vp(), text, kind, height, std::move(click));
}

ui::Card* StageKit::_premium_card(QWidget* parent, ui::Accent accent, int min_h, bool dense) {
    return ui::premium_card(parent, _vp(), accent, min_h, dense);
}

ui::PanelVBox* StageKit::_panel(QWidget* parent, ui::Accent accent, bool dense) {
    return ui::panel(parent, _vp(), accent, dense);
}

ImageBox* StageKit::_picture(QWidget* parent, const QString& path, ImageBox::Fit fit) {
    auto* picture = new ImageBox(path, fit, parent);
    picture->keep_copy_in(_picture_cache_folder());
    return picture;
}

ui::Divider* StageKit::_premium_divider(QWidget* parent) { return ui::premium_divider(parent); }

ui::KitLabel* StageKit::_number_badge(QWidget* parent, int index, bool active) {
    return ui::number_badge(parent, index, active);
}

void StageKit::_style_input(QLineEdit* edit) {
    if (edit != nullptr) ui::style_input(_vp(), edit);
}

void StageKit::_set_btn_icon(QPushButton* button, const QString& path) {
    if (button != nullptr) ui::set_btn_icon(button, path);
}

void StageKit::_style_scrollbar(QScrollArea* scroll) {
    if (scroll != nullptr) ui::style_scrollbar(_vp(), scroll);
}

// Empties the box but keeps its own layout, so new rows can be added to it straight away. A null
// box is ignored.
void StageKit::_clear_box(QWidget* box) {
    if (box == nullptr) return;
    if (QLayout* layout = box->layout()) {
        // Taking an item moves the rest down, so index 0 is always the next one, and null ends the
        // loop. takeAt gives up ownership, hence the delete of each item below.
        while (QLayoutItem* item = layout->takeAt(0)) {
            if (QWidget* w = item->widget()) detach_for_deletion(w);
            if (QLayout* sub = item->layout()) {
                // A nested box: its widgets go too.
                while (QLayoutItem* inner = sub->takeAt(0)) {
                    if (QWidget* w = inner->widget()) detach_for_deletion(w);
                    delete inner;
                }
            }
            // For a nested box the item is the sub-layout itself, so it may go only after the
            // inner loop has emptied it.
            delete item;
        }
    }
    // Copied, because detaching a widget changes the box's child list during the loop. This pass
    // catches widgets that were never in the layout and those nested more than one box deep.
    const QObjectList kids = box->children();
    for (QObject* child : kids) {
        if (auto* w = qobject_cast<QWidget*>(child)) detach_for_deletion(w);
    }
}

QString StageKit::_money(Money amount) { return QString::fromStdString(money_text(amount)); }

}  // namespace zirk
