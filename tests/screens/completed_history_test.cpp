// The completed-games screen: the archive newest first, the texts of each panel, the
// tolerance of foreign entries, the empty state and the panels made as they come into view.
#include <QImage>
#include <QScrollBar>

#include <filesystem>
#include <algorithm>
#include <cstddef>
#include <initializer_list>
#include <map>
#include <memory>
#include <set>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "screens/support/controller_fixture.h"
#include "storage/temp_folder.h"

#include "ui/widgets.h"

namespace zirk::testing {
namespace {

json game(const char* mode, const char* completed_at, std::vector<std::string> names, json settlement) {
    json g = json::object();
    if (mode != nullptr) g["mode"] = mode;
    if (completed_at != nullptr) g["completed_at"] = completed_at;
    json players = json::array();
    for (const auto& n : names) players.push_back(json{{"name", n}, {"balance", 0}});
    g["players"] = players;
    g["settlement"] = std::move(settlement);
    g["status"] = "completed";
    return g;
}

json transfer(const char* from, const char* to, json amount) {
    return json{{"from", from}, {"to", to}, {"amount", std::move(amount)}};
}

class HistoryScreen : public ControllerTest {
protected:
    void open_with(const json& archive, int w = 412, int h = 915) {
        write_file(HISTORY_PATH, archive.dump(2));
        open_as_it_is(w, h);
    }
    // Opens the screen over the archive file as it is (or none).
    void open_as_it_is(int w = 412, int h = 915) {
        start(w, h);
        c()._show_completed_history();
        pump();
    }
    // The game panels made so far, top to bottom.
    QList<QWidget*> panel_widgets() {
        QList<QWidget*> found;
        for (auto* p : c().findChildren<QWidget*>(QStringLiteral("HistoryPanel"))) found.push_back(p);
        std::sort(found.begin(), found.end(), [this](QWidget* a, QWidget* b) {
            return a->mapTo(&c(), QPoint()).y() < b->mapTo(&c(), QPoint()).y();
        });
        return found;
    }
    static QStringList lines_of(QWidget* panel) { return panel->property("history_lines").toStringList(); }
    static QColor color_of(QWidget* panel, int line) {
        return panel->property("history_line_colors").toList().value(line).value<QColor>();
    }
    static int font_of(QWidget* panel, int line) {
        return panel->property("history_line_fonts").toList().value(line).toInt();
    }
    // The panels on show, top to bottom, each as its lines of text.
    std::vector<QStringList> panels() {
        std::vector<QStringList> out;
        for (QWidget* p : panel_widgets()) {
            if (p->isVisibleTo(&c())) out.push_back(lines_of(p));
        }
        return out;
    }
    // The panels that exist now, by their place in the archive (0: the newest).
    std::map<qulonglong, QWidget*> panels_by_index() {
        std::map<qulonglong, QWidget*> out;
        for (QWidget* p : panel_widgets()) {
            if (p->isVisibleTo(&c())) out[p->property("zirk_history_index").toULongLong()] = p;
        }
        return out;
    }
    // The panels that exist follow one another with none missing, stand one under the other
    // with the column's gap, as wide as the list, and cover the view (from the list's start or
    // the view's top to its end or the view's bottom).
    void expect_panels_cover_the_view(QWidget* list, const std::map<qulonglong, QWidget*>& made, std::size_t games) {
        ASSERT_FALSE(made.empty());
        const int gap = c().scaffold().screen()->spacing();
        QWidget* prev = nullptr;
        qulonglong prev_index = 0;
        for (const auto& [index, p] : made) {
            ASSERT_EQ(p->width(), list->width());
            if (prev != nullptr) {
                ASSERT_EQ(index, prev_index + 1) << "a panel is missing between the ones made";
                ASSERT_EQ(p->y(), prev->geometry().bottom() + 1 + gap) << "panel " << index;
            }
            prev = p;
            prev_index = index;
        }
        QWidget* viewport = c().current_scroll()->viewport();
        const int first_top = made.begin()->second->mapTo(viewport, QPoint()).y();
        QWidget* last = made.rbegin()->second;
        const int last_bottom = last->mapTo(viewport, QPoint(0, last->height())).y();
        if (made.begin()->first > 0) {
            EXPECT_LE(first_top, 0) << "the top of the view shows no panel";
        }
        if (made.rbegin()->first + 1 < games) {
            EXPECT_GE(last_bottom, viewport->height()) << "the bottom of the view shows no panel";
        }
    }
    // The height a kit panel holding one kit label per line of `panel` takes at the panel's
    // width: the game panels are drawn in its place and must stand exactly as it would.
    int kit_panel_height(QWidget* panel) {
        const QStringList lines = lines_of(panel);
        const bool gold = color_of(panel, 0) == ui::GOLD && panel->property("history_border_color").value<QColor>() ==
                                                                ui::panel_style(c()._vp(), ui::Accent::Gold, false).border_color;
        std::unique_ptr<ui::PanelVBox> kit(c()._panel(nullptr, gold ? ui::Accent::Gold : ui::Accent::Green));
        for (int i = 0; i < lines.size(); ++i) kit->add(c()._label(nullptr, lines[i], font_of(panel, i), color_of(panel, i)));
        return kit->hasHeightForWidth() ? kit->heightForWidth(panel->width()) : kit->minimumSizeHint().height();
    }
};

TEST_F(HistoryScreen, NoArchiveShowsTheEmptyLine) {
    for (const char* content : {static_cast<const char*>(nullptr), "{\"mode\": \"zirk\"}", "not json", "[]"}) {
        SCOPED_TRACE(content ? content : "no file");
        QFile::remove(path_of(HISTORY_PATH));
        if (content) write_file(HISTORY_PATH, content);
        open_as_it_is();
        EXPECT_EQ(c().current_view(), "history");
        EXPECT_NE(by_name(QStringLiteral("HeaderBar")), nullptr);
        EXPECT_TRUE(shows_text(QStringLiteral("ИСТОРИЯ ИГР")));
        auto* empty = qobject_cast<ui::KitLabel*>(label(QStringLiteral("Сохранённых игр пока нет")));
        ASSERT_NE(empty, nullptr);
        EXPECT_EQ(empty->color(), ui::MUTED);
        EXPECT_EQ(empty->font().pixelSize(), 16);
        EXPECT_TRUE(panels().empty());
        destroy();
    }
}

TEST_F(HistoryScreen, ListsTheGamesNewestFirstWithTheirTexts) {
    const json archive = json::array({
        game("kolhoz", "2024-05-03T23:41:07", {"Иван", "Пётр", "Сергей"},
             json::array({transfer("Иван", "Пётр", 350), transfer("Сергей", "Пётр", 350.9)})),
        game(nullptr, "2024-05-01T20:12:09", {"Аня", "Боря"}, json::array()),
    });
    open_with(archive);
    const auto shown = panels();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0], (QStringList{"КОЛХОЗ  •  2024-05-03T23:41:07", "Иван, Пётр, Сергей", "Иван → Пётр: 350 ₽",
                                     "Сергей → Пётр: 350 ₽"}));
    EXPECT_EQ(shown[1], (QStringList{"ЗИРК  •  2024-05-01T20:12:09", "Аня, Боря", "Никто никому не должен"}));

