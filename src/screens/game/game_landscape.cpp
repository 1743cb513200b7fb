// The game screen in a window wider than high: one board card below the header, split into
// the info column (current player, roster) and the action column (metrics, the next
// player, every control). Nothing scrolls. Two variants: the phone's, whose roster rows
// and action row take the spare height, and the tablet's, which stacks everything from the
// top at fixed sizes and gives the action column the larger share of the width.
#include <algorithm>

#include <QEvent>
#include <QFontMetricsF>
#include <QLabel>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include <cmath>
#include <cstddef>
#include <initializer_list>
#include <type_traits>
#include <vector>

#include "core/name_key.h"
#include "screens/game/game_pieces.h"
#include "screens/game/game_screen.h"
#include "screens/stage_widgets.h"
#include "ui/panel_vbox.h"
#include "ui/widgets.h"

namespace zirk {

namespace {

// The parts of the board, each with its own sizes.
struct CardSizes {  // the current player
    int min_h;
    int caption_font;  // "ТЕКУЩИЙ ИГРОК"
    int name_font;
    int balance_font;
    int balance_min_w;
};
struct RosterSizes {
    int heading_font;  // "УЧАСТНИКИ"
    int gap;           // between heading and rows, and between rows
    int row_h;
    int row_content_h;  // 0: the content fills its panel
    int row_gap;        // inside a row
    int badge_w;
    int badge_h;
    int font;
    int balance_min_w;
};
struct MetricSizes {
    int h;
    int caption_font;
    int value_font;
    int target_font;  // the KOLHOZ target player's name
};
struct MetaSizes {  // the line of the next player
    int h;
    int font;
};

// The phone's board (ordinary and compact): its columns share the width 1 : 1.
struct PhoneLandscapeSizes {
    int gap;  // inside the columns and their rows
    int column_gap;
    CardSizes card;
    RosterSizes roster;
    MetricSizes metrics;
    MetaSizes meta;
    ControlSizes controls;
};

// The tablet's board: the action column takes the larger share of the width.
struct TabletLandscapeSizes {
    int gap;  // inside the columns and their rows
    int column_gap;
    int info_share;  // the columns' shares of the width
    int action_share;
    CardSizes card;
    RosterSizes roster;
    MetricSizes metrics;
    MetaSizes meta;
    ControlSizes controls;
};

// clang-format off
constexpr PhoneLandscapeSizes PHONE_ORDINARY{
    .gap = 4, .column_gap = 6,
    .card = {.min_h = 64, .caption_font = 8, .name_font = 20, .balance_font = 14, .balance_min_w = 58},
    .roster = {.heading_font = 8, .gap = 3, .row_h = 28, .row_content_h = 0, .row_gap = 5, .badge_w = 38, .badge_h = 21,
               .font = 12, .balance_min_w = 50},
    .metrics = {.h = 38, .caption_font = 7, .value_font = 11, .target_font = 10},
    .meta = {.h = 24, .font = 9},
    .controls = {.action_h = 47, .action_font = 12, .single_color_font = 11, .next_h = 44, .next_font = 14,
                 .secondary_h = 34, .secondary_font = 10, .service_h = 30, .service_font = 9}};
constexpr PhoneLandscapeSizes PHONE_COMPACT{
    .gap = 4, .column_gap = 6,
    .card = {.min_h = 58, .caption_font = 8, .name_font = 17, .balance_font = 14, .balance_min_w = 58},
    .roster = {.heading_font = 8, .gap = 3, .row_h = 23, .row_content_h = 0, .row_gap = 5, .badge_w = 38, .badge_h = 21,
               .font = 11, .balance_min_w = 50},
    .metrics = {.h = 34, .caption_font = 7, .value_font = 11, .target_font = 10},
    .meta = {.h = 22, .font = 8},
    .controls = {.action_h = 42, .action_font = 10, .single_color_font = 9, .next_h = 40, .next_font = 11,
                 .secondary_h = 30, .secondary_font = 9, .service_h = 26, .service_font = 8}};
constexpr TabletLandscapeSizes TABLET{
    .gap = 5, .column_gap = 7, .info_share = 92, .action_share = 128,
    .card = {.min_h = 58, .caption_font = 7, .name_font = 17, .balance_font = 14, .balance_min_w = 76},
    .roster = {.heading_font = 11, .gap = 4, .row_h = 30, .row_content_h = 26, .row_gap = 6, .badge_w = 38, .badge_h = 22,
               .font = 12, .balance_min_w = 64},
    .metrics = {.h = 30, .caption_font = 7, .value_font = 13, .target_font = 11},
    .meta = {.h = 18, .font = 8},
    .controls = {.action_h = 50, .action_font = 12, .single_color_font = 10, .next_h = 46, .next_font = 13,
                 .secondary_h = 34, .secondary_font = 10, .service_h = 30, .service_font = 10}};
// clang-format on

// The tablet's roster rows are 2 lower with a full table.
TabletLandscapeSizes tablet_sizes(std::size_t players) {
    TabletLandscapeSizes s = TABLET;
    if (players >= 5) {
        s.roster.row_h = 28;
        s.roster.row_content_h = 24;
    }
    return s;
}

// On the tablet the scoring buttons keep their whole text: a small icon, a small gap, and
// a minimum width that holds icon, gap and text inside the button's margins.
constexpr int TABLET_ICON_MAX_W = 20;
constexpr int TABLET_ICON_GAP = 5;

const QColor LOGO_OPACITY{255, 255, 255, 235};  // 0.92

// The smallest font a name on the phone board steps down to before it is cut off.
constexpr int MIN_FIT_FONT = 8;

QWidget* bare_box(QBoxLayout* layout, const QString& name) {
    auto* box = new QWidget;
    box->setObjectName(name);
    box->setLayout(layout);
    layout->setContentsMargins(0, 0, 0, 0);
    return box;
}

QVBoxLayout* vstack(int gap) {
    auto* layout = new QVBoxLayout;
    layout->setSpacing(gap);
    return layout;
}

QHBoxLayout* hrow(int gap) {
    auto* layout = new QHBoxLayout;
    layout->setSpacing(gap);
    return layout;
}

// A row or button that keeps its own height in the column.
QWidget* keep_height(QWidget* w) {
    w->setSizePolicy(w->sizePolicy().horizontalPolicy(), QSizePolicy::Fixed);
    return w;
}

ui::KitButton* sized(ui::KitButton* button, int font) {
    button->set_font_px(font);
    return button;
}

// Icon, gap and the whole text inside the margins: the narrowest the button may become.
void keep_whole_text(ui::KitButton* button) {
    button->set_icon_max_width(TABLET_ICON_MAX_W);
    button->set_icon_gap(TABLET_ICON_GAP);
    button->set_clip_text(false);
    const ui::BoxStyle& style = button->state_style(ui::KitButton::Normal);
    double need = std::max(0.0, style.margin_or_zero(ui::BoxStyle::Left)) +
                  std::max(0.0, style.margin_or_zero(ui::BoxStyle::Right));
    const QPixmap& icon = button->icon_pixmap();
    if (!icon.isNull()) {
        const double w = icon.width() / icon.devicePixelRatio();
        need += std::min<double>(w, TABLET_ICON_MAX_W) + TABLET_ICON_GAP;
    }
    double text_w = 0;
    const QFontMetricsF metrics(button->font());
    for (const QString& line : button->text().split(QLatin1Char('\n'))) {
        text_w = std::max(text_w, metrics.horizontalAdvance(line));
    }
    button->setMinimumWidth(static_cast<int>(std::ceil(need + text_w)));
}

QString name_of(const json& player) { return QString::fromStdString(read_shown_name(player, "name")); }

// On the phone a name is never cut off at once, and never widens its column: `label` fits
// the space that `box`, kept `box_h` high, leaves it. It may grow by what the box has to
// spare over its content with the label on one line; past that its font steps down.
void fit_in_box(ui::KitLabel* label, QWidget* box, int box_h) {
    const int content_h = box->layout() != nullptr ? box->layout()->minimumSize().height() : box->minimumSizeHint().height();
    label->set_fit_space(label->sizeHint().height() + std::max(0, box_h - content_h), MIN_FIT_FONT);
}

// ---- The info column ----

QWidget* current_player_card(GameScreen& c, QWidget* parent, ui::Accent accent, const json& current,
                             const CardSizes& s, bool phone) {
    ui::Card* card = c._premium_card(parent, accent, s.min_h);
    card->setObjectName(QStringLiteral("CurrentPlayerCard"));

    QHBoxLayout* line = hrow(8);
    QWidget* row = bare_box(line, QStringLiteral("CurrentPlayerRow"));
    ui::PanelVBox* who = ui::line_stack(-2);
    who->setObjectName(QStringLiteral("CurrentPlayerWho"));
    ui::KitLabel* caption = c._label(who, QStringLiteral("ТЕКУЩИЙ ИГРОК"), s.caption_font, ui::MUTED, true);
    caption->setObjectName(QStringLiteral("CurrentPlayerCaption"));
    who->add(caption);
    ui::KitLabel* name = c._label(who, name_of(current), s.name_font, ui::TEXT, true);
    name->setObjectName(QStringLiteral("CurrentPlayerName"));
    c.built().card_name = name;
    if (!phone) {
        ui::cut_at_end(name);
        who->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    }
    who->add(name);
    line->addWidget(who, 1);

    const Money balance = read_int(current, "balance", 0);
    ui::KitLabel* money = c._label(row, GameScreen::_money(balance), s.balance_font,
                                   GameScreen::_card_balance_color(balance));
    money->setObjectName(QStringLiteral("CurrentPlayerBalance"));
    c.built().card_balance = money;
    money->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    money->setMinimumWidth(s.balance_min_w);
    money->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Preferred);
    line->addWidget(money, 0, Qt::AlignVCenter);

