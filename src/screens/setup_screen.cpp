// The setup screen: player names, the draw of the turn order, the ball price and, for
// KOLHOZ, the coloured balls with their prices. The rules live in the engine's GameSetup;
// this file shows the lists, passes every edit to them and redraws what changed.
#include "screens/setup_screen.h"

#include <algorithm>
#include <string>
#include <vector>

#include <QApplication>
#include <QFont>
#include <QHBoxLayout>
#include <QLatin1String>
#include <QLineEdit>
#include <QValidator>
#include <QVBoxLayout>

#include "core/known_players.h"
#include "core/name_key.h"
#include "core/setup.h"
#include "screens/box_holders.h"
#include "screens/stage_widgets.h"
#include "shell/app_files.h"
#include "storage/data_files.h"
#include "ui/panel_vbox.h"
#include "ui/widgets.h"

namespace zirk {

namespace {

// The logo fitted into a square, proportions kept, centred.
QWidget* logo_square(StageKit& kit, QWidget* parent, int side) {
    auto* logo = kit._picture(parent, QStringLiteral("assets/zirk_logo.png"));
    logo->setObjectName(QStringLiteral("SetupLogo"));
    logo->setFixedSize(side, side);
    logo->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);  // keeps its square in a row
    return logo;
}

void set_px(QWidget* w, int px) { ui::set_font_px(w, px); }

// What a name field keeps of what is typed or pasted into it: no control character (a line
// break in a pasted text goes, a tab becomes a space), the caret staying where it was.
class NameCleaner : public QValidator {
public:
    using QValidator::QValidator;
    State validate(QString& input, int& pos) const override {
        const std::string typed = input.toStdString();
        const std::string cleaned = clean_name(typed);
        if (cleaned != typed) {
            pos = static_cast<int>(QString::fromStdString(clean_name(input.left(pos).toStdString())).size());
            input = QString::fromStdString(cleaned);
        }
        return Acceptable;
    }
};

// A number field of the setup screen: numeric keyboard, kit look, keyboard-safe.
// The longest name a player can type (a name from a file is only cut for display).
constexpr int MAX_NAME_LENGTH = 60;

ui::KitLineEdit* number_field(StageKit& kit, Shell& shell, const QString& text) {
    auto* field = new ui::KitLineEdit;
    kit._style_input(field);
    field->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    field->setText(text);
    shell._prepare_numeric_input(field);
    return field;
}

}  // namespace

SetupScreen::SetupScreen(Shell& shell) : Screen(shell) {
    // The lists start empty; the setup screen fills them for its mode.
    setup_.current_mode.clear();
    setup_.players.clear();
    setup_.draw_order.clear();
    setup_.color_balls.clear();
}

void SetupScreen::show(GameMode mode) { show(SetupStart::fresh(mode)); }

