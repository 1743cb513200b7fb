// The game screen on an upright phone: the information at the top (current player,
// roster, metrics, direction), the controls in a block at the bottom where the thumb is,
// and a stretching gap between the two. The fewer the players, the larger everything.
#include <algorithm>
#include <cstddef>
#include <initializer_list>

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "core/name_key.h"
#include "screens/game/game_pieces.h"
#include "screens/game/game_screen.h"
#include "ui/panel_vbox.h"
#include "ui/widgets.h"

namespace zirk {

namespace {

struct PhonePortraitSizes {
    int card_min_h;
    int name_font;
    int balance_font;
    int row_h;
    int roster_font;
    int metrics_h;
    int action_h;     // A
    int next_h;       // N
    int secondary_h;  // S
};

// By number of players, 2 to 5.
constexpr PhonePortraitSizes SIZES[] = {
    {.card_min_h = 118, .name_font = 34, .balance_font = 24, .row_h = 64, .roster_font = 15, .metrics_h = 54, .action_h = 98, .next_h = 62, .secondary_h = 52},
    {.card_min_h = 118, .name_font = 34, .balance_font = 24, .row_h = 56, .roster_font = 15, .metrics_h = 54, .action_h = 98, .next_h = 62, .secondary_h = 52},
    {.card_min_h = 106, .name_font = 30, .balance_font = 22, .row_h = 45, .roster_font = 14, .metrics_h = 50, .action_h = 90, .next_h = 58, .secondary_h = 50},
    {.card_min_h = 102, .name_font = 30, .balance_font = 22, .row_h = 40, .roster_font = 14, .metrics_h = 50, .action_h = 90, .next_h = 58, .secondary_h = 50},
};

constexpr int SERVICE_H = 39;
constexpr int ROW_GAP = 5;
const QColor DIRECTION_COLOR{0x7f, 0x8c, 0x84};

const PhonePortraitSizes& sizes_for(std::size_t players) {
    const std::size_t n = std::clamp<std::size_t>(players, 2, 5);
    return SIZES[n - 2];
}

}  // namespace

void GameScreen::_show_game_phone_portrait_zoned(QVBoxLayout* column, GameMode mode, Money current_index,
                                                 const json& players_list, const json& current,
                                                 const json& target) {
    const PhonePortraitSizes& s = sizes_for(players_list.size());
    const bool zirk = mode == GameMode::Zirk;
    const ui::Accent accent = zirk ? ui::Accent::Gold : ui::Accent::Green;

    QWidget* page = column->parentWidget();

    // 1. The current player.
    ui::Card* card = _premium_card(page, accent, s.card_min_h);
    card->setObjectName(QStringLiteral("CurrentPlayerCard"));
    ui::PanelVBox* stack = ui::line_stack(-1);
    stack->setObjectName(QStringLiteral("CurrentPlayerLines"));
    ui::KitLabel* caption = _label(stack, QStringLiteral("ТЕКУЩИЙ ИГРОК"), 10, ui::MUTED, true);
    caption->setObjectName(QStringLiteral("CurrentPlayerCaption"));
    stack->add(caption);
    ui::KitLabel* name = _label(stack, QString::fromStdString(read_shown_name(current, "name")), s.name_font, ui::TEXT, true);
    name->setObjectName(QStringLiteral("CurrentPlayerName"));
    built_.card_name = name;
    // A name too wide for the card goes onto more lines (a single word too long for a line
    // is cut off at the card's edge): it never widens the screen past the window.
    name->set_wrap_fixed(true);
    name->set_clip_text(true);
    stack->add(name);
    const Money balance = read_int(current, "balance", 0);
    ui::KitLabel* money = _label(stack, _money(balance), s.balance_font, _card_balance_color(balance), true);
    money->setObjectName(QStringLiteral("CurrentPlayerBalance"));
    built_.card_balance = money;
    stack->add(money);
    ui::set_shrink(stack, Qt::Vertical, ui::Place::Center);
    card->add(stack);
    column->addWidget(card);

    // 2. The roster, at its own height.
    auto* roster = new QWidget;
    roster->setObjectName(QStringLiteral("Roster"));
    auto* rows = new QVBoxLayout(roster);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(2);
    GameRosterSizes row_sizes;
    row_sizes.panel_min_h = s.row_h;
    row_sizes.content_min_h = s.row_h - 5;
    row_sizes.font = s.roster_font;
    for (std::size_t k = 0; k < players_list.size(); ++k) {
        rows->addWidget(_game_roster_row(roster, static_cast<int>(k), players_list[k], static_cast<Money>(k) == current_index,
                                         row_sizes));
    }
    roster->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    column->addWidget(roster);

    // 3. The prices and the bank or the player who pays.
    GameMetricSizes metric_sizes;
    metric_sizes.row_min_h = s.metrics_h;
    metric_sizes.gap = ROW_GAP;
    metric_sizes.caption_font = 8;
    metric_sizes.money_font = 15;
    metric_sizes.pair_font = 14;
    metric_sizes.target_font = 14;
    metric_sizes.clip_target = true;
    column->addWidget(_game_metrics_row(mode, target, metric_sizes));

    // 4. The direction of play.
    ui::KitLabel* direction = _label(page, QStringLiteral("ХОД: ") + _game_direction_text(), 10, DIRECTION_COLOR, true);
    direction->setObjectName(QStringLiteral("GameDirection"));
    built_.direction = direction;
    column->addWidget(direction);

    // 5. The zone spacer: all the spare height, so that the controls stand at the bottom;
    // when the content scrolls there is none to take, and the controls follow at once.
    auto* spacer = new QWidget;
    spacer->setObjectName(QStringLiteral("GameZoneSpacer"));
    spacer->setMinimumHeight(2);
    if (shell_.current_scroll().isNull()) {
        spacer->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
        column->addWidget(spacer, 1);
    } else {
        spacer->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        column->addWidget(spacer);
    }

    // 6. The three scoring controls, made in the order they stand (the keyboard's order).
    const int action_h = _game_action_h(s.action_h);
    QWidget* first = nullptr;
    if (zirk) {
        ui::KitButton* pot = _game_control(page, GameControl::Zirk, action_h, false);
        pot->set_font_px(16);
        first = pot;
    } else {
        first = _kolhoz_color_control(page, action_h, 12, true, false);
    }
    ui::KitButton* plus = _game_control(page, GameControl::Plus, action_h, false);
    plus->set_font_px(16);
    ui::KitButton* penalty = _game_control(page, GameControl::Penalty, action_h, false);
    penalty->set_font_px(zirk ? 16 : 14);
    column->addWidget(controls_row(QStringLiteral("GameActionRow"), s.action_h, ROW_GAP, false, {first, plus, penalty}));

    // 7. ДАЛЬШЕ across the width.
    ui::KitButton* next = _game_control(page, GameControl::Next, _game_secondary_h(s.next_h), false);
    next->set_font_px(18);
    column->addWidget(next);

    // 8. РЕВЕРС and ОТМЕНА.
    ui::KitButton* reverse = _game_control(page, GameControl::Reverse, _game_secondary_h(s.secondary_h), true);
    ui::KitButton* undo = _game_control(page, GameControl::Undo, _game_secondary_h(s.secondary_h), true);
    reverse->set_font_px(12);
    undo->set_font_px(12);
    column->addWidget(controls_row(QStringLiteral("GameSecondaryRow"), s.secondary_h, ROW_GAP, false, {reverse, undo}));

    // 9. The action log and finishing.
    ui::KitButton* log = _game_control(page, GameControl::Log, _game_secondary_h(SERVICE_H), true);
    ui::KitButton* finish = _game_control(page, GameControl::Finish, _game_secondary_h(SERVICE_H), true);
    log->set_font_px(11);
    finish->set_font_px(11);
    column->addWidget(controls_row(QStringLiteral("GameServiceRow"), SERVICE_H, ROW_GAP, false, {log, finish}));
}

}  // namespace zirk
