// The setup screen: player names, the draw of the turn order, the ball price and, for
// KOLHOZ, the coloured balls with their prices. The rules live in the engine's GameSetup;
// this file shows the lists, passes every edit to them and redraws what changed.
#include <QFont>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "core/setup.h"
#include "screens/box_holders.h"
#include "screens/main_controller.h"
#include "screens/stage_widgets.h"
#include "ui/panel_vbox.h"
#include "ui/widgets.h"

namespace zirk {

namespace {

// The logo fitted into a square, proportions kept, centred.
QWidget* logo_square(int side) {
    auto* logo = new ImageBox(QStringLiteral("assets/zirk_logo.png"), ImageBox::Fit::KeepAspectCentered);
    logo->setObjectName(QStringLiteral("SetupLogo"));
    logo->setFixedSize(side, side);
    logo->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);  // keeps its square in a row
    return logo;
}

void set_px(QWidget* w, int px) { ui::set_font_px(w, px); }

// A number field of the setup screen: numeric keyboard, kit look, keyboard-safe.
ui::KitLineEdit* number_field(MainController& c, const QString& text) {
    auto* field = new ui::KitLineEdit;
    c._style_input(field);
    field->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    field->setText(text);
    c._prepare_numeric_input(field);
    return field;
}

}  // namespace

void MainController::_show_setup(const QString& mode) {
    current_view = QStringLiteral("setup");
    _set_dedora_orientation(false);
    setup() = GameSetup::fresh(mode.toStdString());
    player_rows = nullptr;
    draw_box = nullptr;
    color_ball_rows = nullptr;
    ball_cost_edit = nullptr;
    _clear();

    const bool kolhoz = current_mode == "kolhoz";
    QVBoxLayout* column = _root(true);
    _header(kolhoz ? QStringLiteral("КОЛХОЗ") : QStringLiteral("ЗИРК"), [this] { _show_home(); });

    // Title card: the logo beside the game's name and its one-line description.
    QWidget* card = _premium_card(kolhoz ? QStringLiteral("green") : QStringLiteral("gold"));
    card->setObjectName(QStringLiteral("SetupTitleCard"));
    QWidget* title_row = make_box(Qt::Horizontal, _rg(10));
    box_of(title_row)->addWidget(logo_square(_phone_layout() ? 46 : 58), 0, Qt::AlignVCenter);
    QWidget* title_lines = make_box(Qt::Vertical, 0);
    box_of(title_lines)->addWidget(_label(kolhoz ? QStringLiteral("ИГРА В КОЛХОЗ") : QStringLiteral("ИГРА В ЗИРКА"),
                                          _rf(21), kolhoz ? QColor(0xe7, 0xd3, 0x88) : ui::GOLD));
    box_of(title_lines)->addWidget(_label(kolhoz ? QStringLiteral("Белые и выбранные цветные шары")
                                                 : QStringLiteral("Классическая игра ZIRK"),
                                          _rf(11), ui::MUTED));
    box_of(title_row)->addWidget(title_lines, 1, Qt::AlignVCenter);
    if (auto* box = qobject_cast<ui::MarginBox*>(card)) box->add(title_row);
    column->addWidget(card);

    // Players.
    ui::PanelVBox* players_panel = _panel(kolhoz ? QStringLiteral("green") : QStringLiteral("gold"));
    players_panel->setObjectName(QStringLiteral("SetupPlayersPanel"));
    players_panel->add(_label(QStringLiteral("ИГРОКИ"), _rf(12), ui::MUTED));
    player_rows = make_box(Qt::Vertical, _rg(7));
    player_rows->setObjectName(QStringLiteral("SetupPlayerRows"));
    players_panel->add(player_rows);
    column->addWidget(players_panel);
    _rebuild_players();

    QPushButton* add_player = _button(QStringLiteral("＋  ДОБАВИТЬ ИГРОКА"), QStringLiteral("secondary"), 42);
    set_px(add_player, _rf(14));
    add_player->setToolTip(QStringLiteral("Максимум 5 игроков"));
    connect(add_player, &QPushButton::clicked, this, [this] { _add_player(); });
    column->addWidget(add_player);

    QPushButton* draw = _button(QStringLiteral("СЛУЧАЙНАЯ ЖЕРЕБЬЁВКА"), QStringLiteral("gold"), 46);
    set_px(draw, _rf(15));
    _set_btn_icon(draw, QStringLiteral("assets/ui/icon_reverse.png"));
    connect(draw, &QPushButton::clicked, this, [this] { _random_draw(); });
    column->addWidget(draw);

    draw_box = make_box(Qt::Vertical, _rg(4));
    draw_box->setObjectName(QStringLiteral("SetupDrawBox"));
    column->addWidget(draw_box);
    _render_draw();

    // Ball price.
    ui::PanelVBox* price_panel = _panel(kolhoz ? QStringLiteral("gold") : QStringLiteral("green"));
    price_panel->setObjectName(QStringLiteral("SetupPricePanel"));
    price_panel->add(_label(kolhoz ? QStringLiteral("СТОИМОСТЬ БЕЛОГО ШАРА") : QStringLiteral("СТОИМОСТЬ ШАРА"), _rf(11),
                            ui::MUTED));
    ui::KitLineEdit* price = number_field(*this, QStringLiteral("100"));
    price->setObjectName(QStringLiteral("SetupBallCost"));
    price->setAccessibleName(QStringLiteral("Стоимость шара"));
    price->setFixedHeight(_rh(44));
    ball_cost_edit = price;
    price_panel->add(price);
    if (kolhoz) {
        QLabel* hint = _label(QStringLiteral("Белый: + текущему, − предыдущему"), _rf(11), ui::MUTED);
        hint->setWordWrap(true);
        price_panel->add(hint);
    } else {
        price_panel->add(_label(QStringLiteral("ZIRK = двойная стоимость шара"), _rf(13), ui::GOLD));
    }
    column->addWidget(price_panel);

    if (kolhoz) {
        ui::PanelVBox* colors_panel = _panel(QStringLiteral("gold"));
        colors_panel->setObjectName(QStringLiteral("SetupColorsPanel"));
        colors_panel->add(_label(QStringLiteral("ЦВЕТНЫЕ ШАРЫ"), _rf(12), ui::MUTED));
        QLabel* hint = _label(QStringLiteral("До 4 цветов. Для каждого цвета задаётся стоимость."), _rf(11), ui::TEXT);
        hint->setWordWrap(true);
        colors_panel->add(hint);
        color_ball_rows = make_box(Qt::Vertical, _rg(6));
        color_ball_rows->setObjectName(QStringLiteral("SetupColorRows"));
        colors_panel->add(color_ball_rows);
        column->addWidget(colors_panel);
        _rebuild_color_balls();

        QPushButton* add_color =
            _button(QStringLiteral("＋  ДОБАВИТЬ ЦВЕТНОЙ ШАР"), QStringLiteral("secondary"), 40);
        set_px(add_color, _rf(14));
        connect(add_color, &QPushButton::clicked, this, [this] { _add_color_ball(); });
        column->addWidget(add_color);
    }

    QPushButton* start = _button(QStringLiteral("НАЧАТЬ ИГРУ"), kolhoz ? QStringLiteral("kolhoz") : QStringLiteral("zirk"), 56);
    set_px(start, _rf(19));
    connect(start, &QPushButton::clicked, this, [this] { _start_game(); });
    column->addWidget(start);
}