    ui::set_shrink(row, Qt::Vertical, ui::Place::Center);
    card->add(row);
    if (phone) fit_in_box(name, card, s.min_h);
    return keep_height(card);
}

QWidget* roster_card(GameScreen& c, QWidget* parent, GameMode mode, Money current_index, const json& players_list,
                     const RosterSizes& s, bool phone) {
    const bool zirk = mode == GameMode::Zirk;
    const ui::Accent accent = phone ? ui::Accent::Muted : (zirk ? ui::Accent::Gold : ui::Accent::Green);
    ui::Card* card = c._premium_card(parent, accent);
    card->setObjectName(QStringLiteral("Roster"));
    card->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);

    QVBoxLayout* rows = vstack(s.gap);
    QWidget* stack = bare_box(rows, QStringLiteral("RosterRows"));
    ui::KitLabel* heading = c._label(stack, QStringLiteral("УЧАСТНИКИ"), s.heading_font, zirk ? ui::GOLD : ui::GREEN, true);
    heading->setObjectName(QStringLiteral("RosterHeading"));
    rows->addWidget(keep_height(heading));

    GameScreen::GameRosterSizes row_sizes;
    row_sizes.panel_min_h = s.row_h;
    row_sizes.content_min_h = s.row_content_h;
    row_sizes.gap = s.row_gap;
    row_sizes.badge_w = s.badge_w;
    row_sizes.badge_h = s.badge_h;
    row_sizes.font = s.font;
    row_sizes.balance_min_w = s.balance_min_w;
    row_sizes.dense = phone;
    for (std::size_t k = 0; k < players_list.size(); ++k) {
        ui::PanelVBox* row = c._game_roster_row(stack, static_cast<int>(k), players_list[k],
                                                static_cast<Money>(k) == current_index, row_sizes);
        if (phone) {
            // Every row takes an equal part of the card's height, and its content all of
            // the row's.
            row->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
            for (QWidget* content : row->_visible_children()) {
                content->setSizePolicy(content->sizePolicy().horizontalPolicy(), QSizePolicy::Expanding);
            }
            rows->addWidget(row, 1);
        } else {
            rows->addWidget(keep_height(row));
        }
    }
    if (!phone) rows->addStretch(1);
    card->add(stack);
    return card;
}