    // Gold for ZIRK (a missing mode included), green otherwise; the colours and sizes of the lines.
    QList<QWidget*> ps = panel_widgets();
    ASSERT_EQ(ps.size(), 2);
    EXPECT_EQ(ps[0]->property("history_border_color").value<QColor>(), QColor(0x1d, 0x6f, 0x4b));
    EXPECT_EQ(ps[1]->property("history_border_color").value<QColor>(), QColor(0x7c, 0x61, 0x28));
    EXPECT_EQ(color_of(ps[0], 0), ui::GOLD);
    EXPECT_EQ(font_of(ps[0], 0), 14);
    EXPECT_EQ(color_of(ps[0], 1), ui::TEXT);
    EXPECT_EQ(font_of(ps[0], 1), 13);
    EXPECT_EQ(color_of(ps[0], 2), ui::TEXT);
    EXPECT_EQ(font_of(ps[0], 2), 12);
    EXPECT_EQ(color_of(ps[1], 2), ui::MUTED);
    EXPECT_EQ(font_of(ps[1], 2), 12);
    // A screen reader reads each panel: the title as its name, the other lines as its description.
    EXPECT_EQ(ps[0]->accessibleName(), "КОЛХОЗ  •  2024-05-03T23:41:07");
    EXPECT_EQ(ps[0]->accessibleDescription(), "Иван, Пётр, Сергей\nИван → Пётр: 350 ₽\nСергей → Пётр: 350 ₽");