// ---- Player rows ----

void MainController::_rebuild_players() {
    QBoxLayout* rows = box_of(player_rows);
    if (rows == nullptr) return;
    _clear_box(player_rows);
    const bool removable = players.size() > MIN_PLAYERS;
    for (std::size_t i = 0; i < players.size(); ++i) {
        QWidget* row = make_box(Qt::Horizontal, _rg(7));
        row->setObjectName(QStringLiteral("SetupPlayerRow"));
        row->setMinimumHeight(_rh(46));
        QBoxLayout* line = box_of(row);

        QLabel* badge = _number_badge(static_cast<int>(i));
        if (_compact_phone()) badge->setFixedSize(42, 30);
        line->addWidget(badge, 0, Qt::AlignCenter);

        auto* name = new ui::KitLineEdit;
        _style_input(name);
        name->setObjectName(QStringLiteral("SetupPlayerName"));
        name->setAccessibleName(QStringLiteral("Имя игрока %1").arg(i + 1));
        name->setPlaceholderText(QStringLiteral("Имя игрока"));
        name->setText(QString::fromStdString(players[i]));
        name->setFixedHeight(_rh(44));
        connect(name, &QLineEdit::textChanged, this, [this, i](const QString& text) {
            setup().set_player_name(i, text.toStdString());
            _render_draw();
        });
        line->addWidget(name, 1, Qt::AlignVCenter);

        if (removable) {
            QPushButton* remove = _button(QStringLiteral("×"), QStringLiteral("danger"), 36);
            remove->setObjectName(QStringLiteral("SetupRemovePlayer"));
            remove->setAccessibleName(QStringLiteral("Удалить игрока %1").arg(i + 1));
            remove->setFixedWidth(_rh(36));
            connect(remove, &QPushButton::clicked, this, [this, i] { _remove_player(i); });
            line->addWidget(remove, 0, Qt::AlignVCenter);
        }
        rows->addWidget(row);
    }
}

void MainController::_add_player() {
    if (setup().add_player()) _rebuild_players();
}

void MainController::_remove_player(std::size_t index) {
    if (!setup().remove_player(index)) return;
    _rebuild_players();
    _render_draw();
}

// ---- The draw ----

void MainController::_random_draw() {
    const std::string message = setup().random_draw(_shuffle());
    if (!message.empty()) {
        _toast(QString::fromStdString(message));
        return;
    }
    _render_draw();
}