// ---- The action column ----

QWidget* action_head(GameScreen& c, bool zirk) {
    QHBoxLayout* line = hrow(6);
    QWidget* head = bare_box(line, QStringLiteral("GameActionHead"));
    line->addStretch(1);
    auto* logo = c._picture(head, QStringLiteral("assets/zirk_logo.png"));
    logo->setObjectName(QStringLiteral("GameActionLogo"));
    logo->setFixedSize(15, 15);
    logo->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    logo->set_modulate(LOGO_OPACITY);
    line->addWidget(logo, 0, Qt::AlignVCenter);
    ui::PanelVBox* titles = ui::line_stack(-3);
    titles->setObjectName(QStringLiteral("GameActionTitles"));
    ui::KitLabel* title =
        c._label(titles, zirk ? QStringLiteral("ЗИРК") : QStringLiteral("КОЛХОЗ"), 9, zirk ? ui::GOLD : ui::GREEN, true);
    title->setObjectName(QStringLiteral("GameActionTitle"));
    titles->add(title);
    ui::KitLabel* subtitle = c._label(titles, zirk ? QStringLiteral("КЛАССИЧЕСКАЯ ИГРА") : QStringLiteral("ДИНАМИЧНАЯ ИГРА"),
                                      7, ui::MUTED, true);
    subtitle->setObjectName(QStringLiteral("GameActionSubtitle"));
    titles->add(subtitle);
    titles->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    line->addWidget(titles, 0, Qt::AlignVCenter);
    line->addStretch(1);
    return keep_height(head);
}