    ASSERT_TRUE(click(QStringLiteral("Назад")));
    EXPECT_EQ(c().current_view(), "home");
}

// The archive is read on a thread of its own: until it is there the list's place says so,
// and the view is live, its back arrow above all.
TEST_F(HistoryScreen, TheListsPlaceSaysItIsLoadingAndTheBackArrowStaysLive) {
    // An archive long enough to take a while to read: two hundred thousand short games,
    // a list taller than any widget may be.
    std::string text = "[";
    for (int i = 0; i < 200000; ++i) text += i ? ", {\"mode\": \"zirk\"}" : "{\"mode\": \"zirk\"}";
    write_file(HISTORY_PATH, text + "]");
    start();
    for (const bool statistics : {false, true}) {
        SCOPED_TRACE(statistics ? "statistics" : "completed games");
        statistics ? c()._show_statistics() : c()._show_completed_history();
        // The frame, without waiting for the read.
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        EXPECT_NE(label(QStringLiteral("Загрузка истории…")), nullptr);
        ASSERT_NE(by_name(QStringLiteral("HeaderBar")), nullptr);
        QAbstractButton* back = button(QStringLiteral("Назад"));
        ASSERT_NE(back, nullptr);
        EXPECT_TRUE(back->isEnabled());
        click(back);
        EXPECT_EQ(c().current_view(), statistics ? "history" : "home");
        pump();
        // The read of the view left comes back into nothing.
        EXPECT_EQ(by_name(QStringLiteral("StatisticsGames")), nullptr);
        EXPECT_EQ(by_name(QStringLiteral("HistoryList")) != nullptr, statistics);
    }
    c()._show_completed_history();
    pump();
    EXPECT_EQ(label(QStringLiteral("Загрузка истории…")), nullptr);
    EXPECT_FALSE(panels().empty());
    c()._show_statistics();
    pump();
    EXPECT_EQ(label(QStringLiteral("Загрузка истории…")), nullptr);
    EXPECT_NE(label(QStringLiteral("Игр: 200000")), nullptr);
}

// A file the app may not read is not an empty archive: every view says so.
TEST_F(HistoryScreen, AnArchiveThatCannotBeReadIsSaidSo) {
    for (const auto make : {make_unopenable, make_unreadable}) {
        write_file(HISTORY_PATH, "[]");
        make(std::filesystem::path(path_of(HISTORY_PATH).toStdString()));
        open_as_it_is();
        EXPECT_NE(label(QStringLiteral("Не удалось прочитать историю игр.")), nullptr);
        EXPECT_EQ(label(QStringLiteral("Сохранённых игр пока нет")), nullptr);
        c()._show_statistics();
        pump();
        EXPECT_NE(label(QStringLiteral("Не удалось прочитать историю игр.")), nullptr);
        destroy();
        std::filesystem::remove(path_of(HISTORY_PATH).toStdString());
    }
}