void SetupScreen::show(const SetupStart& opening) {
    setup_ = opening.setup;
    const GameMode mode = mode_of_key(setup_.current_mode).value_or(GameMode::Zirk);
    player_rows_ = nullptr;
    name_fields_.clear();
    offer_box_ = nullptr;
    keyboard_room_kept_ = false;
    draw_box_ = nullptr;
    color_ball_rows_ = nullptr;
    ball_cost_edit_ = nullptr;
    shell_._clear();

    const bool kolhoz = mode == GameMode::Kolhoz;
    QVBoxLayout* column = shell_._root(true);
    shell_._header(kolhoz ? QStringLiteral("КОЛХОЗ") : QStringLiteral("ЗИРК"), [this] { shell_._show_home(); });
    QWidget* page = column->parentWidget();

    // Title card: the logo beside the game's name and its one-line description.
    QWidget* card = _premium_card(page, kolhoz ? ui::Accent::Green : ui::Accent::Gold);
    card->setObjectName(QStringLiteral("SetupTitleCard"));
    QWidget* title_row = make_box(Qt::Horizontal, _rg(10));
    box_of(title_row)->addWidget(logo_square(*this, title_row, _phone_layout() ? 46 : 58), 0, Qt::AlignVCenter);
    QWidget* title_lines = make_box(Qt::Vertical, 0);
    // clang-format off
    box_of(title_lines)->addWidget(_label(title_lines, kolhoz ? QStringLiteral("ИГРА В КОЛХОЗ") : QStringLiteral("ИГРА В ЗИРКА"),
                                          _rf(21), kolhoz ? QColor(0xe7, 0xd3, 0x88) : ui::GOLD));
    box_of(title_lines)->addWidget(_label(title_lines, kolhoz ? QStringLiteral("Белые и выбранные цветные шары")
                                                 : QStringLiteral("Классическая игра ZIRK"),
                                          _rf(11), ui::MUTED));
    // clang-format on
    box_of(title_row)->addWidget(title_lines, 1, Qt::AlignVCenter);
    if (auto* box = qobject_cast<ui::MarginBox*>(card)) box->add(title_row);
    column->addWidget(card);

    // Players.
    ui::PanelVBox* players_panel = _panel(page, kolhoz ? ui::Accent::Green : ui::Accent::Gold);
    players_panel->setObjectName(QStringLiteral("SetupPlayersPanel"));
    players_panel->add(_label(players_panel, QStringLiteral("ИГРОКИ"), _rf(12), ui::MUTED));
    player_rows_ = make_box(Qt::Vertical, _rg(7));
    player_rows_->setObjectName(QStringLiteral("SetupPlayerRows"));
    players_panel->add(player_rows_);
    column->addWidget(players_panel);
    _rebuild_players();

    // Known players are offered under the name field that has the focus, from the archive
    // as last read; a reading that the archive's change calls for goes on meanwhile and
    // offers its players once it ends, if this view is still on show.
    QObject::connect(qApp, &QApplication::focusChanged, player_rows_, [this](QWidget* old, QWidget*) {
        // A name field that loses the focus because it is being destroyed (the window goes
        // with the view in it) is a QLineEdit no more: nothing is offered for a view that goes.
        if (old != nullptr && old->objectName() == QLatin1String("SetupPlayerName") &&
            qobject_cast<QLineEdit*>(old) == nullptr) {
            return;
        }
        _offer_names();
    });
    known_.refresh(shell_.files().archive_source(), [this, rows = QPointer<QWidget>(player_rows_)] {
        if (rows && rows == player_rows_) _offer_names();
    });

    QPushButton* add_player = _button(page, QStringLiteral("＋  ДОБАВИТЬ ИГРОКА"), ui::ButtonKind::Secondary, 42);
    set_px(add_player, _rf(14));
    add_player->setToolTip(QStringLiteral("Максимум 5 игроков"));
    QObject::connect(add_player, &QPushButton::clicked, stage(), [this] { _add_player(); });
    column->addWidget(add_player);

    QPushButton* draw = _button(page, QStringLiteral("СЛУЧАЙНАЯ ЖЕРЕБЬЁВКА"), ui::ButtonKind::Gold, 46);
    set_px(draw, _rf(15));
    _set_btn_icon(draw, QStringLiteral("assets/ui/icon_reverse.png"));
    QObject::connect(draw, &QPushButton::clicked, stage(), [this] { _random_draw(); });
    column->addWidget(draw);

    draw_box_ = make_box(Qt::Vertical, _rg(4));
    draw_box_->setObjectName(QStringLiteral("SetupDrawBox"));
    column->addWidget(draw_box_);
    _render_draw();

    // Ball price.
    ui::PanelVBox* price_panel = _panel(page, kolhoz ? ui::Accent::Gold : ui::Accent::Green);
    price_panel->setObjectName(QStringLiteral("SetupPricePanel"));
    price_panel->add(_label(price_panel, kolhoz ? QStringLiteral("СТОИМОСТЬ БЕЛОГО ШАРА") : QStringLiteral("СТОИМОСТЬ ШАРА"), _rf(11),
                            ui::MUTED));
    ui::KitLineEdit* price = number_field(*this, shell_, QString::fromStdString(opening.ball_price));
    price->setObjectName(QStringLiteral("SetupBallCost"));
    price->setAccessibleName(QStringLiteral("Стоимость шара"));
    price->setFixedHeight(_rh(44));
    ball_cost_edit_ = price;
    price_panel->add(price);
    if (kolhoz) {
        QLabel* hint = _label(price_panel, QStringLiteral("Белый: + текущему, − предыдущему"), _rf(11), ui::MUTED);
        hint->setWordWrap(true);
        price_panel->add(hint);
    } else {
        price_panel->add(_label(price_panel, QStringLiteral("ZIRK = двойная стоимость шара"), _rf(13), ui::GOLD));
    }
    column->addWidget(price_panel);

    if (kolhoz) {
        ui::PanelVBox* colors_panel = _panel(page, ui::Accent::Gold);
        colors_panel->setObjectName(QStringLiteral("SetupColorsPanel"));
        colors_panel->add(_label(colors_panel, QStringLiteral("ЦВЕТНЫЕ ШАРЫ"), _rf(12), ui::MUTED));
        QLabel* hint = _label(colors_panel, QStringLiteral("До 4 цветов. Для каждого цвета задаётся стоимость."), _rf(11), ui::TEXT);
        hint->setWordWrap(true);
        colors_panel->add(hint);
        color_ball_rows_ = make_box(Qt::Vertical, _rg(6));
        color_ball_rows_->setObjectName(QStringLiteral("SetupColorRows"));
        colors_panel->add(color_ball_rows_);
        column->addWidget(colors_panel);
        _rebuild_color_balls();

        QPushButton* add_color =
            _button(page, QStringLiteral("＋  ДОБАВИТЬ ЦВЕТНОЙ ШАР"), ui::ButtonKind::Secondary, 40);
        set_px(add_color, _rf(14));
        QObject::connect(add_color, &QPushButton::clicked, stage(), [this] { _add_color_ball(); });
        column->addWidget(add_color);
    }

    QPushButton* start = _button(page, QStringLiteral("НАЧАТЬ ИГРУ"), kolhoz ? ui::ButtonKind::Kolhoz : ui::ButtonKind::Zirk, 56);
    set_px(start, _rf(19));
    QObject::connect(start, &QPushButton::clicked, stage(), [this] { _start_game(); });
    column->addWidget(start);
}