QWidget* meta_line(GameScreen& c, QWidget* parent, const MetaSizes& s, bool phone) {
    ui::PanelVBox* meta = c._panel(parent, ui::Accent::Muted, true);
    meta->setObjectName(QStringLiteral("GameMeta"));
    meta->setMinimumHeight(s.h);
    ui::KitLabel* text = c._label(meta, c._game_meta_text(), s.font, ui::MUTED, true);
    text->setObjectName(QStringLiteral("GameMetaText"));
    c.built().meta = text;
    // On the phone it fits the panel (the next player's name is not cut off at once); on the
    // tablet it stays on one line, cut off at its end.
    if (!phone) ui::cut_at_end(text);
    meta->add(text);
    if (phone) fit_in_box(text, meta, s.h);
    return keep_height(meta);
}

QWidget* action_row(GameScreen& c, QWidget* parent, bool zirk, const ControlSizes& s, int gap, bool phone) {
    ui::KitButton* first = nullptr;
    if (zirk) {
        first = sized(c._game_control(parent, GameControl::Zirk, s.action_h, false), s.action_font);
    } else if (phone) {
        first = c._kolhoz_color_control(parent, s.action_h, s.single_color_font, true, false);
    } else {
        first = c._kolhoz_color_control(parent, s.action_h, s.single_color_font, false, true);
    }
    ui::KitButton* plus = sized(c._game_control(parent, GameControl::Plus, s.action_h, false), s.action_font);
    ui::KitButton* penalty = sized(c._game_control(parent, GameControl::Penalty, s.action_h, false), s.action_font);
    if (!phone) {
        if (zirk) keep_whole_text(first);
        keep_whole_text(plus);
        keep_whole_text(penalty);
    }
    QWidget* row = controls_row(QStringLiteral("GameActionRow"), s.action_h, gap, false, {first, plus, penalty});
    // On the phone the row and its controls take all the spare height of the column.
    if (!phone) keep_height(row);
    return row;
}