TEST_F(HistoryScreen, ForeignEntriesAndMissingKeys) {
    json created_only = game("zirk", nullptr, {"Аня"}, json::array());
    created_only["created_at"] = "2024-04-01T10:00:00";
    json players_mixed = game("kolhoz", "2024-04-02T10:00:00", {"Вика"}, json::array({"junk", transfer("Вика", "Гоша", "120")}));
    players_mixed["players"].push_back(17);
    players_mixed["players"].push_back(json{{"balance", 5}});  // a player without a name
    json not_arrays = game("zirk", "2024-04-03T10:00:00", {}, json::array());
    not_arrays["players"] = "Аня, Боря";
    not_arrays["settlement"] = json{{"from", "x"}};
    const json archive = json::array({42, created_only, "text", nullptr, game("zirk", nullptr, {"Лёша"}, json::array()),
                                      players_mixed, not_arrays, json::array({1, 2})});
    open_with(archive);
    const auto shown = panels();
    ASSERT_EQ(shown.size(), 4u) << "entries that are not objects are passed over";
    EXPECT_EQ(shown[0][0], "ЗИРК  •  2024-04-01T10:00:00");
    EXPECT_EQ(shown[1][0], "ЗИРК  •  ") << "with neither time the title ends after the bullet";
    EXPECT_EQ(shown[2], (QStringList{"КОЛХОЗ  •  2024-04-02T10:00:00", "Вика, ", "Вика → Гоша: 120 ₽"}));
    EXPECT_EQ(shown[3], (QStringList{"ЗИРК  •  2024-04-03T10:00:00", "", "Никто никому не должен"}));

    // Nothing but foreign entries: the header alone, not the empty-archive line.
    destroy();
    open_with(json::array({1, "two", json::array()}));
    EXPECT_TRUE(panels().empty());
    EXPECT_EQ(label(QStringLiteral("Сохранённых игр пока нет")), nullptr);
    EXPECT_NE(by_name(QStringLiteral("HeaderBar")), nullptr);
}

TEST_F(HistoryScreen, ALongArchiveScrollsOverItsWholeHeightAndMakesPanelsAsTheyCome) {
    const std::vector<std::vector<std::string>> casts = {
        {"Иван", "Пётр"},
        {"Константин", "Александра", "Владимир", "Екатерина", "Святослав"},
        {"Аня", "Боря", "Вика"},
        {"Очень-очень-длинное-имя-без-пробелов-которое-не-влезет", "Гоша"},
        // A combining accent, a character from outside the font's range and a tab: measured
        // the slow way, by a kit label.
        {"Йо\u0301жик", "Лёша🎱", "Ё\tЙ"},
        {"Ёжик Йогурт Щука Юла", "Ъ", "Ь", "Ф", "Ы"},
    };
    json archive = json::array();
    for (int i = 0; i < 300; ++i) {
        const auto& names = casts[static_cast<std::size_t>(i) % casts.size()];
        json transfers = json::array();
        for (std::size_t k = 1; k < names.size() && i % 5 != 0; ++k) {
            transfers.push_back(transfer(names[k].c_str(), names[0].c_str(), 100 * (i + 1)));
        }
        archive.push_back(game(i % 3 ? "zirk" : "kolhoz", "2024-05-03T23:41:07", names, transfers));
    }
    open_with(archive, 360, 780);
    QWidget* list = by_name(QStringLiteral("HistoryList"));
    ASSERT_NE(list, nullptr);
    const int made_at_open = list->property("built_panels").toInt();
    EXPECT_GT(made_at_open, 0);
    EXPECT_LT(made_at_open, 60) << "the panels far below the view are made later";

    // Scrolled through half a screen at a time: every panel comes into view once, as high as
    // a kit panel with its lines, and only the panels near the view exist.
    QScrollBar* bar = c().current_scroll()->verticalScrollBar();
    std::set<qulonglong> seen;
    int most_at_once = 0;
    for (int value = 0;; value = std::min(bar->maximum(), value + std::max(1, bar->pageStep() / 2))) {
        bar->setValue(value);
        pump();
        const std::map<qulonglong, QWidget*> made = panels_by_index();
        ASSERT_NO_FATAL_FAILURE(expect_panels_cover_the_view(list, made, 300));
        most_at_once = std::max(most_at_once, static_cast<int>(made.size()));
        for (const auto& [index, p] : made) {
            if (!seen.insert(index).second) continue;
            ASSERT_EQ(p->height(), kit_panel_height(p))
                << lines_of(p).join(" | ").toStdString()
                << ": the panel is not as high as a kit panel with these lines (cut-off or misplaced text)";
        }
        if (value == bar->maximum()) break;
    }
    EXPECT_EQ(seen.size(), 300u) << "every panel is there once scrolled to";
    EXPECT_LT(most_at_once, 60) << "the panels far from the view are let go";

    // The newest game is at the top, the oldest at the end, which ends the list in view.
    const std::map<qulonglong, QWidget*> at_end = panels_by_index();
    ASSERT_FALSE(at_end.empty());
    QWidget* last = at_end.rbegin()->second;
    EXPECT_EQ(at_end.rbegin()->first, 299u);
    EXPECT_EQ(lines_of(last).value(1), "Ёжик Йогурт Щука Юла, Ъ, Ь, Ф, Ы");
    EXPECT_EQ(last->geometry().bottom() + 1, list->height());
    const QPoint bottom = last->mapTo(c().current_scroll()->viewport(), QPoint(0, last->height()));
    EXPECT_LE(bottom.y(), c().current_scroll()->viewport()->height());
    bar->setValue(0);
    pump();
    const std::map<qulonglong, QWidget*> at_top = panels_by_index();
    ASSERT_FALSE(at_top.empty());
    EXPECT_EQ(at_top.begin()->first, 0u);
    EXPECT_EQ(lines_of(at_top.begin()->second).value(1), "Иван, Пётр");
    EXPECT_EQ(at_top.begin()->second->y(), 0);
}

