// The KOLHOZ colour control: the button of the one configured coloured ball, tinted in its
// colour, or the three-ball button that opens the colour picker, where each configured
// ball has a tinted button of its own.
#include <algorithm>
#include <cstddef>
#include <initializer_list>

#include <QAbstractButton>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QList>
#include <QPointer>
#include <QRegularExpression>
#include <QVBoxLayout>

#include "screens/game/game_screen.h"
#include "screens/stage_widgets.h"
#include "ui/widgets.h"

namespace zirk {

namespace {

// Turns the "color_balls" array of the game state into something to press. With exactly one ball
// the control is a button that scores it directly; with any other count it is a button that opens
// an overlay with one button per ball. Both ways end in the same scoring action, which is given
// the ball's index in the array. The array is read once when the control is built and again when
// the overlay opens, so the overlay shows the balls as they are at that moment.
const QColor MULTI_TEXT{0xff, 0xeb, 0xb2};
const QColor UNKNOWN_TINT{0x77, 0x77, 0x77};

// The ball's colour from "#" and six hexadecimal digits; anything else is the neutral grey.
QColor ball_tint(const json& ball) {
    // Both ends are anchored because QColor would also take other forms: "#1e90FF" passes, while
    // "#fff" and "red" fail and give the grey. The fallback text "#777777" passes and comes out as
    // that same grey.
    static const QRegularExpression HEX(QStringLiteral("^#[0-9A-Fa-f]{6}$"));
    const QString hex = QString::fromStdString(read_text(ball, "hex", "#777777"));
    return HEX.match(hex).hasMatch() ? QColor(hex) : UNKNOWN_TINT;
}

QString ball_name(const json& ball) { return QString::fromStdString(read_shown_text(ball, "name", "ШАР")); }

}  // namespace

// Finds the picture by an exact, case-sensitive comparison, so "ЖЕЛТЫЙ" with Е does not match the
// entry spelled with Ё. A name outside the table gives an empty path, which callers must check
// before setting an icon. A ball without a picture still works, showing its text and tint.
QString GameScreen::_kolhoz_color_icon_path(const QString& color_name) {
    struct Entry {
        const char* name;
        const char* path;
    };
    static constexpr Entry IMAGES[] = {
        // clang-format off
        {"ЖЁЛТЫЙ", "assets/ui/ball_yellow.png"},       {"ЗЕЛЁНЫЙ", "assets/ui/ball_green.png"},
        {"КРАСНЫЙ", "assets/ui/ball_red.png"},         {"СИНИЙ", "assets/ui/ball_blue.png"},
        {"ФИОЛЕТОВЫЙ", "assets/ui/ball_purple.png"},   {"ОРАНЖЕВЫЙ", "assets/ui/ball_orange.png"},
        {"БОРДОВЫЙ", "assets/ui/ball_burgundy.png"},   {"БИРЮЗОВЫЙ", "assets/ui/ball_turquoise.png"},
        {"РОЗОВЫЙ", "assets/ui/ball_pink.png"},        {"КОРИЧНЕВЫЙ", "assets/ui/ball_brown.png"},
        // clang-format on
    };
    for (const Entry& entry : IMAGES) {
        if (color_name == QString::fromUtf8(entry.name)) return QString::fromUtf8(entry.path);
    }
    return {};
}

ui::KitButton* GameScreen::_multi_color_selector_button(QWidget* parent, int height, bool compact) {
    // The button is given no text of its own, since the face set below draws the words; the
    // accessible name is what tells assistive tools what the button is.
    ui::KitButton* button = _button(parent, QString(), ui::ButtonKind::Gold, height, false);
    button->setObjectName(QStringLiteral("MultiColorButton"));
    button->setAccessibleName(QStringLiteral("ЦВЕТНЫЕ ШАРЫ"));
    button->set_clip_text(false);

    // The face: three balls above "ЦВЕТНЫЕ" / "ШАРЫ", centred; presses go through to the button.
    auto* face = new QWidget;
    auto* centre = new QVBoxLayout(face);
    centre->setContentsMargins(0, 0, 0, 0);
    auto* stack = new QWidget;
    auto* lines = new QVBoxLayout(stack);
    lines->setContentsMargins(0, 0, 0, 0);
    lines->setSpacing(compact ? 1 : 2);

    auto* balls = new QHBoxLayout;
    balls->setContentsMargins(0, 0, 0, 0);
    balls->setSpacing(compact ? -3 : -2);
    const int side = compact ? 14 : 20;
    // These three pictures are fixed and do not follow the configured balls, so the button looks
    // the same whichever colours are in play.
    for (const char* path : {"assets/ui/ball_yellow.png", "assets/ui/ball_red.png", "assets/ui/ball_blue.png"}) {
        auto* ball = _picture(stack, QString::fromUtf8(path));
        ball->setObjectName(QStringLiteral("MultiColorBall"));
        ball->setFixedSize(side, side);
        balls->addWidget(ball);
    }
    lines->addLayout(balls);
    // The alignment can be set only after addLayout, because it is looked up among the items lines
    // already holds. Set earlier, it would have no effect.
    lines->setAlignment(balls, Qt::AlignHCenter);
    const int font = compact ? 8 : 12;
    lines->addWidget(_label(stack, QStringLiteral("ЦВЕТНЫЕ"), font, MULTI_TEXT, true));
    lines->addWidget(_label(stack, QStringLiteral("ШАРЫ"), font, MULTI_TEXT, true));
    // With an alignment the stack keeps its preferred size in the middle of the face; without one
    // it would be stretched over the whole face.
    centre->addWidget(stack, 0, Qt::AlignCenter);
    button->set_face(face);

    QObject::connect(button, &QPushButton::clicked, stage(), [this] { _show_color_picker_dialog(); });
    return button;
}

// Returns null unless the array holds exactly one ball, and makes no widget in that case. The
// caller relies on that null to choose the selector button instead.
ui::KitButton* GameScreen::_single_kolhoz_color_button(QWidget* parent, int height, int font_size, bool multiline,
                                                       bool compact_style) {
    const json& balls = read_array(game_state(), "color_balls");
    if (balls.size() != 1) return nullptr;
    const json& ball = balls[0];
    const QString name = ball_name(ball);
    const Money cost = read_int(ball, "cost", 0);
    // A ball named СИНИЙ with cost 50 reads "СИНИЙ" above "50 ₽" when multiline, otherwise "СИНИЙ
    // 50 ₽" on one line. A missing cost is shown as 0.
    const QString text = multiline ? QStringLiteral("%1\n%2 ₽").arg(name).arg(cost)
                                   : QStringLiteral("%1  %2 ₽").arg(name).arg(cost);

    ui::KitButton* button = _button(parent, text, ui::ButtonKind::Gold, height, false);
    button->setObjectName(QStringLiteral("SingleColorButton"));
    const QString icon = _kolhoz_color_icon_path(QString::fromStdString(read_shown_text(ball, "name", "")));
    if (!icon.isEmpty()) _set_btn_icon(button, icon);
    button->set_font_px(font_size);
    if (compact_style) {
        button->set_icon_max_width(18);
        button->set_icon_gap(4);
    }

    const QColor c = ball_tint(ball);
    ui::BoxStyle resting;
    resting.fill = ui::darkened(c, 0.8);
    resting.border_color = ui::lightened(c, 0.18);
    resting.set_border_width_all(2);
    resting.set_corner_radius_all(compact_style ? 14 : 16);
    if (compact_style)
        resting.set_margins(6, 4);
    else
        resting.set_margins(7, 5);
    resting.set_shadow(QColor::fromRgbF(0.0f, 0.0f, 0.0f, 0.54f), 8, QPointF(0, 0));
    // The pressed and hover styles are copies of the finished resting one and differ only in fill
    // and, when pressed, shadow size. A change to border, corners or margins therefore belongs
    // above this line, or the button would change shape under the pointer.
    ui::BoxStyle pressed = resting;
    pressed.fill = ui::darkened(resting.fill, 0.08);
    pressed.shadow_size = 1;
    ui::BoxStyle hovered = resting;
    hovered.fill = ui::lightened(resting.fill, 0.1);
    button->set_state_style(ui::KitButton::Normal, resting);
    button->set_state_style(ui::KitButton::Pressed, pressed);
    button->set_state_style(ui::KitButton::Hover, hovered);

    // The only ball is at index 0 of the array, the same position the picker would send for its
    // first button.
    QObject::connect(button, &QPushButton::clicked, stage(), [this] { _game_action(ScoringAction::Color, 0); });
    return button;
}

// Tries the single button first and falls back to the selector. single_font and multiline matter
// only to the single button; the selector picks its font from compact alone, 8 or 12.
ui::KitButton* GameScreen::_kolhoz_color_control(QWidget* parent, int height, int single_font, bool multiline,
                                                 bool compact) {
    if (ui::KitButton* single = _single_kolhoz_color_button(parent, height, single_font, multiline, compact)) {
        return single;
    }
    return _multi_color_selector_button(parent, height, compact);
}

void GameScreen::_show_color_picker_dialog() {
    const json balls = read_array(game_state(), "color_balls");
    // The selector button is also built for an empty array, so this case can be reached by a
    // press. It ends in a message before any overlay is created.
    if (balls.empty()) {
        shell_._toast(QStringLiteral("Цветные шары не настроены"));
        return;
    }
    const bool tablet = _device_is_tablet();

    auto* overlay = new DialogOverlay(0.82);
    overlay->setObjectName(QStringLiteral("ColorPickerOverlay"));
    auto* centre = new QVBoxLayout(overlay);
    centre->setContentsMargins(0, 0, 0, 0);

    ui::Card* card = _premium_card(overlay, ui::Accent::Green);
    card->setObjectName(QStringLiteral("ColorPickerCard"));
    // At least 300 everywhere; a tablet widens it to the smaller of its width less 56 and 500.
    card->setMinimumWidth(tablet ? std::max(300, std::min(stage()->width() - 56, 500)) : 300);
    centre->addWidget(card, 0, Qt::AlignCenter);

    auto* inner = new QWidget;
    auto* content = new QVBoxLayout(inner);
    content->setContentsMargins(0, 0, 0, 0);
    content->setSpacing(8);
    content->addWidget(_label(inner, QStringLiteral("ЦВЕТНЫЕ ШАРЫ"), tablet ? 20 : 18, ui::GOLD, true));
    content->addWidget(_label(inner, QStringLiteral("Выберите забитый шар"), 11, ui::MUTED, true));
    content->addWidget(_premium_divider(inner));

    auto* grid = new QGridLayout;
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(8);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);
    // Filled in the order the balls are placed, left to right and row by row, so that the keyboard
    // order matches the grid.
    QList<QAbstractButton*> keyboard_order;
    for (std::size_t k = 0; k < balls.size(); ++k) {
        const json& ball = balls[k];
        const QString text = QStringLiteral("%1\n%2 ₽").arg(ball_name(ball)).arg(read_int(ball, "cost", 0));
        ui::KitButton* button = _button(inner, text, ui::ButtonKind::Secondary, tablet ? 44 : 64, false);
        button->setObjectName(QStringLiteral("ColorPickerBall"));
        button->set_font_px(tablet ? 10 : 13);
        // The tablet's buttons are lower than the phone's, 44 against 64, with a font of 10
        // against 13; the icon limit and gap are set only for them.
        if (tablet) {
            button->set_icon_max_width(18);
            button->set_icon_gap(4);
        }
        const QString icon = _kolhoz_color_icon_path(QString::fromStdString(read_shown_text(ball, "name", "")));
        if (!icon.isEmpty()) _set_btn_icon(button, icon);
        const QColor c = ball_tint(ball);
        ui::BoxStyle resting;
        resting.fill = ui::darkened(c, 0.78);
        resting.border_color = ui::lightened(c, 0.14);
        resting.set_border_width_all(2);
        resting.set_corner_radius_all(12);
        resting.set_margins(8, 7);
        // Only the resting state is tinted here, unlike the single button, which also sets its
        // pressed and hover styles.
        button->set_state_style(ui::KitButton::Normal, resting);
        // The index is captured by value, so each button keeps its own after the loop has moved
        // on. It must stay the ball's place in the array, whatever the order on screen.
        const Money position = static_cast<Money>(k);
        QObject::connect(button, &QPushButton::clicked, stage(), [this, position] { _game_action(ScoringAction::Color, position); });
        // Two balls to a row: k = 3 goes to row 1, column 1. With five balls the last, k = 4,
        // stands alone at the left of row 2.
        grid->addWidget(button, static_cast<int>(k / 2), static_cast<int>(k % 2));
        keyboard_order.push_back(button);
    }
    content->addLayout(grid);

    ui::KitButton* close = _button(inner, QStringLiteral("ЗАКРЫТЬ"), ui::ButtonKind::Secondary, 44, true);
    close->setObjectName(QStringLiteral("ColorPickerClose"));
    // The guard becomes null once the overlay is destroyed, so the handler never calls
    // close_dialog on a deleted one.
    QPointer<DialogOverlay> guard(overlay);
    QObject::connect(close, &QPushButton::clicked, overlay, [guard] {
        if (guard) guard->close_dialog();
    });
    content->addWidget(close);
    card->add(inner);
    shell_._add_layer(overlay);
    // The balls and ЗАКРЫТЬ take the keyboard; Escape closes without scoring.
    keyboard_order.push_back(close);
    overlay->take_keyboard(keyboard_order, close);
}

}  // namespace zirk