// The board of either layout; the phone's is told by its table's type.
template <class Sizes>
void build_board(GameScreen& c, QVBoxLayout* column, GameMode mode, Money current_index,
                 const json& players_list, const json& current, const json& target, const Sizes& s) {
    constexpr bool phone = std::is_same_v<Sizes, PhoneLandscapeSizes>;
    const bool zirk = mode == GameMode::Zirk;
    const ui::Accent accent = zirk ? ui::Accent::Gold : ui::Accent::Green;
    const ControlSizes& ctl = s.controls;

    ui::Card* board = c._premium_card(column->parentWidget(), accent);
    board->setObjectName(QStringLiteral("GameBoard"));
    board->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    QHBoxLayout* split = hrow(s.column_gap);
    QWidget* columns = bare_box(split, QStringLiteral("GameBoardColumns"));

    // The info column.
    QVBoxLayout* info_stack = vstack(s.gap);
    QWidget* info = bare_box(info_stack, QStringLiteral("GameInfoColumn"));
    info_stack->addWidget(current_player_card(c, info, accent, current, s.card, phone));
    info_stack->addWidget(roster_card(c, info, mode, current_index, players_list, s.roster, phone), 1);

    // The action column.
    ui::Card* action = c._premium_card(columns, accent);
    action->setObjectName(QStringLiteral("GameActionColumn"));
    QVBoxLayout* controls = vstack(s.gap);
    QWidget* controls_box = bare_box(controls, QStringLiteral("GameActionStack"));
    if (phone) controls->addWidget(action_head(c, zirk));

    GameScreen::GameMetricSizes metric_sizes;
    metric_sizes.row_min_h = s.metrics.h;
    metric_sizes.gap = s.gap;
    metric_sizes.caption_font = s.metrics.caption_font;
    metric_sizes.money_font = s.metrics.value_font;
    metric_sizes.pair_font = s.metrics.value_font;
    metric_sizes.target_font = s.metrics.target_font;
    metric_sizes.clip_target = !phone;
    QWidget* metrics = c._game_metrics_row(mode, target, metric_sizes);
    // The values the row was made with, kept by the builder.
    const GameWidgets& made = c.built();
    if (!phone) {
        for (ui::KitLabel* value : {made.metric_left.data(), made.metric_right.data()}) {
            if (value != nullptr && value->clip_text()) ui::cut_at_end(value);
        }
    } else if (mode == GameMode::Kolhoz && made.metric_right != nullptr) {
        // The KOLHOZ target's name fits its panel of the fixed metrics row.
        fit_in_box(made.metric_right, made.metric_right->parentWidget(), s.metrics.h);
    }
    controls->addWidget(keep_height(metrics));
    controls->addWidget(meta_line(c, controls_box, s.meta, phone));
    controls->addWidget(action_row(c, controls_box, zirk, ctl, s.gap, phone), phone ? 1 : 0);

    controls->addWidget(keep_height(sized(c._game_control(controls_box, GameControl::Next, ctl.next_h, false), ctl.next_font)));
    ui::KitButton* reverse = sized(c._game_control(controls_box, GameControl::Reverse, ctl.secondary_h, true), ctl.secondary_font);
    ui::KitButton* undo = sized(c._game_control(controls_box, GameControl::Undo, ctl.secondary_h, true), ctl.secondary_font);
    controls->addWidget(keep_height(controls_row(QStringLiteral("GameSecondaryRow"), ctl.secondary_h, s.gap, false, {reverse, undo})));
    ui::KitButton* log = sized(c._game_control(controls_box, GameControl::Log, ctl.service_h, true), ctl.service_font);
    if (phone) log->setToolTip(QString());
    ui::KitButton* finish = sized(c._game_control(controls_box, GameControl::Finish, ctl.service_h, true), ctl.service_font);
    controls->addWidget(keep_height(controls_row(QStringLiteral("GameServiceRow"), ctl.service_h, s.gap, false, {log, finish})));
    // The tablet keeps its controls at their own heights; what is left stays empty below.
    if (!phone) controls->addStretch(1);
    action->add(controls_box);

    // On the tablet the columns share the width by their shares, but never below what their
    // content needs; on the phone they keep their 1 : 1 share whatever the names.
    for (QWidget* part : {static_cast<QWidget*>(info), static_cast<QWidget*>(action)}) {
        part->setSizePolicy(phone ? QSizePolicy::Ignored : QSizePolicy::Expanding, QSizePolicy::Preferred);
    }
    if constexpr (phone) {
        split->addWidget(info, 1);
        split->addWidget(action, 1);
    } else {
        split->addWidget(info, s.info_share);
        split->addWidget(action, s.action_share);
    }
    board->add(columns);
    column->addWidget(board, 1);
}

}  // namespace

// The phone's board takes the compact sizes from an aspect of 1.9.
void GameScreen::_show_game_phone_landscape(QVBoxLayout* column, GameMode mode, Money current_index,
                                            const json& players_list, const json& current, const json& target) {
    build_board(*this, column, mode, current_index, players_list, current, target,
                _landscape_compact() ? PHONE_COMPACT : PHONE_ORDINARY);
}

void GameScreen::_show_game_tablet_landscape(QVBoxLayout* column, GameMode mode, Money current_index,
                                             const json& players_list, const json& current, const json& target) {
    build_board(*this, column, mode, current_index, players_list, current, target, tablet_sizes(players_list.size()));
}

}  // namespace zirk