// ---- Player rows ----

void SetupScreen::_rebuild_players() {
    QBoxLayout* rows = box_of(player_rows_);
    if (rows == nullptr) return;
    _hide_offer();
    _clear_box(player_rows_);
    name_fields_.clear();
    const bool removable = setup_.players.size() > MIN_PLAYERS;
    for (std::size_t i = 0; i < setup_.players.size(); ++i) {
        QWidget* row = make_box(Qt::Horizontal, _rg(7));
        row->setObjectName(QStringLiteral("SetupPlayerRow"));
        row->setMinimumHeight(_rh(46));
        QBoxLayout* line = box_of(row);

        QLabel* badge = _number_badge(row, static_cast<int>(i));
        if (_compact_phone()) badge->setFixedSize(42, 30);
        line->addWidget(badge, 0, Qt::AlignCenter);

        auto* name = new ui::KitLineEdit;
        _style_input(name);
        name->setObjectName(QStringLiteral("SetupPlayerName"));
        name->setAccessibleName(QStringLiteral("Имя игрока %1").arg(i + 1));
        name->setPlaceholderText(QStringLiteral("Имя игрока"));
        name->setMaxLength(MAX_NAME_LENGTH);
        name->setValidator(new NameCleaner(name));
        name->setText(QString::fromStdString(setup_.players[i]));
        name->setFixedHeight(_rh(44));
        QObject::connect(name, &QLineEdit::textChanged, stage(), [this, i](const QString& text) {
            setup_.set_player_name(i, text.toStdString());
            _render_draw();
            _offer_names();
        });
        name_fields_.push_back(name);
        line->addWidget(name, 1, Qt::AlignVCenter);

        if (removable) {
            QPushButton* remove = _button(row, QStringLiteral("×"), ui::ButtonKind::Danger, 36);
            remove->setObjectName(QStringLiteral("SetupRemovePlayer"));
            remove->setAccessibleName(QStringLiteral("Удалить игрока %1").arg(i + 1));
            remove->setFixedWidth(_rh(36));
            QObject::connect(remove, &QPushButton::clicked, stage(), [this, i] { _remove_player(i); });
            line->addWidget(remove, 0, Qt::AlignVCenter);
        }
        rows->addWidget(row);
    }
}

void SetupScreen::_add_player() {
    if (setup_.add_player()) _rebuild_players();
}

void SetupScreen::_remove_player(std::size_t index) {
    if (!setup_.remove_player(index)) return;
    _rebuild_players();
    _render_draw();
}

// ---- Known players ----

void SetupScreen::_hide_offer() {
    if (!offer_box_) return;
    if (QBoxLayout* rows = box_of(player_rows_)) rows->removeWidget(offer_box_);
    offer_box_->setFocusProxy(nullptr);  // else hiding the card would take the field's focus
    detach_for_deletion(offer_box_);
    offer_box_ = nullptr;
}

