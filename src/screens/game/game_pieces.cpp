// The pieces every layout of the game screen shows: balance colours, the metric panels,
// roster rows, the turn line and the controls.
#include <cstddef>
#include <optional>

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QObject>
#include <QPushButton>
#include <QSizePolicy>
#include <QWidget>

#include "core/actions.h"
#include "core/name_key.h"
#include "screens/game/game_pieces.h"
#include "screens/game/game_screen.h"
#include "ui/panel_vbox.h"
#include "ui/widgets.h"

namespace zirk {

// A build (_game_metrics_row) and an update in place (_update_live_view) both take their texts
// from here, so a refreshed panel reads exactly as a newly built one. A change to the wording or
// format belongs here and not in either caller.
MetricValues metric_values(GameMode mode, const json& state, const json& target) {
    if (mode == GameMode::Zirk) {
        // The left value is formatted as money while the pair on the right stays plain numbers: a
        // ball_cost of 5 and a zirk_cost of 10 give "5 / 10". `target` plays no part in this mode.
        return {StageKit::_money(read_int(state, "bank", 0)),
                QStringLiteral("%1 / %2").arg(read_int(state, "ball_cost", 0)).arg(read_int(state, "zirk_cost", 0))};
    }
    return {StageKit::_money(read_int(state, "ball_cost", 0)), QString::fromStdString(read_shown_name(target, "name"))};
}

// The row is returned without a parent, and the layout the caller adds it to takes it over. The
// items may be made under another parent, as the portrait layout makes them under its page: adding
// them to the line moves them into the row.
QWidget* controls_row(const QString& name, int height, int gap, bool exactly, std::initializer_list<QWidget*> items) {
    auto* row = new QWidget;
    row->setObjectName(name);
    if (exactly) {
        row->setFixedHeight(height);
    } else {
        row->setMinimumHeight(height);
    }
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(gap);
    for (QWidget* item : items) {
        // Ignored drops the width each text asks for, so the equal stretch alone divides the row:
        // 310 px with three items and gaps of 5 leaves 300, or 100 each. Without it a longer
        // caption would take a larger share.
        item->setSizePolicy(QSizePolicy::Ignored, exactly ? QSizePolicy::Fixed : item->sizePolicy().verticalPolicy());
        line->addWidget(item, 1);
    }
    return row;
}

namespace {

const QColor ROSTER_ZERO{0xd0, 0xd5, 0xd1};
const QColor BANK_CAPTION{0xd9, 0x9a, 0x92};

// A label for a metric panel; the caption sits at the bottom of its half and the value
// at the top of its own, so that the pair stands in the middle of the panel.
ui::KitLabel* metric_label(GameScreen& c, QWidget* parent, const QString& text, int font, const QColor& color,
                           bool upper) {
    ui::KitLabel* label = c._label(parent, text, font, color, true);
    label->setAlignment(Qt::AlignHCenter | (upper ? Qt::AlignBottom : Qt::AlignTop));
    // The caption and the value both expand in height, so they share the panel's spare room, and
    // the alignment above has space to draw the two texts together.
    label->setSizePolicy(label->sizePolicy().horizontalPolicy(), QSizePolicy::Expanding);
    return label;
}

// Centres a one-line label's text while it fits and shows its start, cut off at its end,
// once it does not.
class StartWhenCut : public QObject {
public:
    // The label is the filter's parent and deletes it, so whoever creates one need not keep the
    // pointer.
    explicit StartWhenCut(QLabel* label) : QObject(label) { label->installEventFilter(this); }
    bool eventFilter(QObject* watched, QEvent* event) override {
        // Only a resize makes the choice again; a new text alone does not. That is why
        // set_label_text sends the label a resize event of unchanged size after it sets a text.
        if (event->type() == QEvent::Resize) {
            auto* label = static_cast<QLabel*>(watched);
            // For example, a text 140 px wide in a label with 120 px inside its margins starts at
            // the left; at 100 px it is centred.
            const bool cut = label->fontMetrics().horizontalAdvance(label->text()) > label->contentsRect().width();
            // The vertical half is carried over, or the AlignTop given by metric_label would be
            // lost at the first resize.
            const Qt::Alignment vertical = label->alignment() & Qt::AlignVertical_Mask;
            label->setAlignment(vertical | (cut ? Qt::AlignLeft : Qt::AlignHCenter));
        }
        // The event is only observed: returning false lets the label handle its own resize as
        // usual.
        return false;
    }
};


// The two widgets the caller still needs: the panel, to name it and give it its share of the row,
// and the value label, to record it for later updates.
struct MetricPanel {
    ui::PanelVBox* panel;
    ui::KitLabel* value;
};

MetricPanel metric_panel(GameScreen& c, QWidget* parent, ui::Accent accent, const QString& caption,
                         const QColor& caption_color, int caption_font, const QString& value,
                         const QColor& value_color, int value_font, bool clip_value) {
    ui::PanelVBox* panel = c._panel(parent, accent, true);
    panel->add(metric_label(c, panel, caption, caption_font, caption_color, true));
    ui::KitLabel* value_label = metric_label(c, panel, value, value_font, value_color, false);
    value_label->setObjectName(QStringLiteral("GameMetricValue"));
    value_label->set_clip_text(clip_value);
    if (clip_value) {
        value_label->set_wrap_fixed(false);  // one line, cut off at its end
        // Comes after metric_label has set the alignment, since the filter keeps the vertical part
        // it finds there.
        new StartWhenCut(value_label);
    }
    panel->add(value_label);
    return {panel, value_label};
}

}  // namespace

// ---- What every layout shows ----

QColor GameScreen::_card_balance_color(Money balance) {
    if (balance > 0) return ui::GREEN;
    if (balance < 0) return ui::RED;
    return ui::GOLD;
}

// Differs from _card_balance_color only at zero, which is a pale grey here and gold on the card.
// Updates in place use the same two functions, so a colour follows its balance across zero.
QColor GameScreen::_roster_balance_color(Money balance) {
    if (balance > 0) return ui::GREEN;
    if (balance < 0) return ui::RED;
    return ROSTER_ZERO;
}

Money GameScreen::_game_next_index() const {
    return next_index(game_state(), read_int(game_state(), "current_index", 0));
}

// The title alone: callers put "ХОД: " before it themselves, and the portrait build and the update
// in place must use the same prefix.
QString GameScreen::_game_direction_text() const {
    return QString::fromStdString(direction_title(game_state()));
}

QString GameScreen::_game_meta_text() const {
    const json& list = read_array(game_state(), "players");
    // A negative index becomes a huge unsigned number, so the single comparison with the list's
    // size below turns away both ends of the range, and the name is then left empty.
    const auto next = static_cast<std::size_t>(_game_next_index());
    const QString name =
        next < list.size() ? QString::fromStdString(name_in_line(read_shown_name(list[next], "name"))) : QString();
    // Both values go in with one arg call, so a player's name that itself contains "%2" is shown
    // as typed and not filled with the direction.
    return QStringLiteral("СЛЕДУЮЩИЙ: %1  •  ХОД: %2").arg(name, _game_direction_text());
}

// Besides building the row, this records both value labels in built_. _remember_live_view keeps no
// view when either is missing, and every change would then build the whole screen anew. show()
// resets built_ before the layout runs, so the row must be made after that.
QWidget* GameScreen::_game_metrics_row(GameMode mode, const json& target, const GameMetricSizes& sizes) {
    auto* row = new QWidget;
    row->setObjectName(QStringLiteral("GameMetrics"));
    row->setMinimumHeight(sizes.row_min_h);
    // Its own height only: the panels centre their texts in it without asking the column
    // for more.
    row->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(sizes.gap);
    MetricPanel left{};
    MetricPanel right{};
    const MetricValues values = metric_values(mode, game_state(), target);
    if (mode == GameMode::Zirk) {
        left = metric_panel(*this, row, ui::Accent::Red, QStringLiteral("БАНК ШТРАФОВ"), BANK_CAPTION,
                            sizes.caption_font, values.left, ui::RED, sizes.money_font, false);
        right = metric_panel(*this, row, ui::Accent::Green, QStringLiteral("ШАР / ЗИРК"), ui::MUTED,
                             sizes.caption_font, values.right, ui::TEXT, sizes.pair_font, false);
    } else {
        left = metric_panel(*this, row, ui::Accent::Green, QStringLiteral("БЕЛЫЙ"), ui::MUTED, sizes.caption_font,
                            values.left, ui::GREEN, sizes.money_font, false);
        // The only one of the four panels that can be told to clip: its value is a player's name
        // of any length, while the others hold numbers.
        right = metric_panel(*this, row, ui::Accent::Gold, QStringLiteral("СПИСЫВАЕТСЯ С"), ui::MUTED,
                             sizes.caption_font, values.right, ui::GOLD, sizes.target_font, sizes.clip_target);
    }
    left.panel->setObjectName(QStringLiteral("GameMetricLeft"));
    right.panel->setObjectName(QStringLiteral("GameMetricRight"));
    built_.metric_left = left.value;
    built_.metric_right = right.value;
    // Equal shares of the row whatever the texts need.
    for (ui::PanelVBox* panel : {left.panel, right.panel}) {
        // With equal stretch, a row 305 px wide and a gap of 5 gives each panel 150 px, however
        // long the name on the right is.
        panel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        line->addWidget(panel, 1);
    }
    return row;
}

// `index` is the player's place in the record's list, and it also picks the slot in built_.rows.
// What depends on `is_current` here (the border, the badge and the name's colour) is restyled by
// _update_live_view when the turn moves, so anything added to that set must be added there too.
ui::PanelVBox* GameScreen::_game_roster_row(QWidget* parent, int index, const json& player, bool is_current,
                                            const GameRosterSizes& sizes) {
    ui::PanelVBox* panel = _panel(parent, is_current ? ui::Accent::Green : ui::Accent::Muted, sizes.dense);
    panel->setObjectName(QStringLiteral("RosterRow"));
    panel->setMinimumHeight(sizes.panel_min_h);

    auto* content = new QWidget;
    content->setMinimumHeight(sizes.content_min_h);
    auto* line = new QHBoxLayout(content);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(sizes.gap);

    ui::KitLabel* badge = _number_badge(content, index, is_current);
    badge->setObjectName(QStringLiteral("RosterBadge"));
    badge->setFixedSize(sizes.badge_w, sizes.badge_h);
    line->addWidget(badge, 0, Qt::AlignVCenter);

    ui::KitLabel* name = _label(content, QString::fromStdString(read_shown_name(player, "name")), sizes.font, is_current ? ui::GREEN : ui::TEXT);
    name->setObjectName(QStringLiteral("RosterName"));
    name->set_clip_text(true);
    // Kept to one line, so a long name is cut off and cannot make its row taller than the others.
    name->set_wrap_fixed(false);
    name->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    line->addWidget(name, 1);

    const Money balance = read_int(player, "balance", 0);
    ui::KitLabel* money = _label(content, _money(balance), sizes.font, _roster_balance_color(balance));
    money->setObjectName(QStringLiteral("RosterBalance"));
    // Balances narrower than this still take the same width, so the names beside them end at the
    // same place from row to row. Spare width goes to the name, which alone has a stretch.
    money->setMinimumWidth(sizes.balance_min_w);
    money->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    money->setSizePolicy(QSizePolicy::Minimum, money->sizePolicy().verticalPolicy());
    line->addWidget(money, 0);

    panel->add(content);
    // show() has sized built_.rows to the number of players. A row with an index outside it is
    // still built and returned, just not recorded for updates.
    if (index >= 0 && static_cast<std::size_t>(index) < built_.rows.size()) {
        built_.rows[static_cast<std::size_t>(index)] = {panel, badge, name, money};
    }
    return panel;
}

namespace {

// The inventory of the game controls, by GameControl. A scoring control runs its action.
struct ControlEntry {
    const char* name;  // the object name is "Game_" and this
    const char* text;
    ui::ButtonKind kind;
    const char* icon;  // "" for none
    // Without a value, _game_control chooses what the click does by the control itself.
    std::optional<ScoringAction> action;
};

// Indexed by the value of GameControl, so the entries must stand in the same order as the
// enumerators; a new one goes at the same place in both.
constexpr ControlEntry CONTROLS[] = {
    /* Zirk */ {
        .name = "zirk", .text = "ZIRK", .kind = ui::ButtonKind::Zirk, .icon = "assets/ui/ball_black.png", .action = ScoringAction::Zirk},
    /* Plus */ {.name = "plus", .text = "ПЛЮС", .kind = ui::ButtonKind::Primary, .icon = "assets/ui/icon_plus.png", .action = ScoringAction::Plus},
    /* Penalty */ {.name = "penalty", .text = "ШТРАФ", .kind = ui::ButtonKind::Danger, .icon = "assets/ui/icon_penalty.png", .action = ScoringAction::Penalty},
    /* Next */ {.name = "next", .text = "ДАЛЬШЕ", .kind = ui::ButtonKind::Next, .icon = "assets/ui/icon_next.png", .action = ScoringAction::Next},
    /* Reverse */ {.name = "reverse", .text = "РЕВЕРС", .kind = ui::ButtonKind::Secondary, .icon = "assets/ui/icon_reverse.png", .action = ScoringAction::Reverse},
    /* Undo */ {.name = "undo", .text = "ОТМЕНА", .kind = ui::ButtonKind::Secondary, .icon = "assets/ui/icon_undo.png", .action = std::nullopt},
    /* Log */ {.name = "log", .text = "ДЕЙСТВИЯ", .kind = ui::ButtonKind::Secondary, .icon = "", .action = std::nullopt},
    /* Finish */ {.name = "finish", .text = "ЗАВЕРШИТЬ ИГРУ", .kind = ui::ButtonKind::Secondary, .icon = "", .action = std::nullopt},
};

}  // namespace

// Builds any control from its table entry and wires its click. The layout decides the height and
// the click sound here, and sets the font on the button it gets back.
ui::KitButton* GameScreen::_game_control(QWidget* parent, GameControl control, int height, bool play_click) {
    const ControlEntry& entry = CONTROLS[static_cast<std::size_t>(control)];
    ui::ButtonKind kind = entry.kind;
    // Plus is the one control whose look depends on the mode. The mode is read from the record,
    // which show() has already given a known value before any layout runs.
    if (control == GameControl::Plus && !is_zirk(game_state())) kind = ui::ButtonKind::Kolhoz;
    ui::KitButton* button = _button(parent, QString::fromUtf8(entry.text), kind, height, play_click);
    button->setObjectName(QStringLiteral("Game_") + QLatin1String(entry.name));
    if (entry.icon[0] != '\0') _set_btn_icon(button, QString::fromUtf8(entry.icon));

    if (entry.action) {
        const ScoringAction action = *entry.action;
        // The stage is the connection's context, so the handler is dropped with the stage or the
        // button, whichever goes first. No colour is passed, so _game_action uses its default
        // colour index.
        QObject::connect(button, &QPushButton::clicked, stage(), [this, action] { _game_action(action); });
    } else if (control == GameControl::Undo) {
        QObject::connect(button, &QPushButton::clicked, stage(), [this] { _undo_action(); });
    } else if (control == GameControl::Log) {
        button->setToolTip(
            QStringLiteral("Последние действия: %1").arg(read_array(game_state(), "history").size()));
        // The count in the tooltip is the one at build time; _update_live_view goes through this
        // list to renew it after each change.
        built_.logs.emplace_back(button);
        QObject::connect(button, &QPushButton::clicked, stage(), [this] { _show_history_dialog(); });
    } else {
        // Every control without an action that is neither Undo nor Log ends up here, so a new one
        // of that sort needs a branch of its own above. The request may ask for confirmation
        // first, depending on the settings.
        QObject::connect(button, &QPushButton::clicked, stage(), [this] { _request_finish_game(); });
    }
    return button;
}

}  // namespace zirk
