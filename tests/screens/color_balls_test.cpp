// The KOLHOZ colour control: the ball images, the tinted single-colour button, the
// three-ball button and the picker with its grid, tints, scoring and ЗАКРЫТЬ.
#include "screens/game/game_screen.h"
#include "screens/game_test_support.h"

#include "screens/stage_widgets.h"

namespace zirk::testing {
namespace {

// Fixture for the tests that need a running controller. They open a saved-game record with show(),
// press controls through the real widgets, then compare balances, history, sounds and the save
// file.
class ColorBallsTest : public ControllerTest {
protected:
    void show(const json& record, int w = 412, int h = 915) {
        // The controller is started once and then reused: the first show() of a test starts it at
        // the given size, and later ones only resize it before opening the next record.
        if (!controller)
            start(w, h);
        else
            resize(w, h);
        c()._show_game(record);
        pump();
        // Cleared after the pump, so that a test sees only the sounds of its own presses and not
        // those of opening the game.
        sound.plays.clear();
    }
    QWidget* picker() { return by_name(QStringLiteral("ColorPickerOverlay")); }
    // Tests address the balls by index, so the order matters: it has to be that of the record's
    // configured balls.
    QList<ui::KitButton*> picker_balls() {
        QList<ui::KitButton*> out;
        for (auto* b : all<ui::KitButton>()) {
            if (b->objectName() == QLatin1String("ColorPickerBall")) out << b;
        }
        return out;
    }
};

// The lookup is an exact match. ЖЕЛТЫЙ written with Е, красный in lower case, the empty name and
// ШАР, the caption of a nameless ball, all give an empty path.
TEST(ColorIconPath, EveryPaletteNameHasItsBallAndNothingElseHasOne) {
    const std::pair<const char*, const char*> cases[] = {
        // clang-format off
        {"ЖЁЛТЫЙ", "assets/ui/ball_yellow.png"},     {"ЗЕЛЁНЫЙ", "assets/ui/ball_green.png"},
        {"КРАСНЫЙ", "assets/ui/ball_red.png"},       {"СИНИЙ", "assets/ui/ball_blue.png"},
        {"ФИОЛЕТОВЫЙ", "assets/ui/ball_purple.png"}, {"ОРАНЖЕВЫЙ", "assets/ui/ball_orange.png"},
        {"БОРДОВЫЙ", "assets/ui/ball_burgundy.png"}, {"БИРЮЗОВЫЙ", "assets/ui/ball_turquoise.png"},
        {"РОЗОВЫЙ", "assets/ui/ball_pink.png"},      {"КОРИЧНЕВЫЙ", "assets/ui/ball_brown.png"},
        {"ЖЕЛТЫЙ", ""},                              {"красный", ""},
        {"", ""},                                    {"ШАР", ""},
        // clang-format on
    };
    for (const auto& [name, path] : cases) {
        EXPECT_EQ(GameScreen::_kolhoz_color_icon_path(QString::fromUtf8(name)), QString::fromUtf8(path)) << name;
    }
    // Ties the palette to the ten names with a path in the table above: a colour added to the
    // palette fails here until its row is added too. The loop below then checks that each path
    // leads to an image that loads, which comparing strings cannot show.
    ASSERT_EQ(KOLHOZ_COLORS.size(), 10u);
    for (const PaletteColor& colour : KOLHOZ_COLORS) {
        const QString path = GameScreen::_kolhoz_color_icon_path(QString::fromUtf8(colour.name));
        EXPECT_FALSE(QPixmap(ui::asset_resource(path)).isNull()) << colour.name << " has no loadable ball image";
    }
}

// With exactly one ball configured there is no picker: the button carries the ball's name and
// cost, and one press scores it.
TEST_F(ColorBallsTest, OneBallIsScoredByItsOwnTintedButton) {
    show(new_game("kolhoz", first_names(3), 100, {{2, 250}}));  // КРАСНЫЙ
    EXPECT_EQ(by_name(QStringLiteral("MultiColorButton")), nullptr);
    auto* button = by_name<ui::KitButton>(QStringLiteral("SingleColorButton"));
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->text(), QStringLiteral("КРАСНЫЙ\n250 ₽"));
    EXPECT_FALSE(button->icon_pixmap().isNull()) << "the red ball image";
    EXPECT_EQ(button->height(), 98);
    EXPECT_EQ(button->font().pixelSize(), 12);
    EXPECT_EQ(button->icon_max_width(), 28);