// A list taller than any widget may be (QWIDGETSIZE_MAX): the list stays within it and its
// panels slide along, so that both ends of the archive are reached at the scroll bar's ends,
// every position shows the panels in order, and a small step moves them the same way.
TEST_F(HistoryScreen, AListTallerThanAnyWidgetReachesBothEnds) {
    constexpr int GAMES = 300000;
    std::string text = "[";
    for (int i = 0; i < GAMES; ++i) {
        text += i ? ", " : "";
        text += "{\"mode\": \"zirk\", \"completed_at\": \"" + std::to_string(i) + "\"}";
    }
    write_file(HISTORY_PATH, text + "]");
    open_as_it_is(360, 780);
    QWidget* list = by_name(QStringLiteral("HistoryList"));
    ASSERT_NE(list, nullptr);
    QScrollBar* bar = c().current_scroll()->verticalScrollBar();
    // Until every panel is measured.
    for (int round = 0; round < 2000 && list->property("measured_all").toBool() == false; ++round) pump();
    EXPECT_LE(list->height(), QWIDGETSIZE_MAX);
    const auto title_at = [](const std::map<qulonglong, QWidget*>& made, qulonglong index) {
        const auto found = made.find(index);
        return found == made.end() ? QString() : lines_of(found->second).value(0);
    };
    bar->setValue(0);
    pump();
    std::map<qulonglong, QWidget*> made = panels_by_index();
    ASSERT_NO_FATAL_FAILURE(expect_panels_cover_the_view(list, made, GAMES));
    EXPECT_EQ(made.begin()->first, 0u);
    EXPECT_EQ(title_at(made, 0), "ЗИРК  •  0");

    for (const int step : {bar->maximum() / 3, bar->maximum() / 2, bar->maximum() - 5, bar->maximum()}) {
        SCOPED_TRACE(step);
        bar->setValue(step);
        pump();
        made = panels_by_index();
        ASSERT_NO_FATAL_FAILURE(expect_panels_cover_the_view(list, made, GAMES));
        EXPECT_LT(made.size(), 40u);
    }
    EXPECT_EQ(made.rbegin()->first, static_cast<qulonglong>(GAMES - 1));
    EXPECT_EQ(title_at(made, GAMES - 1), QStringLiteral("ЗИРК  •  %1").arg(GAMES - 1));
    QWidget* last = made.rbegin()->second;
    EXPECT_EQ(last->mapTo(c().current_scroll()->viewport(), QPoint(0, last->height())).y(),
              c().current_scroll()->viewport()->height());

    // A small step up from the middle moves the panels down, by at least the step.
    bar->setValue(bar->maximum() / 2);
    pump();
    made = panels_by_index();
    const qulonglong anchor = made.begin()->first + 2;
    const auto at_of = [this](QWidget* p) { return p->mapTo(c().current_scroll()->viewport(), QPoint()).y(); };
    ASSERT_TRUE(made.count(anchor));
    const int before = at_of(made[anchor]);
    bar->setValue(bar->value() - 40);
    pump();
    made = panels_by_index();
    ASSERT_TRUE(made.count(anchor));
    EXPECT_GE(at_of(made[anchor]) - before, 40);
    EXPECT_LE(at_of(made[anchor]) - before, 80) << "the panels run far ahead of the finger";
}

