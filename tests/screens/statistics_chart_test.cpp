// The chart of the players' statistics: a card between the mode buttons and the count of
// games, a line per leading player in the colours of its legend, told to a screen reader,
// inside the column at every reference size.
#include <QImage>
#include <QPointF>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "screens/support/controller_fixture.h"

#include "screens/statistics_panels.h"
#include "ui/line_chart.h"
#include "ui/widgets.h"

namespace zirk::testing {
namespace {

const QString ENTRY = QStringLiteral("СТАТИСТИКА ИГРОКОВ");

json game(const char* mode, const char* completed_at, const std::vector<std::pair<std::string, Money>>& players) {
    json list = json::array();
    for (const auto& [name, balance] : players) list.push_back(json{{"name", name}, {"balance", balance}});
    return json{{"mode", mode}, {"completed_at", completed_at}, {"players", list}, {"status", "completed"},
                {"settlement", json::array()}, {"history", json::array()}};
}

// Six players over three ZIRK games and one KOLHOZ game, newest first; Женя is sixth.
json six_players() {
    return json::array({
        game("kolhoz", "2024-05-04T20:00:00", {{"Аня", -50}, {"Боря", 50}}),
        game("zirk", "2024-05-03T20:00:00", {{"Аня", 300}, {"Боря", -100}, {"Вика", -200}}),
        game("zirk", "2024-05-02T20:00:00",
             {{"Аня", 100}, {"Боря", 200}, {"Вика", 100}, {"Гена", -100}, {"Дима", -300}}),
        game("zirk", "2024-05-01T20:00:00", {{"Гена", 150}, {"Дима", 250}, {"Женя", -400}}),
    });
}

const std::vector<QSize> REFERENCE_SIZES = {{412, 915}, {360, 780}, {600, 960}, {915, 412}, {800, 450}, {960, 600}};

class StatisticsChart : public ControllerTest {
protected:
    void open(const json& archive, int w = 412, int h = 915) {
        write_file(HISTORY_PATH, archive.dump(2));
        start(w, h);
        c()._show_completed_history();
        pump();
        ASSERT_TRUE(click(ENTRY));
        ASSERT_EQ(c().current_view(), "statistics");
    }
    ui::LineChart* chart() { return by_name<ui::LineChart>(QStringLiteral("StatisticsChart")); }
    int top_of(QWidget* w) { return w->mapTo(&c(), QPoint()).y(); }
    QRect rect_in_window(QWidget* w) { return QRect(w->mapTo(&c(), QPoint()), w->size()); }
};

// Where the chart shows a colour: the pixels close to it, as a bounding box and a count.
struct Ink {
    QRect box;
    int pixels = 0;
};

Ink ink_of(const QImage& image, const QRectF& area, const QColor& color) {
    Ink out;
    const QRect r = area.toAlignedRect().intersected(image.rect());
    for (int y = r.top(); y <= r.bottom(); ++y) {
        for (int x = r.left(); x <= r.right(); ++x) {
            const QColor p = image.pixelColor(x, y);
            if (std::abs(p.red() - color.red()) + std::abs(p.green() - color.green()) + std::abs(p.blue() - color.blue()) < 40) {
                out.box |= QRect(x, y, 1, 1);
                ++out.pixels;
            }
        }
    }
    return out;
}

TEST_F(StatisticsChart, TheCardStandsBetweenTheModesAndTheCountAndTellsWhatItShows) {
    open(six_players());
    ui::LineChart* drawn = chart();
    ASSERT_NE(drawn, nullptr);
    QWidget* card = by_name<QWidget>(QStringLiteral("StatisticsChartCard"));
    ASSERT_NE(card, nullptr);
    EXPECT_TRUE(card->isAncestorOf(drawn));
    EXPECT_NE(label(QStringLiteral("ИТОГ ПО ИГРАМ")), nullptr);
    QWidget* modes = by_name<QWidget>(QStringLiteral("StatisticsModes"));
    QWidget* games = by_name<QWidget>(QStringLiteral("StatisticsGames"));
    EXPECT_LE(top_of(modes) + modes->height(), top_of(card));
    EXPECT_LE(top_of(card) + card->height(), top_of(games));

    EXPECT_EQ(drawn->accessibleName(), "График итогов");
    // The five highest totals, as the panels order them; Женя, sixth, has no line.
    EXPECT_EQ(drawn->accessibleDescription(), "Аня: +350 ₽\nБоря: +150 ₽\nГена: +50 ₽\nДима: -50 ₽\nВика: -100 ₽");
    EXPECT_EQ(drawn->data().steps, 4);
    ASSERT_EQ(drawn->data().lines.size(), 5u);
    EXPECT_EQ(drawn->data().highest_text, "+400 ₽");
    EXPECT_EQ(drawn->data().lowest_text, "-100 ₽");

    // Each mode its own chart; a mode without games has none.
    ASSERT_TRUE(click(QStringLiteral("ЗИРК")));
    ASSERT_NE(chart(), nullptr);
    EXPECT_EQ(chart()->data().steps, 3);
    EXPECT_EQ(chart()->accessibleDescription(), "Аня: +400 ₽\nБоря: +100 ₽\nГена: +50 ₽\nДима: -50 ₽\nВика: -100 ₽");
    ASSERT_TRUE(click(QStringLiteral("КОЛХОЗ")));
    EXPECT_EQ(chart()->accessibleDescription(), "Боря: +50 ₽\nАня: -50 ₽");
    destroy();

    open(json::array({game("zirk", "2024-05-03T20:00:00", {{"Аня", 100}, {"Боря", -100}})}));
    ASSERT_NE(chart(), nullptr);
    ASSERT_TRUE(click(QStringLiteral("КОЛХОЗ")));
    EXPECT_TRUE(shows_text(QStringLiteral("Нет игр в этом режиме")));
    EXPECT_EQ(chart(), nullptr);
    EXPECT_EQ(by_name<QWidget>(QStringLiteral("StatisticsChartCard")), nullptr);
}

TEST_F(StatisticsChart, EveryLineIsDrawnInItsColourInsideTheColumnAtEveryReferenceSize) {
    json archive = six_players();
    // A name longer than the legend's row.
    archive.insert(archive.begin(), game("zirk", "2024-05-05T20:00:00",
                                         {{"Александра Константиновна Преображенская-Милославская", 500}, {"Аня", -500}}));
    for (const QSize size : REFERENCE_SIZES) {
        SCOPED_TRACE(QStringLiteral("%1x%2").arg(size.width()).arg(size.height()).toStdString());
        open(archive, size.width(), size.height());
        ui::LineChart* drawn = chart();
        ASSERT_NE(drawn, nullptr);
        QWidget* card = by_name<QWidget>(QStringLiteral("StatisticsChartCard"));
        EXPECT_TRUE(rect_in_window(card).contains(rect_in_window(drawn)));
        EXPECT_LE(rect_in_window(card).right(), size.width() - 1);
        EXPECT_GE(drawn->height(), drawn->heightForWidth(drawn->width())) << "the legend is cut off";
        EXPECT_LT(drawn->height(), size.height()) << "the chart fills more than the window";
        QWidget* panel = by_name<QWidget>(QStringLiteral("StatisticsPanel"));
        ASSERT_NE(panel, nullptr);
        EXPECT_LE(rect_in_window(card).right(), rect_in_window(panel).right()) << "wider than the panels";

        const QImage image = c().grab(rect_in_window(drawn)).toImage();  // as seen, on its card
        const QRectF plot = drawn->plot_rect();
        ASSERT_EQ(drawn->data().lines.size(), 5u);
        for (std::size_t i = 0; i < drawn->data().lines.size(); ++i) {
            const QColor color = ui::CHART_COLORS[i];
            SCOPED_TRACE(drawn->data().lines[i].name.toStdString());
            EXPECT_EQ(drawn->data().lines[i].color, color);
            // Right of the axis values and above the step numbers, the colour is the line's alone.
            const Ink line = ink_of(image, QRectF(plot.left(), 0, image.width(), plot.bottom() + 6), color);
            EXPECT_GT(line.pixels, 20) << "the line is not drawn";
            EXPECT_TRUE(plot.adjusted(-6, -6, 6, 6).toAlignedRect().contains(line.box)) << "drawn outside the plot";
            const Ink legend = ink_of(image, QRectF(0, plot.bottom() + 8, image.width(), image.height()), color);
            EXPECT_GT(legend.pixels, 5) << "the legend does not name it in its colour";
        }
    }
}

TEST_F(StatisticsChart, OneGameShowsPointsAndNoLines) {
    open(json::array({game("zirk", "2024-05-03T20:00:00", {{"Аня", 400}, {"Боря", 100}, {"Вика", -500}})}));
    ui::LineChart* drawn = chart();
    ASSERT_NE(drawn, nullptr);
    EXPECT_EQ(drawn->accessibleDescription(), "Аня: +400 ₽\nБоря: +100 ₽\nВика: -500 ₽");
    const QImage image = c().grab(rect_in_window(drawn)).toImage();  // as seen, on its card
    const QRectF plot = drawn->plot_rect().adjusted(-4, -4, 4, 4);
    for (std::size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const Ink dot = ink_of(image, plot, ui::CHART_COLORS[i]);
        EXPECT_GT(dot.pixels, 4);
        EXPECT_LE(dot.box.width(), 10) << "a line where a point belongs";
        EXPECT_LE(dot.box.height(), 10);
    }
    // The three points stand one above the other, in the order of their totals.
    const auto centre_y = [&](std::size_t i) { return ink_of(image, plot, ui::CHART_COLORS[i]).box.center().y(); };
    EXPECT_LT(centre_y(0), centre_y(1));
    EXPECT_LT(centre_y(1), centre_y(2));
}

// The picture of a chart keeps every point of a line no longer than a few per column of the
// widest chart, and of a longer one (a long archive) a few per column: the first, the lowest,
// the highest and the last of each, in order, so that it draws the same line from far fewer.
TEST(StatisticsChartPicture, KeepsAFewPointsPerColumnWithEveryExtreme) {
    struct Case {
        std::size_t games;
        bool thinned;
    };
    for (const Case k : {Case{4 * CHART_COLUMNS, false}, Case{4 * CHART_COLUMNS + 1, true}, Case{1000000, true}}) {
        SCOPED_TRACE(k.games);
        TotalsChart chart;
        chart.games = k.games;
        TotalsLine line;
        line.name = "Аня";
        WideMoney total = 0;
        for (std::size_t g = 1; g <= k.games; ++g) {
            // A zigzag with one peak and one trough far out of its swing.
            total += (g % 2 ? 50 : -40);
            if (g == k.games / 3) total += 100000;
            if (g == 2 * k.games / 3) total -= 300000;
            line.points.push_back(TotalsPoint{g, total});
        }
        const auto [low, high] = std::minmax_element(line.points.begin(), line.points.end(),
                                                     [](const TotalsPoint& a, const TotalsPoint& b) { return a.total < b.total; });
        chart.highest = high->total;
        chart.lowest = low->total;
        const TotalsPoint first = line.points.front(), last = line.points.back(), top = *high, bottom = *low;
        chart.lines.push_back(line);

        const ChartPicture picture = chart_picture(chart);
        ASSERT_EQ(picture.data.lines.size(), 1u);
        const std::vector<QPointF>& points = picture.data.lines[0].points;
        if (!k.thinned) {
            ASSERT_EQ(points.size(), k.games);
        } else {
            EXPECT_LE(points.size(), 4 * CHART_COLUMNS);
            EXPECT_GE(points.size(), CHART_COLUMNS);
        }
        EXPECT_TRUE(std::is_sorted(points.begin(), points.end(), [](const QPointF& a, const QPointF& b) { return a.x() < b.x(); }));
        const auto kept = [&points](const TotalsPoint& p) {
            return std::find(points.begin(), points.end(), QPointF(static_cast<double>(p.game), static_cast<double>(p.total))) !=
                   points.end();
        };
        EXPECT_TRUE(kept(first));
        EXPECT_TRUE(kept(last));
        EXPECT_TRUE(kept(top)) << "the highest point is lost";
        EXPECT_TRUE(kept(bottom)) << "the lowest point is lost";
    }
}

}  // namespace
}  // namespace zirk::testing