    // The resting look is derived from the ball's own colour, while the pressed and hover fills
    // are derived from the resting fill. A change to the resting shade therefore moves all three.
    const QColor red(0xd6, 0x4c, 0x45);
    const ui::BoxStyle& resting = button->state_style(ui::KitButton::Normal);
    EXPECT_EQ(resting.fill, ui::darkened(red, 0.8));
    EXPECT_EQ(resting.border_color, ui::lightened(red, 0.18));
    EXPECT_EQ(resting.border_width, (std::array<int, 4>{2, 2, 2, 2}));
    EXPECT_EQ(resting.corner_radius[0], 16);
    EXPECT_EQ(resting.margin[0], 7.0);
    EXPECT_EQ(resting.margin[1], 5.0);
    EXPECT_EQ(resting.shadow_size, 8);
    EXPECT_EQ(resting.shadow_offset, QPointF(0, 0));
    // Compared with a tolerance because QColor keeps its channels as integers, so 0.54 does not
    // come back exactly.
    EXPECT_NEAR(resting.shadow_color.alphaF(), 0.54, 0.01);
    const ui::BoxStyle& pressed = button->state_style(ui::KitButton::Pressed);
    EXPECT_EQ(pressed.fill, ui::darkened(resting.fill, 0.08));
    EXPECT_EQ(pressed.shadow_size, 1);
    EXPECT_EQ(button->state_style(ui::KitButton::Hover).fill, ui::lightened(resting.fill, 0.1));