// A panel paints what a kit panel holding one kit label per line paints, pixel for pixel:
// plain lines, marks above the line box, a name wrapped inside a word, a right-to-left name.
TEST_F(HistoryScreen, APanelPaintsAsAKitPanelWithKitLabels) {
    std::string long_name;
    for (int i = 0; i < 60; ++i) long_name += "Ж";
    open_with(json::array({
                  game("zirk", "2024-05-03T23:41:07", {"Иван", "Пётр"}, json::array({transfer("Иван", "Пётр", 350)})),
                  game("kolhoz", "2024-05-02T10:00:00", {"Ёжик Йогурт", "Щука"}, json::array()),
                  game("zirk", "2024-05-01T10:00:00", {long_name, "Гоша"}, json::array({transfer(long_name.c_str(), "Гоша", 5)})),
                  game("kolhoz", "2024-04-30T10:00:00", {"\u05d0\u05d1\u05d2", "Аня"}, json::array()),
              }),
              360, 780);
    const std::map<qulonglong, QWidget*> made = panels_by_index();
    ASSERT_EQ(made.size(), 4u);
    for (const auto& [index, panel] : made) {
        SCOPED_TRACE(index);
        const QStringList lines = lines_of(panel);
        const bool gold = index % 2 == 0;
        std::unique_ptr<ui::PanelVBox> kit(c()._panel(nullptr, gold ? ui::Accent::Gold : ui::Accent::Green));
        for (int i = 0; i < lines.size(); ++i) kit->add(c()._label(kit.get(), lines[i], font_of(panel, i), color_of(panel, i)));
        kit->resize(panel->size());
        kit->ensurePolished();
        const QImage drawn = panel->grab().toImage();
        const QImage expected = kit->grab().toImage().convertToFormat(drawn.format());
        ASSERT_EQ(drawn.size(), expected.size());
        EXPECT_TRUE(drawn == expected) << lines.join(" | ").toStdString() << ": the panel paints otherwise than a kit panel";
    }
}

TEST_F(HistoryScreen, ALongNameWithoutSpacesBreaksInsideThePanel) {
    std::string name;
    for (int i = 0; i < 60; ++i) name += "Ж";
    open_with(json::array({game("zirk", "2024-05-03T23:41:07", {name, "Гоша"},
                                json::array({transfer(name.c_str(), "Гоша", 350)}))}),
              360, 780);
    QList<QWidget*> ps = panel_widgets();
    ASSERT_EQ(ps.size(), 1);
    QWidget* viewport = c().current_scroll()->viewport();
    EXPECT_LE(ps[0]->mapTo(viewport, QPoint(ps[0]->width(), 0)).x(), viewport->width())
        << "the panel runs past the right edge of the screen and the names are cut off";
    EXPECT_EQ(c().current_scroll()->horizontalScrollBar()->maximum(), 0);
    const QStringList lines = lines_of(ps[0]);
    const QVariantList heights = ps[0]->property("history_line_heights").toList();
    ASSERT_EQ(lines.size(), 3);
    ASSERT_EQ(heights.size(), 3);
    for (int i : {1, 2}) {
        EXPECT_GE(heights[i].toDouble(), 2 * heights[0].toDouble() * 12 / 14)
            << lines[i].left(8).toStdString() << " was not broken into lines";
    }
    EXPECT_EQ(ps[0]->height(), kit_panel_height(ps[0]));
}

