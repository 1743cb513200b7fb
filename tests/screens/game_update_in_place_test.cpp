// After every scoring action and every undo the game view must be exactly the view that a
// build of the same record gives: the same pixels and the same accessibility tree (roles,
// names, descriptions and geometry of every accessible object). One window is only pressed
// (its view is updated in place wherever that is possible); a second window builds the
// record anew after each press; the two are compared at every step, in every layout.
#include <cstddef>
#include <functional>
#include <iterator>
#include <string>
#include <vector>
#include <algorithm>
#include <cstddef>
#include <type_traits>

#include <QAccessible>
#include <QCursor>
#include <QPointer>
#include <QScrollBar>

#include "screens/game_test_support.h"

namespace zirk::testing {
namespace {

struct ViewPicture {
    QImage pixels;
    QStringList tree;
};

void walk(QAccessibleInterface* node, const QPoint& origin, int depth, QStringList& out) {
    if (node == nullptr || depth > 64) return;
    const QRect r = node->rect().translated(-origin);
    out << QStringLiteral("%1%2 \"%3\" \"%4\" %5,%6 %7x%8")
               .arg(QString(depth * 2, QLatin1Char(' ')))
               .arg(static_cast<int>(node->role()))
               .arg(node->text(QAccessible::Name), node->text(QAccessible::Description))
               .arg(r.x())
               .arg(r.y())
               .arg(r.width())
               .arg(r.height());
    for (int k = 0; k < node->childCount(); ++k) walk(node->child(k), origin, depth + 1, out);
}

// The app's logo (in the header, behind the game, beside the landscape board) is drawn from
// a decoded copy that depends on the sizes the process drew the logo at before (the picture
// cache keeps one decoded size per picture), so two windows of one process may shade it a
// step apart. The logos are left out of the pixels and compared by their places instead.
ViewPicture picture(ControllerHarness& h) {
    h.pump();
    ViewPicture p;
    QList<ImageBox*> logos;
    for (ImageBox* box : h.c().findChildren<ImageBox*>()) {
        if (box->path() != QLatin1String("assets/zirk_logo.png") || !box->isVisibleTo(&h.c())) continue;
        const QPoint at = box->mapTo(&h.c(), QPoint());
        p.tree << QStringLiteral("logo %1,%2 %3x%4").arg(at.x()).arg(at.y()).arg(box->width()).arg(box->height());
        logos << box;
    }
    for (ImageBox* logo : logos) logo->setVisible(false);
    p.pixels = h.c().grab().toImage();
    for (QWidget* logo : logos) logo->setVisible(true);
    h.pump();
    QAccessibleInterface* root = QAccessible::queryAccessibleInterface(&h.c());
    walk(root, root != nullptr ? root->rect().topLeft() : QPoint(), 0, p.tree);
    return p;
}

// The first line where two trees part, for the message of a failure.
QString first_difference(const QStringList& a, const QStringList& b) {
    for (qsizetype k = 0; k < std::max(a.size(), b.size()); ++k) {
        const QString x = k < a.size() ? a[k] : QStringLiteral("(none)");
        const QString y = k < b.size() ? b[k] : QStringLiteral("(none)");
        if (x != y) return QStringLiteral("line %1:\n  pressed: %2\n  built:   %3").arg(k).arg(x, y);
    }
    return {};
}

// The smallest rectangle holding every pixel that differs, as text.
std::string differing_area(const QImage& a, const QImage& b) {
    if (a.size() != b.size()) return "images of different sizes";
    QRect area;
    const QImage x = a.convertToFormat(QImage::Format_ARGB32), y = b.convertToFormat(QImage::Format_ARGB32);
    for (int row = 0; row < x.height(); ++row) {
        for (int col = 0; col < x.width(); ++col) {
            if (x.pixel(col, row) != y.pixel(col, row)) area |= QRect(col, row, 1, 1);
        }
    }
    return QStringLiteral("%1,%2 %3x%4").arg(area.x()).arg(area.y()).arg(area.width()).arg(area.height()).toStdString();
}

struct Layout {
    int w, h;
};

// The reference windows, and three upright phones where the scroll decision is close: a
// short one (four players scroll), a small one (a wrapped name overflows the column), and
// one whose standing column holds three players until the current name takes three lines.
constexpr Layout LAYOUTS[] = {{412, 915}, {600, 960}, {915, 412}, {800, 450}, {960, 600},
                              {412, 820}, {360, 640}, {412, 760}};

struct Game {
    const char* title;
    std::function<json()> record;
    bool plain_names = true;
};

json with_names(json record, const std::vector<std::string>& names) {
    for (std::size_t k = 0; k < names.size(); ++k) record["players"][k]["name"] = names[k];
    return record;
}

const std::vector<Game>& games() {
    static const std::vector<Game> GAMES = {
        {"zirk_2", [] { return new_game("zirk", first_names(2)); }},
        {"zirk_5", [] { return new_game("zirk", first_names(5)); }},
        {"kolhoz_5_4colours",
         [] { return new_game("kolhoz", first_names(5), 100, {{0, 200}, {1, 250}, {2, 300}, {3, 350}}); }},
        {"kolhoz_3_1colour", [] { return new_game("kolhoz", first_names(3), 100, {{2, 300}}); }},
        // Names that wrap onto two lines on the current-player card, one of them long
        // enough to be laid out as wrapping text everywhere, and one that is cut off.
        {"zirk_4_long_names",
         [] {
             return with_names(new_game("zirk", first_names(4)),
                               {"Ян", "Константин Константинопольский",
                                "Александра Владимировна Святославская-Ли", "Сверхдлинноеимябезпробеловвообщеникаких"});
         },
         false},
        // A turn from a short name to one of three lines on the card: the card grows by two
        // lines, which a standing column may no longer hold.
        {"kolhoz_3_long_name",
         [] {
             return with_names(new_game("kolhoz", first_names(3), 100, {{2, 300}}),
                               {"Ян", "Александра Владимировна Святославская-Ли", "Борис"});
         },
         false},
    };
    return GAMES;
}

// One step at the table, by a real press on the view on show (false when the view shows
// no such control).
using Step = const char*;
constexpr Step STEPS[] = {"undo", "plus", "penalty", "pot", "next", "reverse", "plus", "next", "undo",
                          "undo", "next", "penalty", "next", "pot", "next", "undo", "reverse", "next",
                          "plus", "next", "next", "undo", "undo", "undo", "penalty"};

bool press(ControllerHarness& h, const std::string& step) {
    auto click_named = [&h](const QString& name) {
        QAbstractButton* b = h.by_name<QAbstractButton>(name);
        if (b == nullptr) return false;
        b->click();
        return true;
    };
    if (step != "pot") return click_named(QStringLiteral("Game_") + QString::fromStdString(step));
    if (is_zirk(h.c().game_state())) return click_named(QStringLiteral("Game_zirk"));
    if (click_named(QStringLiteral("SingleColorButton"))) return true;
    // The picker opens over the game; its second ball scores, and the picker must go.
    if (!click_named(QStringLiteral("MultiColorButton"))) return false;
    h.pump();
    const auto balls = h.all_named<QAbstractButton>(QStringLiteral("ColorPickerBall"));
    if (balls.size() < 2) return false;
    balls[1]->click();
    return true;
}

// One window size and one game: cases of their own, which ctest runs in shards side by side.
struct InPlaceCase {
    std::size_t layout, game;
};

std::vector<InPlaceCase> in_place_cases() {
    std::vector<InPlaceCase> cases;
    for (std::size_t l = 0; l < std::size(LAYOUTS); ++l) {
        for (std::size_t g = 0; g < games().size(); ++g) cases.push_back({l, g});
    }
    return cases;
}

class GameUpdateInPlaceTest : public ::testing::TestWithParam<InPlaceCase> {};

TEST_P(GameUpdateInPlaceTest, EveryActionAndUndoLeavesTheViewABuildOfTheRecordGives) {
    const Layout& layout = LAYOUTS[GetParam().layout];
    const Game& game = games()[GetParam().game];
    SCOPED_TRACE(QStringLiteral("%1x%2 %3").arg(layout.w).arg(layout.h).arg(game.title).toStdString());
    // The pointer rests outside both windows: no control under it shows its hover look.
    QCursor::setPos(5000, 5000);
    ControllerHarness pressed, built;
    pressed.start(layout.w, layout.h);
    built.start(layout.w, layout.h);
    pressed.c()._show_game(game.record());
    built.c()._show_game(game.record());
    {
        // The two windows agree to begin with.
        const ViewPicture a = picture(pressed), b = picture(built);
        ASSERT_EQ(a.tree, b.tree);
        ASSERT_TRUE(a.pixels == b.pixels) << "at the start, the pixels differ in " << differing_area(a.pixels, b.pixels);
    }
    int in_place = 0, steps = 0;
    for (Step step : STEPS) {
        SCOPED_TRACE(step);
        // A scrolled column: a build shows its top.
        if (QScrollArea* scroll = pressed.c().current_scroll()) scroll->verticalScrollBar()->setValue(40);
        QPointer<QWidget> card = pressed.by_name<QWidget>(QStringLiteral("CurrentPlayerCard"));
        const json before = pressed.c().game_state();
        ASSERT_TRUE(press(pressed, step));
        const ViewPicture after_press = picture(pressed);
        ASSERT_EQ(pressed.c().current_view(), "game");
        // An undo with nothing to undo only says so, over the view as it was; the
        // next press sweeps its message away.
        if (pressed.c().game_state() == before) continue;
        ++steps;
        if (card && card->isVisible()) ++in_place;

        const json record = pressed.c().game_state();
        built.c()._show_game(record);
        const ViewPicture after_build = picture(built);
        EXPECT_EQ(built.c().game_state(), record);
        ASSERT_TRUE(after_press.tree == after_build.tree) << first_difference(after_press.tree, after_build.tree).toStdString();
        ASSERT_TRUE(after_press.pixels == after_build.pixels)
            << "the pixels differ in " << differing_area(after_press.pixels, after_build.pixels);
        // The press returned with its record on disk.
        const json stored = pressed.read_json(SAVE_PATH);
        EXPECT_EQ(stored.value("players", json()), record["players"]);
        EXPECT_EQ(stored.value("current_index", json()), record["current_index"]);
        EXPECT_EQ(stored.value("history", json()).size(), record["history"].size());
    }
    // Plain names fit their places at every turn: those views are never built anew
    // (sideways on a phone the meta line wraps by its text, and a text that crosses
    // the wrapping length is built anew).
    const bool phone_sideways = layout.w > layout.h && layout.w >= 1.72 * layout.h;
    if (game.plain_names && !(layout.w == 360 && layout.h == 640) && !phone_sideways) {
        EXPECT_EQ(in_place, steps);
    }
}

INSTANTIATE_TEST_SUITE_P(SizesAndGames, GameUpdateInPlaceTest, ::testing::ValuesIn(in_place_cases()),
                         [](const ::testing::TestParamInfo<InPlaceCase>& case_info) {
                             const Layout& l = LAYOUTS[case_info.param.layout];
                             return std::to_string(l.w) + "x" + std::to_string(l.h) + "_" +
                                    games()[case_info.param.game].title;
                         });

}  // namespace
}  // namespace zirk::testing