    click(button);
    // The first player gains the ball's whole cost and the last one pays it; the player between
    // them is untouched, so the balances still add up to zero.
    EXPECT_EQ(balances(c().game_state()), (std::vector<Money>{250, 0, -250}));
    // The loss is written with the typographic minus sign, not a hyphen, and the comparison tells
    // them apart.
    EXPECT_EQ(read_text(read_array(c().game_state(), "history")[0], "text", ""), "Аня КРАСНЫЙ +250 / Вика −250");
    EXPECT_EQ(take_sounds(*this), std::vector<std::string>{"action:zirk_color"}) << "a pot makes no click";
}

TEST_F(ColorBallsTest, SeveralBallsArePickedFromTheDialog) {
    // None of them is yellow, red or blue: the button shows those three all the same.
    show(new_game("kolhoz", first_names(4), 100, {{1, 150}, {4, 300}, {8, 450}}));
    auto* multi = by_name<ui::KitButton>(QStringLiteral("MultiColorButton"));
    ASSERT_NE(multi, nullptr);
    // The visible caption is split over two labels, one word each, so the accessible name has to
    // carry the whole phrase.
    EXPECT_EQ(multi->accessibleName(), QStringLiteral("ЦВЕТНЫЕ ШАРЫ"));
    QStringList images;
    for (ImageBox* ball : multi->findChildren<ImageBox*>()) {
        images << ball->path();
        EXPECT_EQ(ball->size(), QSize(20, 20));
    }
    EXPECT_EQ(images, (QStringList{QStringLiteral("assets/ui/ball_yellow.png"), QStringLiteral("assets/ui/ball_red.png"),
                                   QStringLiteral("assets/ui/ball_blue.png")}));
    QStringList lines;
    for (auto* l : multi->findChildren<ui::KitLabel*>()) {
        lines << l->text();
        EXPECT_EQ(l->color(), QColor(0xff, 0xeb, 0xb2));
    }
    EXPECT_EQ(lines, (QStringList{QStringLiteral("ЦВЕТНЫЕ"), QStringLiteral("ШАРЫ")}));

    click(multi);
    ASSERT_NE(picker(), nullptr);
    EXPECT_TRUE(take_sounds(*this).empty()) << "opening the picker is silent";
    EXPECT_NE(label(QStringLiteral("ЦВЕТНЫЕ ШАРЫ")), nullptr);
    EXPECT_NE(label(QStringLiteral("Выберите забитый шар")), nullptr);
    const QList<ui::KitButton*> balls = picker_balls();
    ASSERT_EQ(balls.size(), 3);
    EXPECT_EQ(balls[0]->text(), QStringLiteral("ЗЕЛЁНЫЙ\n150 ₽"));
    // Two on the first line, one below the first of them; each fills its column.
    const auto top = [&](int k) { return balls[k]->mapTo(&c(), QPoint(0, 0)); };
    EXPECT_EQ(top(0).y(), top(1).y());
    EXPECT_GT(top(1).x(), top(0).x());
    EXPECT_GT(top(2).y(), top(0).y());
    EXPECT_EQ(top(2).x(), top(0).x());
    EXPECT_EQ(balls[2]->width(), balls[0]->width());
    // Tinted in its own colour.
    const QColor purple(0x8c, 0x5a, 0xc7);
    // The picker's balls use shades of their own, 0.78 and 0.14 against 0.8 and 0.18 on the single
    // button, and have no shadow.
    EXPECT_EQ(balls[1]->state_style(ui::KitButton::Normal).fill, ui::darkened(purple, 0.78));
    EXPECT_EQ(balls[1]->state_style(ui::KitButton::Normal).border_color, ui::lightened(purple, 0.14));
    EXPECT_EQ(balls[1]->state_style(ui::KitButton::Normal).shadow_size, 0);
    EXPECT_EQ(balls[1]->height(), 60) << "64 through the kit's height scaling on a phone";

    // The overlay keeps the game screen out of reach.
    click(game_control(*this, "plus"));
    EXPECT_EQ(read_array(c().game_state(), "history").size(), 0u) << "a press reached the game under the picker";

    // The pointers in balls date from the opening of the picker, so the press on the covered game
    // must have left it open. This press removes the picker, and balls must not be used after it.
    click(balls[1]);
    EXPECT_EQ(balances(c().game_state()), (std::vector<Money>{300, 0, 0, -300}));
    EXPECT_EQ(take_sounds(*this), std::vector<std::string>{"action:zirk_color"});
    EXPECT_EQ(picker(), nullptr) << "the picker must be gone after scoring";
    // Scoring also saves: the file already holds the same state as the one in memory.
    EXPECT_EQ(read_json(SAVE_PATH), c().game_state());
}

TEST_F(ColorBallsTest, ClosingThePickerClicksAndScoresNothing) {
    show(new_game("kolhoz", first_names(2), 100, {{0, 200}, {2, 300}}));
    // Read after show(), so that anything written while opening the game is not taken for a change
    // made by the picker.
    const auto file_before = read_file(SAVE_PATH);
    ASSERT_TRUE(click(QStringLiteral("ЦВЕТНЫЕ ШАРЫ")));
    ASSERT_TRUE(click(QStringLiteral("ЗАКРЫТЬ")));
    pump();
    EXPECT_EQ(picker(), nullptr);
    // The single click belongs to ЗАКРЫТЬ, as opening the picker makes no sound.
    EXPECT_EQ(take_sounds(*this), std::vector<std::string>{"ui"});
    EXPECT_EQ(read_array(c().game_state(), "history").size(), 0u);
    EXPECT_EQ(read_file(SAVE_PATH), file_before);
}

TEST_F(ColorBallsTest, NoConfiguredBallsAnswersWithAMessage) {
    json record = new_game("kolhoz", first_names(3), 100, {{0, 200}});
    // With the key gone there are no balls at all, and the game still shows the button for several
    // balls. Pressing it must give a message instead of an empty picker.
    record.erase("color_balls");
    show(record);
    ASSERT_TRUE(click(QStringLiteral("ЦВЕТНЫЕ ШАРЫ")));
    EXPECT_EQ(picker(), nullptr);
    EXPECT_EQ(dialog_message(top_dialog()), QStringLiteral("Цветные шары не настроены"));
}

TEST_F(ColorBallsTest, MissingBallFieldsFallBackAndStillScore) {
    json record = new_game("kolhoz", first_names(2), 100, {{0, 200}, {1, 300}});
    // The first ball has no fields, so it gets the name ШАР and a cost of 0. The second keeps its
    // name and cost, but its name is outside the palette and its hex is not a hex value.
    record["color_balls"] = json::array({json::object(), {{"name", "МАЛИНОВЫЙ"}, {"hex", "crimson"}, {"cost", 70}}});
    show(record);
    ASSERT_TRUE(click(QStringLiteral("ЦВЕТНЫЕ ШАРЫ")));
    const QList<ui::KitButton*> balls = picker_balls();
    ASSERT_EQ(balls.size(), 2);
    EXPECT_EQ(balls[0]->text(), QStringLiteral("ШАР\n0 ₽"));
    EXPECT_EQ(balls[1]->text(), QStringLiteral("МАЛИНОВЫЙ\n70 ₽"));
    for (auto* b : balls) {
        EXPECT_TRUE(b->icon_pixmap().isNull()) << "no image outside the palette";
        // Both fall back to the same grey. QColor itself knows the name "crimson", so the grey
        // also shows that colour names are not accepted in this field.
        EXPECT_EQ(b->state_style(ui::KitButton::Normal).fill, ui::darkened(QColor(0x77, 0x77, 0x77), 0.78));
    }
    click(balls[1]);
    EXPECT_EQ(balances(c().game_state()), (std::vector<Money>{70, -70}));
}

// The tablet rows fit the window's width less 56, held between 300 and 500: 520 gives 464, 800
// would give 744 and stops at 500, 340 would give 284 and is raised to 300. The phone row stays at
// 300, although the same sum would give 356.
TEST_F(ColorBallsTest, ThePickerCardWidensOnTablets) {
    struct WidthCase {
        int w, h;
        int min_width;
    };
    const WidthCase cases[] = {{412, 915, 300}, {800, 1000, 500}, {520, 800, 464}, {960, 600, 500},
                               // a narrow tablet-shaped window keeps the card at 300 at least
                               {340, 500, 300}};
    for (const WidthCase& wc : cases) {
        SCOPED_TRACE(std::to_string(wc.w) + "x" + std::to_string(wc.h));
        show(new_game("kolhoz", first_names(3), 100, {{0, 200}, {2, 300}}), wc.w, wc.h);
        // Opened directly, since the button and its press are covered by the tests above. The pump
        // after it lets the layout settle before the card is measured.
        c().game_screen()._show_color_picker_dialog();
        pump();
        QWidget* card = by_name(QStringLiteral("ColorPickerCard"));
        ASSERT_NE(card, nullptr);
        EXPECT_EQ(card->minimumWidth(), wc.min_width);
        EXPECT_GE(card->width(), wc.min_width);
        // Holds for this table only, where 412 is the one phone width. The 340 by 500 window is
        // narrower and still counts as a tablet, so width alone does not decide.
        const bool tablet = wc.w != 412;
        for (auto* b : picker_balls()) {
            EXPECT_EQ(b->font().pixelSize(), tablet ? 10 : 13);
            EXPECT_EQ(b->icon_max_width(), tablet ? 18 : 28);
        }
    }
}

}  // namespace
}  // namespace zirk::testing