void SetupScreen::_offer_names() {
    QBoxLayout* rows = box_of(player_rows_);
    const auto focused = std::find_if(name_fields_.begin(), name_fields_.end(),
                                      [](const QPointer<QLineEdit>& f) { return f && f->hasFocus(); });
    if (rows == nullptr || focused == name_fields_.end()) {
        // The names are left: the room kept for the keyboard goes with them.
        if (keyboard_room_kept_) shell_._release_keyboard_room();
        keyboard_room_kept_ = false;
        _hide_offer();
        return;
    }
    const auto row = static_cast<std::size_t>(focused - name_fields_.begin());
    const std::string typed = (*focused)->text().toStdString();
    std::vector<std::string> named = setup_.players;
    if (row < named.size()) named.erase(named.begin() + static_cast<std::ptrdiff_t>(row));
    const std::vector<std::string> offered = offered_players(known_.players(), typed, named);
    _hide_offer();
    if (offered.empty()) return;

    // A card of the kit right under the row, which moves the rows below down: it never
    // covers the field typed into. Its names take no focus, and a press on the card stops
    // at the field (its focus proxy) instead of handing the focus to the view around it,
    // so that the field and the on-screen keyboard stay as they are until a name is taken.
    ui::Card* card = _premium_card(player_rows_, ui::Accent::Gold, 0, true);
    card->setObjectName(QStringLiteral("SetupOffer"));
    card->setFocusProxy(*focused);
    QWidget* names = make_box(Qt::Vertical, _rg(4));
    for (const std::string& name : offered) {
        QPushButton* choice = _button(names, QString::fromStdString(name), ui::ButtonKind::Secondary, 46);
        choice->setObjectName(QStringLiteral("SetupOfferedName"));
        choice->setFocusPolicy(Qt::NoFocus);
        set_px(choice, _rf(15));
        QObject::connect(choice, &QPushButton::clicked, stage(), [this, row, name] { _take_offer(row, name); });
        box_of(names)->addWidget(choice);
    }
    card->add(names);
    rows->insertWidget(static_cast<int>(row) + 1, card);
    offer_box_ = card;
    // On a phone the field and its names stay in sight above the on-screen keyboard.
    shell_._keep_above_keyboard(*focused, card);
    keyboard_room_kept_ = true;
}

void SetupScreen::_take_offer(std::size_t row, const std::string& name) {
    if (row >= static_cast<std::size_t>(name_fields_.size()) || !name_fields_[static_cast<int>(row)]) return;
    name_fields_[static_cast<int>(row)]->setText(QString::fromStdString(name));
    // On to the next empty field, after this one first; none left: typing is over.
    const auto count = static_cast<std::size_t>(name_fields_.size());
    for (std::size_t step = 1; step < count; ++step) {
        QLineEdit* next = name_fields_[static_cast<int>((row + step) % count)];
        if (next != nullptr && trim_name(next->text().toStdString()).empty()) {
            next->setFocus(Qt::OtherFocusReason);
            return;
        }
    }
    name_fields_[static_cast<int>(row)]->clearFocus();
}

// ---- The draw ----

void SetupScreen::_random_draw() {
    const std::string message = setup_.random_draw(shell_._shuffle());
    if (!message.empty()) {
        shell_._toast(QString::fromStdString(message));
        return;
    }
    _render_draw();
}

void SetupScreen::_render_draw() {
    QBoxLayout* area = box_of(draw_box_);
    if (area == nullptr) return;
    _clear_box(draw_box_);
    if (setup_.draw_order.empty()) return;
    ui::PanelVBox* panel = _panel(draw_box_, ui::Accent::Muted);
    panel->setObjectName(QStringLiteral("SetupDrawPanel"));
    panel->add(_label(panel, QStringLiteral("ПОРЯДОК ХОДА"), _rf(11), ui::MUTED));
    for (std::size_t i = 0; i < setup_.draw_order.size(); ++i) {
        QWidget* row = make_box(Qt::Horizontal, _rg(7));
        row->setObjectName(QStringLiteral("SetupDrawLine"));
        QLabel* badge = _number_badge(row, static_cast<int>(i), i == 0);
        if (_compact_phone()) badge->setFixedSize(40, 28);
        box_of(row)->addWidget(badge, 0, Qt::AlignCenter);
        box_of(row)->addWidget(_label(row, QString::fromStdString(setup_.draw_order[i]), _rf(14), ui::TEXT), 1, Qt::AlignVCenter);
        panel->add(row);
    }
    area->addWidget(panel);
}

// ---- Coloured balls ----

