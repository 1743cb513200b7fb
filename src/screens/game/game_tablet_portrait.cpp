// The game screen on a tablet held upright: one column of compact elements stacked from the
// top (current player, metrics, the next player, the roster, then the controls) that never
// scrolls and never stretches. Two sets of sizes; the compact one for short windows and
// full tables. Button heights and fonts are set after the kit has built each button, so
// that the kit's tablet scaling does not shrink them; only the header's back arrow clicks.
#include <QEvent>

#include <cstddef>
#include <initializer_list>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "core/name_key.h"
#include "screens/game/game_pieces.h"
#include "screens/game/game_screen.h"
#include "ui/panel_vbox.h"
#include "ui/widgets.h"

namespace zirk {

namespace {

struct TabletPortraitSizes {
    int card_min_h;
    int caption_font;  // "ТЕКУЩИЙ ИГРОК"
    int name_font;
    int balance_font;
    int metrics_h;
    int metric_caption_font;
    int metric_value_font;
    int meta_h;
    int meta_font;
    int row_h;  // R
    int roster_font;
    ControlSizes controls;
};

constexpr TabletPortraitSizes ORDINARY{
    // clang-format off
    .card_min_h = 64, .caption_font = 8, .name_font = 21, .balance_font = 16, .metrics_h = 30,
    .metric_caption_font = 7, .metric_value_font = 12, .meta_h = 18, .meta_font = 8, .row_h = 28,
    .roster_font = 12,
    .controls = {.action_h = 48, .action_font = 14, .single_color_font = 10, .next_h = 38, .next_font = 15,
                 .secondary_h = 32, .secondary_font = 10, .service_h = 26, .service_font = 10}};
// clang-format on
constexpr TabletPortraitSizes COMPACT{
    // clang-format off
    .card_min_h = 56, .caption_font = 7, .name_font = 19, .balance_font = 15, .metrics_h = 28,
    .metric_caption_font = 6, .metric_value_font = 11, .meta_h = 16, .meta_font = 7, .row_h = 24,
    .roster_font = 11,
    .controls = {.action_h = 44, .action_font = 13, .single_color_font = 9, .next_h = 34, .next_font = 14,
                 .secondary_h = 28, .secondary_font = 10, .service_h = 22, .service_font = 9}};
// clang-format on

constexpr int ROW_GAP = 4;
constexpr int ROSTER_GAP = 3;
constexpr int ICON_MAX_W = 18;

// Short windows and five players take the compact sizes.
bool compact_fit(double window_height, std::size_t players) { return window_height <= 620 || players >= 5; }

// The button exactly `height` high with its font, whatever the kit made of them.
ui::KitButton* fixed(ui::KitButton* button, int height, int font) {
    button->setFixedHeight(height);
    if (font > 0) button->set_font_px(font);
    return button;
}

}  // namespace

void GameScreen::_show_game_tablet_portrait(QVBoxLayout* column, GameMode mode, Money current_index,
                                            const json& players_list, const json& current, const json& target) {
    const TabletPortraitSizes& s = compact_fit(_viewport_size().height(), players_list.size()) ? COMPACT : ORDINARY;
    const ControlSizes& ctl = s.controls;
    const bool zirk = mode == GameMode::Zirk;
    const ui::Accent accent = zirk ? ui::Accent::Gold : ui::Accent::Green;
    const QColor title_color = zirk ? ui::GOLD : ui::GREEN;

    QWidget* page = column->parentWidget();

    // 1. The current player: caption and name on the left, the balance on the right.
    ui::Card* card = _premium_card(page, accent, s.card_min_h, true);
    card->setObjectName(QStringLiteral("CurrentPlayerCard"));
    auto* card_row = new QWidget;
    auto* card_line = new QHBoxLayout(card_row);
    card_line->setContentsMargins(0, 0, 0, 0);
    card_line->setSpacing(8);
    ui::PanelVBox* who = ui::line_stack(-2);
    who->setObjectName(QStringLiteral("CurrentPlayerWho"));
    ui::KitLabel* caption = _label(who, QStringLiteral("ТЕКУЩИЙ ИГРОК"), s.caption_font, ui::MUTED, true);
    caption->setObjectName(QStringLiteral("CurrentPlayerCaption"));
    who->add(caption);
    ui::KitLabel* name =
        ui::cut_at_end(_label(who, QString::fromStdString(read_shown_name(current, "name")), s.name_font, ui::TEXT, true));
    name->setObjectName(QStringLiteral("CurrentPlayerName"));
    built_.card_name = name;
    who->add(name);
    who->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    card_line->addWidget(who, 1);
    const Money balance = read_int(current, "balance", 0);
    ui::KitLabel* money = _label(card_row, _money(balance), s.balance_font, _card_balance_color(balance), true);
    money->setObjectName(QStringLiteral("CurrentPlayerBalance"));
    built_.card_balance = money;
    money->setMinimumWidth(82);
    money->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Preferred);
    card_line->addWidget(money, 0, Qt::AlignVCenter);
    ui::set_shrink(card_row, Qt::Vertical, ui::Place::Center);
    card->add(card_row);
    column->addWidget(card);

