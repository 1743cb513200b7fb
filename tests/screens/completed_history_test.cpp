// The completed-games screen: the archive newest first, the texts of each panel, the
// tolerance of foreign entries, the empty state and the panels made as they come into view.
#include <QScrollBar>

#include "screens/support/controller_fixture.h"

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
    void open_with(const std::optional<json>& archive, int w = 412, int h = 915) {
        if (archive) write_file(HISTORY_PATH, archive->dump(2));
        start(w, h);
        c()._show_completed_history();
        pump();
    }
    // The panels on show, top to bottom, each as its lines of text.
    std::vector<QStringList> panels() {
        QList<ui::PanelVBox*> found;
        for (auto* p : all<ui::PanelVBox>()) {
            if (p->objectName() == QLatin1String("HistoryPanel")) found.push_back(p);
        }
        std::sort(found.begin(), found.end(), [this](QWidget* a, QWidget* b) {
            return a->mapTo(&c(), QPoint()).y() < b->mapTo(&c(), QPoint()).y();
        });
        std::vector<QStringList> out;
        for (auto* p : found) {
            QStringList lines;
            for (QWidget* child : p->_visible_children()) {
                if (auto* l = qobject_cast<QLabel*>(child)) lines << l->text();
            }
            out.push_back(lines);
        }
        return out;
    }
    QList<ui::PanelVBox*> panel_widgets() {
        QList<ui::PanelVBox*> found;
        for (auto* p : c().findChildren<ui::PanelVBox*>()) {
            if (p->objectName() == QLatin1String("HistoryPanel")) found.push_back(p);
        }
        return found;
    }
};

TEST_F(HistoryScreen, NoArchiveShowsTheEmptyLine) {
    for (const char* content : {static_cast<const char*>(nullptr), "{\"mode\": \"zirk\"}", "not json", "[]"}) {
        SCOPED_TRACE(content ? content : "no file");
        QFile::remove(path_of(HISTORY_PATH));
        if (content) write_file(HISTORY_PATH, content);
        open_with(std::nullopt);
        EXPECT_EQ(c().current_view, "history");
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

    // Gold for ZIRK (a missing mode included), green otherwise; the Part's colours and sizes.
    QList<ui::PanelVBox*> ps = panel_widgets();
    std::sort(ps.begin(), ps.end(), [](QWidget* a, QWidget* b) { return a->y() < b->y(); });
    ASSERT_EQ(ps.size(), 2);
    EXPECT_EQ(ps[0]->panel_style->border_color, QColor(0x1d, 0x6f, 0x4b));
    EXPECT_EQ(ps[1]->panel_style->border_color, QColor(0x7c, 0x61, 0x28));
    const auto kit = [](QWidget* w) { return qobject_cast<ui::KitLabel*>(w); };
    const auto first = ps[0]->_visible_children();
    EXPECT_EQ(kit(first[0])->color(), ui::GOLD);
    EXPECT_EQ(kit(first[0])->font().pixelSize(), 14);
    EXPECT_EQ(kit(first[1])->color(), ui::TEXT);
    EXPECT_EQ(kit(first[1])->font().pixelSize(), 13);
    EXPECT_EQ(kit(first[2])->color(), ui::TEXT);
    EXPECT_EQ(kit(first[2])->font().pixelSize(), 12);
    const auto second = ps[1]->_visible_children();
    EXPECT_EQ(kit(second[2])->color(), ui::MUTED);
    EXPECT_EQ(kit(second[2])->font().pixelSize(), 12);

    ASSERT_TRUE(click(QStringLiteral("Назад")));
    EXPECT_EQ(c().current_view, "home");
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

    QScrollBar* bar = c().current_scroll->verticalScrollBar();
    for (int value = 0; value <= bar->maximum(); value += std::max(1, bar->pageStep() / 2)) {
        bar->setValue(value);
        pump();
    }
    bar->setValue(bar->maximum());
    pump();
    EXPECT_EQ(list->property("built_panels").toInt(), 300) << "every panel is there once scrolled to";
    EXPECT_EQ(list->property("height_mismatches").toInt(), 0)
        << "a made panel was not as high as its slot: the screen would jump while scrolling";

    // Panels stand one under the other with the column's gap, and the last one ends the list.
    QList<ui::PanelVBox*> ps = panel_widgets();
    std::sort(ps.begin(), ps.end(), [](QWidget* a, QWidget* b) { return a->y() < b->y(); });
    ASSERT_EQ(ps.size(), 300);
    const int gap = c().screen->spacing();
    for (int i = 1; i < ps.size(); ++i) {
        ASSERT_EQ(ps[i]->y(), ps[i - 1]->geometry().bottom() + 1 + gap) << "panel " << i;
        ASSERT_EQ(ps[i]->width(), list->width());
    }
    EXPECT_EQ(ps.back()->geometry().bottom() + 1, list->height());
    // The newest game is at the top, the oldest at the end.
    EXPECT_EQ(qobject_cast<QLabel*>(ps.front()->_visible_children()[1])->text(), "Иван, Пётр");
    EXPECT_EQ(qobject_cast<QLabel*>(ps.back()->_visible_children()[1])->text(),
              "Очень-очень-длинное-имя-без-пробелов-которое-не-влезет, Гоша");
    // The end of the list can be scrolled into view.
    const QPoint bottom = ps.back()->mapTo(c().current_scroll->viewport(), QPoint(0, ps.back()->height()));
    EXPECT_LE(bottom.y(), c().current_scroll->viewport()->height());
}

TEST_F(HistoryScreen, ALongNameWithoutSpacesBreaksInsideThePanel) {
    std::string name;
    for (int i = 0; i < 60; ++i) name += "Ж";
    open_with(json::array({game("zirk", "2024-05-03T23:41:07", {name, "Гоша"},
                                json::array({transfer(name.c_str(), "Гоша", 350)}))}),
              360, 780);
    QList<ui::PanelVBox*> ps = panel_widgets();
    ASSERT_EQ(ps.size(), 1);
    QWidget* viewport = c().current_scroll->viewport();
    EXPECT_LE(ps[0]->mapTo(viewport, QPoint(ps[0]->width(), 0)).x(), viewport->width())
        << "the panel runs past the right edge of the screen and the names are cut off";
    EXPECT_EQ(c().current_scroll->horizontalScrollBar()->maximum(), 0);
    const auto lines = ps[0]->_visible_children();
    ASSERT_EQ(lines.size(), 3u);
    for (QWidget* line : {lines[1], lines[2]}) {
        auto* l = qobject_cast<ui::KitLabel*>(line);
        EXPECT_LE(l->width(), ps[0]->width());
        EXPECT_GE(l->height(), 2 * l->minimumSizeHint().height()) << l->text().left(8).toStdString()
                                                                  << " was not broken into lines";
    }
}

}  // namespace
}  // namespace zirk::testing