void SetupScreen::_rebuild_color_balls() {
    QBoxLayout* rows = box_of(color_ball_rows_);
    if (rows == nullptr) return;
    _clear_box(color_ball_rows_);
    QStringList names;
    for (const PaletteColor& color : KOLHOZ_COLORS) names << QString::fromUtf8(color.name);
    const bool removable = setup_.color_balls.size() > 1;
    for (std::size_t i = 0; i < setup_.color_balls.size(); ++i) {
        const ColorBallChoice& choice = setup_.color_balls[i];
        QWidget* row = make_box(Qt::Horizontal, _rg(5));
        row->setObjectName(QStringLiteral("SetupColorRow"));
        QBoxLayout* line = box_of(row);

        const int shown = choice.color_index >= 0 && choice.color_index < static_cast<Money>(KOLHOZ_COLORS.size())
                              ? static_cast<int>(choice.color_index)
                              : -1;
        ui::KitCombo* colour = ui::combo(row, _vp(), names, shown);
        colour->setObjectName(QStringLiteral("SetupColorChoice"));
        colour->setAccessibleName(QStringLiteral("Цвет шара %1").arg(i + 1));
        colour->setFixedHeight(_rh(40));
        QObject::connect(colour, &ui::KitCombo::chosen, stage(), [this, i](int index) {
            const std::string message = setup_.choose_color(i, index);
            if (message.empty()) return;
            shell_._toast(QString::fromStdString(message));
            _rebuild_color_balls();
        });
        line->addWidget(colour, 1, Qt::AlignVCenter);

        ui::KitLineEdit* cost = number_field(*this, shell_, QString::number(choice.cost));
        cost->setObjectName(QStringLiteral("SetupColorCost"));
        cost->setAccessibleName(QStringLiteral("Стоимость цветного шара %1").arg(i + 1));
        cost->setFixedSize(_compact_phone() ? 76 : 90, _rh(40));
        QObject::connect(cost, &QLineEdit::textChanged, stage(),
                         [this, i](const QString& text) { setup_.set_color_cost(i, text.toStdString()); });
        line->addWidget(cost, 0, Qt::AlignVCenter);

        if (removable) {
            QPushButton* remove = _button(row, QStringLiteral("×"), ui::ButtonKind::Danger, 36);
            remove->setObjectName(QStringLiteral("SetupRemoveColor"));
            remove->setAccessibleName(QStringLiteral("Удалить цветной шар %1").arg(i + 1));
            remove->setFixedWidth(_rh(36));
            QObject::connect(remove, &QPushButton::clicked, stage(), [this, i] { _remove_color_ball(i); });
            line->addWidget(remove, 0, Qt::AlignVCenter);
        }
        rows->addWidget(row);
    }
}

void SetupScreen::_add_color_ball() {
    const std::size_t before = setup_.color_balls.size();
    const std::string message = setup_.add_color_ball();
    if (!message.empty()) {
        shell_._toast(QString::fromStdString(message));
        return;
    }
    if (setup_.color_balls.size() != before) _rebuild_color_balls();
}

void SetupScreen::_remove_color_ball(std::size_t index) {
    if (setup_.remove_color_ball(index)) _rebuild_color_balls();
}

Money SetupScreen::_next_unused_color_index() const { return setup_.next_unused_color_index(); }

// ---- Start ----

QString SetupScreen::_game_file_refusal() const {
    if (!shell_.files().game_file_unreadable()) return QString::fromUtf8(GAME_NOT_SAVED_MESSAGE);
    return QString::fromUtf8(GAME_UNREADABLE_MESSAGE) + QLatin1Char('\n') + shell_.files().data_file_line(SAVE_PATH);
}

void SetupScreen::_start_game() {
    const std::vector<std::string> draw_before = setup_.draw_order;
    const std::string price = ball_cost_edit_ ? ball_cost_edit_->text().toStdString() : std::string();
    StartResult result = start_game(setup_, price, shell_._now(), shell_._shuffle());
    // A draw made on the way stays on show even when the start is refused.
    if (setup_.draw_order != draw_before) _render_draw();
    if (!result.record) {
        if (!result.message.empty()) shell_._toast(QString::fromStdString(result.message));
        return;
    }

    json record = std::move(*result.record);
    auto begin = [this, record]() mutable {
        // A damaged game file is kept under another name first; when it cannot be moved,
        // nothing replaces it and the game does not start. Nor does it over a file that
        // could not be read.
        if (!shell_.files().set_aside_damaged_state()) {
            shell_._toast(_game_file_refusal());
            return;
        }
        shell_.files().save_state_soon(record);
        shell_._show_game(record);
        _tell_if_game_not_saved();
    };
    // Never replace an unfinished game without asking: the file is read now, since it may
    // have changed since start-up.
    const json stored = shell_.files().load_state();
    if (shell_.files().game_file_unreadable()) {
        shell_._toast(_game_file_refusal());
        return;
    }
    const std::string status = stored.is_object() ? read_text(stored, "status", "") : std::string();
    if (status == "running" || status == "settlement") {
        shell_._show_premium_confirm(QStringLiteral("НОВАЯ ИГРА"), QStringLiteral("Незавершённая игра будет удалена. Начать новую игру?"),
                                     QStringLiteral("НАЧАТЬ НОВУЮ"), begin);
        return;
    }
    begin();
}

}  // namespace zirk