    // 2. The prices and the bank or the player who pays.
    GameMetricSizes metric_sizes;
    metric_sizes.row_min_h = s.metrics_h;
    metric_sizes.gap = ROW_GAP;
    metric_sizes.caption_font = s.metric_caption_font;
    metric_sizes.money_font = s.metric_value_font;
    metric_sizes.pair_font = s.metric_value_font;
    metric_sizes.target_font = s.metric_value_font;
    metric_sizes.clip_target = true;
    column->addWidget(_game_metrics_row(mode, target, metric_sizes));

    // 3. Who plays next, and in which direction.
    ui::PanelVBox* meta = _panel(page, ui::Accent::Muted, true);
    meta->setObjectName(QStringLiteral("GameMeta"));
    meta->setMinimumHeight(s.meta_h);
    ui::KitLabel* meta_text = ui::cut_at_end(_label(meta, _game_meta_text(), s.meta_font, ui::MUTED, true));
    meta_text->setObjectName(QStringLiteral("GameMetaText"));
    built_.meta = meta_text;
    meta->add(meta_text);
    column->addWidget(meta);

    // 4. The roster in a card of its own.
    ui::Card* roster = _premium_card(page, accent, 0, true);
    roster->setObjectName(QStringLiteral("Roster"));
    auto* stack = new QWidget;
    auto* rows = new QVBoxLayout(stack);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(ROSTER_GAP);
    ui::KitLabel* heading = _label(stack, QStringLiteral("УЧАСТНИКИ"), 9, title_color, true);
    heading->setObjectName(QStringLiteral("RosterHeading"));
    rows->addWidget(heading);
    GameRosterSizes row_sizes;
    row_sizes.panel_min_h = s.row_h;
    row_sizes.content_min_h = s.row_h - 4;
    row_sizes.gap = 6;
    row_sizes.badge_w = 40;
    row_sizes.badge_h = s.row_h - 6;
    row_sizes.font = s.roster_font;
    row_sizes.balance_min_w = 62;
    row_sizes.dense = true;
    for (std::size_t k = 0; k < players_list.size(); ++k) {
        rows->addWidget(_game_roster_row(stack, static_cast<int>(k), players_list[k],
                                         static_cast<Money>(k) == current_index, row_sizes));
    }
    roster->add(stack);
    column->addWidget(roster);

    // 5. The action log.
    ui::KitButton* log = fixed(_game_control(page, GameControl::Log, ctl.service_h, false), ctl.service_h, ctl.service_font);
    log->setText(QStringLiteral("СОВЕРШЁННЫЕ ДЕЙСТВИЯ"));
    column->addWidget(log);

    // 6. The three scoring controls.
    QWidget* first = nullptr;
    if (zirk) {
        ui::KitButton* pot = fixed(_game_control(page, GameControl::Zirk, ctl.action_h, false), ctl.action_h, ctl.action_font);
        pot->set_icon_max_width(ICON_MAX_W);
        first = pot;
    } else {
        ui::KitButton* colour = _kolhoz_color_control(page, ctl.action_h, ctl.single_color_font, false, true);
        first = fixed(colour, ctl.action_h, 0);
    }
    ui::KitButton* plus = fixed(_game_control(page, GameControl::Plus, ctl.action_h, false), ctl.action_h, ctl.action_font);
    ui::KitButton* penalty =
        fixed(_game_control(page, GameControl::Penalty, ctl.action_h, false), ctl.action_h, ctl.action_font);
    plus->set_icon_max_width(ICON_MAX_W);
    penalty->set_icon_max_width(ICON_MAX_W);
    column->addWidget(controls_row(QStringLiteral("GameActionRow"), ctl.action_h, ROW_GAP, true, {first, plus, penalty}));

    // 7. ДАЛЬШЕ across the width.
    column->addWidget(fixed(_game_control(page, GameControl::Next, ctl.next_h, false), ctl.next_h, ctl.next_font));

    // 8. РЕВЕРС and ОТМЕНА (no sound of their own here).
    ui::KitButton* reverse =
        fixed(_game_control(page, GameControl::Reverse, ctl.secondary_h, false), ctl.secondary_h, ctl.secondary_font);
    ui::KitButton* undo =
        fixed(_game_control(page, GameControl::Undo, ctl.secondary_h, false), ctl.secondary_h, ctl.secondary_font);
    column->addWidget(controls_row(QStringLiteral("GameSecondaryRow"), ctl.secondary_h, ROW_GAP, true, {reverse, undo}));

    // 9. Finishing, last.
    column->addWidget(
        fixed(_game_control(page, GameControl::Finish, ctl.service_h, false), ctl.service_h, ctl.service_font));

    // Whatever height is left stays empty below the last element.
    column->addStretch(1);
}

}  // namespace zirk