// No game has more than five players, nor a settlement more transfers than the 20 ordered
// pairs of five: of longer lists in a damaged file the panel shows that many and then "…"
// (a line of all 100 000 names, or 100 000 transfer lines, took over a second to lay out).
TEST_F(HistoryScreen, ListsLongerThanAnyGameHasEndInAnEllipsis) {
    struct Case {
        int players;
        int transfers;
        QString names;
        int transfer_lines;  // "…" included
    };
    const std::vector<Case> cases = {
        {2, 1, "P0, P1", 1},
        {5, 20, "P0, P1, P2, P3, P4", 20},
        {6, 21, "P0, P1, P2, P3, P4, …", 21},
        {100000, 100000, "P0, P1, P2, P3, P4, …", 21},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.players);
        std::vector<std::string> names;
        for (int i = 0; i < k.players; ++i) names.push_back("P" + std::to_string(i));
        json settlement = json::array();
        for (int i = 0; i < k.transfers; ++i) settlement.push_back(transfer("P1", "P0", i + 1));
        open_with(json::array({game("zirk", "2024-05-03T23:41:07", names, settlement)}));
        const std::vector<QStringList> shown = panels();
        ASSERT_EQ(shown.size(), 1u);
        ASSERT_EQ(shown[0].size(), 2 + k.transfer_lines);
        EXPECT_EQ(shown[0][1].toStdString(), k.names.toStdString());
        EXPECT_EQ(shown[0][2].toStdString(), "P1 → P0: 1 ₽");
        const bool cut = k.transfers > 20;
        EXPECT_EQ(shown[0].back().toStdString(), cut ? "…" : "P1 → P0: " + std::to_string(k.transfers) + " ₽");
    }
}

// The screen reads of each game only what its panels show, stepping over the rest (the log
// above all); an entry that cannot be read hides only itself, and is counted above the list.
TEST_F(HistoryScreen, ReadsTheArchiveEntryByEntry) {
    struct Case {
        const char* what;
        std::string text;
        QStringList titles;
        int unread;  // the entries passed over; none and no titles: the empty-archive line
    };
    const std::vector<Case> cases = {
        {"escaped key, repeated key, brackets and quotes inside a skipped log",
         R"([{"mod\u0065": "kolhoz", "completed_at": "A", "log": [{"text": "a \"q\" \\ } ] { [ \\"}, 1.5e3, null],)"
         R"( "completed_at": "B\u00e9", "players": [{"name": "Я"}]}])",
         {"КОЛХОЗ  •  Bé"}, 0},
        {"byte order mark, entries that are not games",
         "\xEF\xBB\xBF [ {\"mode\":\"zirk\",\"created_at\":\"C\"} , 5, [1, {\"mode\": \"kolhoz\"}], \"x\" ]",
         {"ЗИРК  •  C"}, 3},
        {"cut off: the games before the cut", R"([{"mode": "zirk"}, {"mode": "kol)", {"ЗИРК  •  "}, 0},
        {"text after the array", R"([{"mode": "zirk"}] x)", {"ЗИРК  •  "}, 0},
        {"a lone surrogate in a skipped log", R"([{"mode": "zirk", "log": ["\ud800"]}])", {"ЗИРК  •  "}, 0},
        {"broken UTF-8 in a skipped log", "[{\"mode\": \"zirk\", \"log\": [\"\xC3\x28\"]}]", {"ЗИРК  •  "}, 0},
        {"a number too large in a skipped log", R"([{"mode": "kolhoz", "log": [1e999]}, {"mode": "zirk"}])", {"ЗИРК  •  "}, 1},
        {"an object, not an array", R"({"mode": "zirk"})", {}, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        write_file(HISTORY_PATH, k.text);
        open_as_it_is();
        QStringList titles;
        for (const QStringList& p : panels()) titles << p.value(0);
        EXPECT_EQ(titles, k.titles);
        EXPECT_EQ(label(QStringLiteral("Сохранённых игр пока нет")) != nullptr, k.titles.isEmpty() && k.unread == 0);
        const QString unread = QStringLiteral("Не удалось прочитать игр: %1. Они сохранены в файле без изменений.").arg(k.unread);
        EXPECT_EQ(label(unread) != nullptr, k.unread > 0);
        destroy();
    }
}

}  // namespace
}  // namespace zirk::testing