void MainController::_render_draw() {
    QBoxLayout* area = box_of(draw_box);
    if (area == nullptr) return;
    _clear_box(draw_box);
    if (draw_order.empty()) return;
    ui::PanelVBox* panel = _panel(QStringLiteral("muted"));
    panel->setObjectName(QStringLiteral("SetupDrawPanel"));
    panel->add(_label(QStringLiteral("ПОРЯДОК ХОДА"), _rf(11), ui::MUTED));
    for (std::size_t i = 0; i < draw_order.size(); ++i) {
        QWidget* row = make_box(Qt::Horizontal, _rg(7));
        row->setObjectName(QStringLiteral("SetupDrawLine"));
        QLabel* badge = _number_badge(static_cast<int>(i), i == 0);
        if (_compact_phone()) badge->setFixedSize(40, 28);
        box_of(row)->addWidget(badge, 0, Qt::AlignCenter);
        box_of(row)->addWidget(_label(QString::fromStdString(draw_order[i]), _rf(14), ui::TEXT), 1, Qt::AlignVCenter);
        panel->add(row);
    }
    area->addWidget(panel);
}

// ---- Coloured balls ----

void MainController::_rebuild_color_balls() {
    QBoxLayout* rows = box_of(color_ball_rows);
    if (rows == nullptr) return;
    _clear_box(color_ball_rows);
    QStringList names;
    for (const PaletteColor& color : KOLHOZ_COLORS) names << QString::fromUtf8(color.name);
    const bool removable = color_balls.size() > 1;
    for (std::size_t i = 0; i < color_balls.size(); ++i) {
        const ColorBallChoice& choice = color_balls[i];
        QWidget* row = make_box(Qt::Horizontal, _rg(5));
        row->setObjectName(QStringLiteral("SetupColorRow"));
        QBoxLayout* line = box_of(row);

        const int shown = choice.color_index >= 0 && choice.color_index < static_cast<Money>(KOLHOZ_COLORS.size())
                              ? static_cast<int>(choice.color_index)
                              : -1;
        ui::KitCombo* colour = ui::combo(_vp(), names, shown);
        colour->setObjectName(QStringLiteral("SetupColorChoice"));
        colour->setAccessibleName(QStringLiteral("Цвет шара %1").arg(i + 1));
        colour->setFixedHeight(_rh(40));
        connect(colour, &ui::KitCombo::chosen, this, [this, i](int index) {
            const std::string message = setup().choose_color(i, index);
            if (message.empty()) return;
            _toast(QString::fromStdString(message));
            _rebuild_color_balls();
        });
        line->addWidget(colour, 1, Qt::AlignVCenter);

        ui::KitLineEdit* cost = number_field(*this, QString::number(choice.cost));
        cost->setObjectName(QStringLiteral("SetupColorCost"));
        cost->setAccessibleName(QStringLiteral("Стоимость цветного шара %1").arg(i + 1));
        cost->setFixedSize(_compact_phone() ? 76 : 90, _rh(40));
        connect(cost, &QLineEdit::textChanged, this,
                [this, i](const QString& text) { setup().set_color_cost(i, text.toStdString()); });
        line->addWidget(cost, 0, Qt::AlignVCenter);

        if (removable) {
            QPushButton* remove = _button(QStringLiteral("×"), QStringLiteral("danger"), 36);
            remove->setObjectName(QStringLiteral("SetupRemoveColor"));
            remove->setAccessibleName(QStringLiteral("Удалить цветной шар %1").arg(i + 1));
            remove->setFixedWidth(_rh(36));
            connect(remove, &QPushButton::clicked, this, [this, i] { _remove_color_ball(i); });
            line->addWidget(remove, 0, Qt::AlignVCenter);
        }
        rows->addWidget(row);
    }
}

void MainController::_add_color_ball() {
    const std::size_t before = color_balls.size();
    const std::string message = setup().add_color_ball();
    if (!message.empty()) {
        _toast(QString::fromStdString(message));
        return;
    }
    if (color_balls.size() != before) _rebuild_color_balls();
}

void MainController::_remove_color_ball(std::size_t index) {
    if (setup().remove_color_ball(index)) _rebuild_color_balls();
}

Money MainController::_next_unused_color_index() const { return setup_.next_unused_color_index(); }

// ---- Start ----

void MainController::_start_game() {
    const std::vector<std::string> draw_before = draw_order;
    const std::string price = ball_cost_edit ? ball_cost_edit->text().toStdString() : std::string();
    StartResult result = start_game(setup(), price, _now(), _shuffle());
    // A draw made on the way stays on show even when the start is refused.
    if (draw_order != draw_before) _render_draw();
    if (!result.record) {
        if (!result.message.empty()) _toast(QString::fromStdString(result.message));
        return;
    }

    json record = std::move(*result.record);
    auto begin = [this, record]() mutable {
        _save_state(record);
        _show_game(record);
    };
    // Never replace an unfinished game without asking: the file is read now, since it may
    // have changed since start-up.
    const json stored = _load_state();
    const std::string status = stored.is_object() ? read_text(stored, "status", "") : std::string();
    if (status == "running" || status == "settlement") {
        _show_premium_confirm(QStringLiteral("НОВАЯ ИГРА"), QStringLiteral("Незавершённая игра будет удалена. Начать новую игру?"),
                              QStringLiteral("НАЧАТЬ НОВУЮ"), begin);
        return;
    }
    begin();
}

}  // namespace zirk
