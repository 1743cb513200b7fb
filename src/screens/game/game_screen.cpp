// The game screen frame: preparing the record and the scaffold, choosing the layout, the
// update in place, the scoring and undo wiring to the engine, and the leave and finish flows
// (the pieces every layout shows are in game_pieces.cpp).
#include "screens/game/game_screen.h"

#include <algorithm>
#include <cstddef>
#include <initializer_list>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <QCoreApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QLayout>
#include <QLabel>
#include <QPointer>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include "core/name_key.h"
#include "core/actions.h"
#include "core/game.h"
#include "core/settlement.h"
#include "screens/built_out_of_sight.h"
#include "screens/game/game_pieces.h"
#include "ui/panel_vbox.h"
#include "ui/widgets.h"

namespace zirk {

namespace {

// Whether the items of a standing (non-scrolling) content column need more height than
// the window gives it, wrapped texts included. Then the controls at the bottom would be
// cut off by the window's edge and some could not be pressed at all.
bool column_overflows(QVBoxLayout* column) {
    QWidget* host = column->parentWidget();
    auto* frame = host != nullptr ? qobject_cast<ui::MarginBox*>(host->parentWidget()) : nullptr;
    if (frame == nullptr || frame->width() <= 0 || frame->height() <= 0) return false;
    const QMarginsF m = frame->margins();
    const int width = static_cast<int>(frame->width() - m.left() - m.right());
    const int room = static_cast<int>(frame->height() - m.top() - m.bottom());
    // Widgets just added to a shown column are shown only at the next turn of the event loop,
    // and until then the layout leaves them out: show them now (as Qt is about to).
    for (int k = 0; k < column->count(); ++k) {
        QWidget* item = column->itemAt(k)->widget();
        if (item != nullptr && !item->testAttribute(Qt::WA_WState_ExplicitShowHide)) item->show();
    }
    column->activate();
    const int needed =
        column->hasHeightForWidth() ? column->totalHeightForWidth(width) : column->totalMinimumSize().height();
    return needed > room;
}

// Has the layouts of `w` and of each of its parents up to `top` (included) measure their
// items again at once: each box's item in its parent's layout forgets the sizes it kept,
// which Qt would otherwise learn of only at the next turn of the event loop, after the
// check of whether the column still fits.
void relayout_up_to(QWidget* w, const QWidget* top) {
    for (; w != nullptr; w = w->parentWidget()) {
        if (QLayout* layout = w->layout()) layout->invalidate();
        if (w == top) break;
        w->updateGeometry();
    }
}

}  // namespace

void GameScreen::show(const json& state, bool scrolling) {
    live_.reset();
    // A deep copy, repaired for display when it can be shown: the caller's record is never
    // changed. (`state` may be `game_state()` itself: it is not read after this.)
    std::optional<json> repaired = display_repair(state);
    const bool showable = repaired.has_value();
    if (showable)
        game_state() = std::move(*repaired);
    else
        game_state() = state;
    shell_._clear();
    shell_._remember_game_build();

    const Money n = player_count(game_state());
    const bool upright = !_is_landscape();
    const bool table_scrolls = upright && !_tablet_portrait() && (n >= 5 || (_short_layout() && n >= 4));
    const bool scrolls = table_scrolls || (upright && !_tablet_portrait() && scrolling);
    QVBoxLayout* column = shell_._root(scrolls);
    const BuiltOutOfSight held(stage(), column->parentWidget());
    // A column aligned to the top is laid out at its plain size hint, which leaves out the
    // extra lines of a wrapped name, and the rows below it would be squeezed under their
    // minimum. The scrolling column keeps its items at the top with a trailing stretch
    // instead (added below, after the layout).
    if (scrolls) column->setAlignment(Qt::Alignment());
    int gap = _rg(9);
    if (!upright || _tablet_portrait())
        gap = 4;
    else if (_short_layout())
        gap = 7;
    column->setSpacing(gap);

    const std::optional<GameMode> known = mode_of_key(read_text(game_state(), "mode", mode_key(GameMode::Zirk)));
    if (!known) game_state()["mode"] = mode_key(GameMode::Zirk);
    const GameMode mode = known.value_or(GameMode::Zirk);
    shell_._add_game_watermark(column->parentWidget(), mode);
    shell_._header(QString::fromStdString(mode_title(game_state())), [this] { _confirm_leave_game(); });

    if (!showable) {
        // Nothing playable in it; the stored file stays as it is.
        shell_._show_home();
        shell_._toast(QStringLiteral("Повреждено состояние игры"));
        return;
    }
    // The turn values were repaired with the copy: the current index lies in range and the
    // direction is 1 or -1.

    const Money i = read_int(game_state(), "current_index", 0);
    const json& list = read_array(game_state(), "players");
    const json& current = list[static_cast<std::size_t>(i)];
    const json& target = list[static_cast<std::size_t>(target_index(game_state(), i))];

    built_ = GameWidgets{};
    built_.rows.resize(list.size());
    if (!upright) {
        if (_landscape_tablet()) {
            _show_game_tablet_landscape(column, mode, i, list, current, target);
        } else {
            _show_game_phone_landscape(column, mode, i, list, current, target);
        }
    } else if (_tablet_portrait()) {
        _show_game_tablet_portrait(column, mode, i, list, current, target);
    } else {
        _show_game_phone_portrait_zoned(column, mode, i, list, current, target);
        if (scrolls) column->addStretch(1);
        // Two or three players normally stand without scrolling, but a small phone (360 x 640)
        // or a current player's name wrapped onto several lines can make the column taller
        // than the window. Rather than lose ЗАВЕРШИТЬ ИГРУ below the edge, build it once more
        // in a scroll area, with the controls following the direction line.
        if (!scrolls && column_overflows(column)) {
            const json record = game_state();
            shell_._show_game(record, true);
            return;
        }
    }
    // A view put in a scroll area only because its items overflowed is always built anew:
    // after a change the same record may stand without one.
    if (scrolls == table_scrolls) _remember_live_view(column, upright && !_tablet_portrait() && !scrolls);
}

// ---- Updating the view in place ----

namespace {

// What a record must keep for its view to be updated in place rather than built anew:
// everything the build reads but the values an action or undo changes.
json view_shape(const json& state) {
    json names = json::array();
    for (const json& player : read_array(state, "players")) names.push_back(read_text(player, "name", ""));
    return json{{"mode", read_text(state, "mode", "")},
                {"names", std::move(names)},
                {"color_balls", read_array(state, "color_balls")},
                {"ball_cost", read_int(state, "ball_cost", 0)},
                {"zirk_cost", read_int(state, "zirk_cost", 0)}};
}

// Sets a label's text as a build would have made it; false when the text would be made
// with other wrapping (a label wraps by its text unless its place fixed it), which only a
// build decides.
bool set_label_text(ui::KitLabel* label, const QString& text) {
    if (label->text() == text) return true;
    if (!label->wrap_fixed() && ui::label_wraps(label->text()) != ui::label_wraps(text)) return false;
    label->setText(text);
    // The labels cut off at their end choose their alignment on a resize, by the text.
    QResizeEvent again(label->size(), label->size());
    QCoreApplication::sendEvent(label, &again);
    return true;
}

void set_label_color(ui::KitLabel* label, const QColor& color) {
    if (label->color() != color) label->set_color(color);
}

}  // namespace

struct GameScreen::LiveView {
    QSizeF size;
    json shape;
    std::vector<QPointer<QWidget>> layers;  // the stage's widgets as the build left it
    QPointer<QWidget> column_host;
    QVBoxLayout* column = nullptr;  // lives as long as column_host
    bool standing_phone = false;    // the phone portrait column without a scroll area
    QPointer<QScrollArea> scroll;
    GameWidgets widgets;
    std::vector<bool> current;  // whether each roster row shows its player as the current one
};

void GameScreen::_remember_live_view(QVBoxLayout* column, bool standing_phone) {
    QWidget* host = column->parentWidget();
    if (host == nullptr) return;
    const GameWidgets& w = built_;
    if (!w.card_name || !w.card_balance || !w.metric_left || !w.metric_right) return;
    for (const GameWidgets::RosterRow& row : w.rows) {
        if (!row.panel || !row.badge || !row.name || !row.balance) return;
    }
    auto v = std::make_shared<LiveView>();
    v->size = _viewport_size();
    v->shape = view_shape(game_state());
    for (QObject* child : stage()->children()) {
        if (auto* layer = qobject_cast<QWidget*>(child)) v->layers.emplace_back(layer);
    }
    v->column_host = host;
    v->column = column;
    v->standing_phone = standing_phone;
    v->scroll = shell_.current_scroll();
    v->widgets = w;
    const Money current = read_int(game_state(), "current_index", 0);
    for (std::size_t k = 0; k < w.rows.size(); ++k) v->current.push_back(static_cast<Money>(k) == current);
    live_ = std::move(v);
}

std::vector<QWidget*> GameWidgets::all() const {
    std::vector<QWidget*> out;
    const auto keep = [&out](QWidget* w) {
        if (w != nullptr) out.push_back(w);
    };
    for (ui::KitLabel* label : {card_name.data(), card_balance.data(), metric_left.data(), metric_right.data(),
                                meta.data(), direction.data()}) {
        keep(label);
    }
    for (const RosterRow& row : rows) {
        keep(row.panel);
        keep(row.badge);
        keep(row.name);
        keep(row.balance);
    }
    for (const QPointer<ui::KitButton>& log : logs) keep(log);
    return out;
}

bool GameScreen::_update_live_view() {
    if (!live_) return false;
    LiveView& v = *live_;
    if (!v.column_host || shell_.current_view() != QLatin1String("game") || _viewport_size() != v.size) return false;
    if (v.scroll != shell_.current_scroll()) return false;
    for (const QPointer<QWidget>& layer : v.layers) {
        if (!layer || layer->parentWidget() != stage()) return false;
    }
    std::optional<json> repaired = display_repair(game_state());
    if (!repaired) return false;
    game_state() = std::move(*repaired);
    if (!mode_of_key(read_text(game_state(), "mode", mode_key(GameMode::Zirk)))) {
        game_state()["mode"] = mode_key(GameMode::Zirk);
    }
    if (view_shape(game_state()) != v.shape) return false;
    const GameMode mode = is_zirk(game_state()) ? GameMode::Zirk : GameMode::Kolhoz;

    const Money i = read_int(game_state(), "current_index", 0);
    const json& list = read_array(game_state(), "players");
    GameWidgets& w = v.widgets;
    if (list.size() != w.rows.size()) return false;
    const json& current = list[static_cast<std::size_t>(i)];
    const json& target = list[static_cast<std::size_t>(target_index(game_state(), i))];

    // The current player.
    if (!w.card_name || !w.card_balance) return false;
    if (!set_label_text(w.card_name, QString::fromStdString(read_shown_name(current, "name")))) return false;
    const Money balance = read_int(current, "balance", 0);
    if (!set_label_text(w.card_balance, _money(balance))) return false;
    set_label_color(w.card_balance, _card_balance_color(balance));

    // The roster.
    for (std::size_t k = 0; k < w.rows.size(); ++k) {
        GameWidgets::RosterRow& row = w.rows[k];
        if (!row.panel || !row.name || !row.balance || !row.badge) return false;
        const bool is_current = static_cast<Money>(k) == i;
        if (v.current[k] != is_current) {
            ui::BoxStyle style = row.panel->panel_style.value_or(ui::BoxStyle{});
            style.border_color = ui::panel_style(_vp(), is_current ? ui::Accent::Green : ui::Accent::Muted, true)
                                     .border_color;
            row.panel->set_panel_style(style);
            row.badge->set_box_style(ui::number_badge_style(is_current));
            set_label_color(row.name, is_current ? ui::GREEN : ui::TEXT);
            v.current[k] = is_current;
        }
        const Money money = read_int(list[k], "balance", 0);
        if (!set_label_text(row.balance, _money(money))) return false;
        set_label_color(row.balance, _roster_balance_color(money));
    }

    // The metrics, the turn line and the log's count.
    const MetricValues values = metric_values(mode, game_state(), target);
    if (!w.metric_left || !w.metric_right) return false;
    if (!set_label_text(w.metric_left, values.left) || !set_label_text(w.metric_right, values.right)) return false;
    if (w.meta && !set_label_text(w.meta, _game_meta_text())) return false;
    if (w.direction && !set_label_text(w.direction, QStringLiteral("ХОД: ") + _game_direction_text())) return false;
    const QString tip = QStringLiteral("Последние действия: %1").arg(read_array(game_state(), "history").size());
    for (const QPointer<ui::KitButton>& log : w.logs) {
        if (!log) return false;
        if (!log->toolTip().isEmpty() && log->toolTip() != tip) log->setToolTip(tip);
    }

    // What a build would sweep away: every dialog, picker or message over the game.
    for (QObject* child : stage()->children()) {
        auto* widget = qobject_cast<QWidget*>(child);
        if (widget == nullptr) continue;
        const bool of_the_view = std::any_of(v.layers.begin(), v.layers.end(),
                                             [widget](const QPointer<QWidget>& layer) { return layer == widget; });
        if (!of_the_view) detach_for_deletion(widget);
    }
    // Every box between a changed widget and the column measures its items again, as in a build.
    for (QWidget* changed : w.all()) relayout_up_to(changed, v.column_host);
    // A build shows the top of a scrolling column.
    if (v.scroll) v.scroll->verticalScrollBar()->setValue(0);
    // A longer name may now wrap onto more lines than the standing column has room for: a
    // build would put it in a scroll area.
    if (v.standing_phone && column_overflows(v.column)) return false;
    shell_._remember_game_build();
    return true;
}

void GameScreen::_save_and_show_game() {
    // The record is taken as it is now and written once the frame that shows it is painted.
    shell_.files().save_state_soon(game_state());
    if (live_ && live_->column_host && _viewport_size() == live_->size && _update_live_view()) return;
    shell_._show_game(game_state());  // it copies the record
}

// ---- Scoring and undo ----

void GameScreen::_game_action(ScoringAction action, Money color_index) {
    ActionResult result = apply_action(game_state(), action, color_index, shell_._now());
    if (!result.message.empty()) {
        shell_._toast(QString::fromStdString(result.message));
        return;
    }
    if (!result.effective) return;
    if (!result.sound.empty()) shell_._play_game_action_sound(result.sound);
    _save_and_show_game();
    _tell_if_game_not_saved();
}

void GameScreen::_undo_action() {
    // Undo has no sound cue of its own, so the settings are not even read for one.
    UndoResult result = undo_action(game_state());
    if (!result.message.empty()) {
        shell_._toast(QString::fromStdString(result.message));
        return;
    }
    if (!result.effective) return;
    _save_and_show_game();
    _tell_if_game_not_saved();
}

// ---- Leaving and finishing ----

void GameScreen::_confirm_leave_game() {
    // Nothing claims the game is saved while its last write failed.
    const QString message = shell_.files().last_game_write_failed()
                                ? QStringLiteral("Последние изменения не удалось сохранить. Выйти в главное меню?")
                                : QStringLiteral("Текущее состояние сохранено автоматически. Выйти в главное меню?");
    shell_._show_premium_confirm(QStringLiteral("ВЫХОД ИЗ ИГРЫ"), message, QStringLiteral("ВЫЙТИ"),
                                 [this] { shell_._show_home(); });
}

void GameScreen::_request_finish_game() {
    const json settings = shell_.files().load_settings();
    if (!read_bool(settings, "confirm_finish", true)) {
        _finish_game();
        return;
    }
    shell_._show_premium_confirm(QStringLiteral("ЗАВЕРШИТЬ ИГРУ"),
                                 QStringLiteral("Завершить текущую игру и перейти к итоговому расчёту?"),
                                 QStringLiteral("ЗАВЕРШИТЬ"), [this] { _finish_game(); });
}

void GameScreen::_finish_game() {
    const FinishResult result = finish_game(game_state());
    if (result.bank_left) {
        _show_bank_remaining_dialog(*result.bank_left);
        return;
    }
    if (!result.to_settlement) return;
    shell_.files().save_state(game_state());
    const json record = game_state();
    shell_._show_settlement(record);
    _tell_if_game_not_saved();
}

void GameScreen::_show_bank_remaining_dialog(Money bank) {
    shell_._show_premium_dialog(QStringLiteral("БАНК ШТРАФОВ"), QString::fromStdString(bank_dialog_text(bank)),
                                QStringLiteral("ВЕРНУТЬСЯ В ИГРУ"));
}

}  // namespace zirk
