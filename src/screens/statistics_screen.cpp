// The players' statistics over the archive of completed games.
//
// The archive is read as the completed-games screen reads it (storage/archive_games.h): it is
// walked once, of each game only the mode, the time and the players are built, and every
// game is handed to the statistics of its mode and to those of all games as it comes, so
// the three modes are known after one reading and switching between them reads nothing.
// Above the panels, a card charts the running totals of the five leading players.
// A panel per player: the first ones are made with the view, the rest as the list is
// scrolled towards them.
#include "screens/statistics_screen.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include <filesystem>
#include <stop_token>
#include <utility>
#include <cstddef>
#include <initializer_list>
#include <string>

#include <QFontMetrics>
#include <QMetaObject>
#include <QHBoxLayout>
#include <QPointer>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include "screens/box_holders.h"
#include "storage/archive_games.h"
#include "storage/data_files.h"
#include "ui/line_chart.h"
#include "ui/widgets.h"

namespace zirk {

namespace {

constexpr int NAME_FONT = 16;
constexpr int COUNT_FONT = 13;
constexpr int MONEY_FONT = 14;
constexpr int DATE_FONT = 12;
constexpr int CHART_FONT = 13;
constexpr int MIN_MONEY_FONT = 8;
// Panels made with the view; more come in batches of as many as the list nears its end.
constexpr std::size_t PANEL_BATCH = 12;

const QColor ROSTER_ZERO{0xd0, 0xd5, 0xd1};

// As the roster colours a balance.
QColor money_color(WideMoney amount) {
    if (amount > 0) return ui::GREEN;
    if (amount < 0) return ui::RED;
    return ROSTER_ZERO;
}

QString money(WideMoney amount) { return QString::fromStdString(wide_money_text(amount)); }

QString count(std::size_t n) { return QString::number(static_cast<qulonglong>(n)); }

// ---- A line of pieces ----

// One line of a panel made of groups of pieces, each piece in its own colour: "Итог: " and
// the total; "Лучшая: " and the best result, then "Худшая: " and the worst, the two joined by
// a bullet. The pieces of a group stand together. A group that finds no room beside the one
// before goes under it (without the bullet); a group wider than the whole line puts its
// amount under its caption, in a smaller font where even that is wider. Nothing is cut off.
class PiecesLine : public QWidget {
public:
    struct Group {
        ui::KitLabel* caption = nullptr;
        ui::KitLabel* value = nullptr;  // none: the caption alone
    };

    // `separators`: one fewer than the groups, the bullet that goes between two of them.
    PiecesLine(std::vector<Group> groups, std::vector<ui::KitLabel*> separators, QWidget* parent = nullptr)
        : QWidget(parent), groups_(std::move(groups)), separators_(std::move(separators)) {
        setObjectName(QStringLiteral("StatisticsLine"));
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
        QString text;
        for (std::size_t i = 0; i < groups_.size(); ++i) {
            Group& g = groups_[i];
            if (i > 0) text += separators_[i - 1]->text();
            text += g.caption->text();
            if (g.value != nullptr) text += g.value->text();
        }
        text_ = text;
        setAccessibleName(text);
        for (ui::KitLabel* l : labels()) {
            l->setParent(this);
            l->set_wrap_fixed(false);  // one line each, whatever the text
            l->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
            base_px_[l] = l->font().pixelSize();
        }
    }

    const QString& text() const { return text_; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return arrange(width).height; }
    QSize sizeHint() const override {
        int w = 0;
        for (ui::KitLabel* l : labels()) w += natural(l).width();
        return QSize(w, heightForWidth(w));
    }
    QSize minimumSizeHint() const override { return QSize(0, heightForWidth(width() > 0 ? width() : sizeHint().width())); }

protected:
    void resizeEvent(QResizeEvent* event) override {
        QWidget::resizeEvent(event);
        place();
    }
    bool event(QEvent* event) override {
        switch (event->type()) {
            // A piece whose size changed (its font polished in the view it now stands in):
            // the pieces are measured and placed again and the line may be of another height.
            case QEvent::LayoutRequest:
            case QEvent::Show:
                forget_sizes();
                place();
                updateGeometry();
                break;
            case QEvent::ChildPolished:
            case QEvent::FontChange:
            case QEvent::StyleChange: forget_sizes(); break;
            default: break;
        }
        return QWidget::event(event);
    }

private:
    void place() {
        // A copy: a piece given another font below asks for the line to be measured again.
        const Arranged a = arrange(width());
        for (const Placed& p : a.placed) {
            if (p.label->font().pixelSize() != p.font_px) p.label->set_font_px(p.font_px);
            p.label->setGeometry(p.rect);
            p.label->setVisible(p.shown);
        }
    }

    struct Placed {
        ui::KitLabel* label = nullptr;
        QRect rect;
        int font_px = 0;
        bool shown = true;
    };
    struct Arranged {
        std::vector<Placed> placed;
        int height = 0;
    };

    std::vector<ui::KitLabel*> labels() const {
        std::vector<ui::KitLabel*> out;
        for (const Group& g : groups_) {
            out.push_back(g.caption);
            if (g.value != nullptr) out.push_back(g.value);
        }
        out.insert(out.end(), separators_.begin(), separators_.end());
        return out;
    }

    // The measures of the pieces and the arrangement at the last width asked for hold until
    // a piece may have changed: a line is asked for its height at the same width many times
    // while the view is laid out.
    void forget_sizes() {
        natural_.clear();
        arranged_width_.reset();
    }

    // The size of a label's one line at its own font (the one it was made with), in the
    // widget it stands in now (a family or a weight may come from above).
    QSize natural(const ui::KitLabel* l) const {
        const auto known = natural_.find(l);
        if (known != natural_.end()) return known->second;
        const int px = base_px_.at(l);
        QSize s;
        if (l->font().pixelSize() == px) {
            s = l->sizeHint();
            base_h_[l] = s.height();
        } else {
            const auto h = base_h_.find(l);
            s = QSize(width_at(l, px), h != base_h_.end() ? h->second : l->sizeHint().height());
        }
        natural_[l] = s;
        return s;
    }

    // The width of a label's one line at a font size other than its own.
    int width_at(const ui::KitLabel* l, int px) const {
        QFont f = l->font();
        f.setPixelSize(px);
        const QMargins m = l->contentsMargins();
        return QFontMetrics(f).horizontalAdvance(l->text()) + m.left() + m.right() + 2 * l->margin() + 1;
    }

    const Arranged& arrange(int width) const {
        if (arranged_width_ != width) {
            arranged_ = arrange_at(width);
            arranged_width_ = width;
        }
        return arranged_;
    }

    Arranged arrange_at(int width) const {
        Arranged out;
        int x = 0, y = 0, line_h = 0;
        const auto place = [&out](ui::KitLabel* l, QRect r, int px) { out.placed.push_back(Placed{l, r, px, true}); };
        for (std::size_t i = 0; i < groups_.size(); ++i) {
            const Group& g = groups_[i];
            const QSize cs = natural(g.caption);
            const QSize vs = g.value != nullptr ? natural(g.value) : QSize(0, 0);
            const int gw = cs.width() + vs.width();
            const int gh = std::max(cs.height(), vs.height());
            if (i > 0) {
                ui::KitLabel* sep = separators_[i - 1];
                const QSize ss = natural(sep);
                if (x + ss.width() + gw <= width) {
                    place(sep, QRect(x, y, ss.width(), gh), base_px_.at(sep));
                    x += ss.width();
                    place(g.caption, QRect(x, y, cs.width(), gh), base_px_.at(g.caption));
                    if (g.value != nullptr) place(g.value, QRect(x + cs.width(), y, vs.width(), gh), base_px_.at(g.value));
                    x += gw;
                    line_h = std::max(line_h, gh);
                    continue;
                }
                out.placed.push_back(Placed{sep, QRect(), base_px_.at(sep), false});
                y += line_h;
                x = 0;
            }
            if (gw <= width || g.value == nullptr) {
                place(g.caption, QRect(0, y, cs.width(), gh), base_px_.at(g.caption));
                if (g.value != nullptr) place(g.value, QRect(cs.width(), y, vs.width(), gh), base_px_.at(g.value));
                x = gw;
                line_h = gh;
                continue;
            }
            // The caption on a line of its own, the amount under it as large as it fits.
            place(g.caption, QRect(0, y, cs.width(), cs.height()), base_px_.at(g.caption));
            y += cs.height();
            int px = base_px_.at(g.value);
            int w = vs.width();
            while (w > width && px > MIN_MONEY_FONT) w = width_at(g.value, --px);
            place(g.value, QRect(0, y, std::max(w, std::min(width, vs.width())), vs.height()), px);
            x = width + 1;  // the next group starts a line of its own
            line_h = vs.height();
        }
        out.height = y + line_h;
        return out;
    }

    std::vector<Group> groups_;
    std::vector<ui::KitLabel*> separators_;
    std::map<const ui::KitLabel*, int> base_px_;         // the font size each label was made with
    mutable std::map<const ui::KitLabel*, int> base_h_;  // its height at that size
    mutable std::map<const ui::KitLabel*, QSize> natural_;
    mutable std::optional<int> arranged_width_;
    mutable Arranged arranged_;
    QString text_;
};

// The players' panels one under the other with the column's gap, each as high as its lines
// need at the list's width. The list is as high as its panels; more panels may be added to
// its end. (A column that keeps its items at the top sizes them by their hints: the list
// tells it when its width changes its height.)
class PanelStack : public QWidget {
public:
    explicit PanelStack(int gap) : gap_(gap) {
        setObjectName(QStringLiteral("StatisticsList"));
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }
    // The panels go to the end and are placed once, with the ones there already.
    void add(const std::vector<QWidget*>& panels) {
        for (QWidget* panel : panels) {
            panel->setParent(this);
            panels_.push_back(panel);
            panel->show();
        }
        place();
        updateGeometry();
    }
    std::size_t count() const { return panels_.size(); }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override {
        int h = 0;
        for (std::size_t i = 0; i < panels_.size(); ++i) h += (i > 0 ? gap_ : 0) + panel_height(panels_[i], width);
        return h;
    }
    QSize sizeHint() const override { return QSize(0, heightForWidth(width() > 0 ? width() : 360)); }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void resizeEvent(QResizeEvent* event) override {
        QWidget::resizeEvent(event);
        if (event->oldSize().width() != width()) updateGeometry();
        place();
    }
    bool event(QEvent* event) override {
        if (event->type() == QEvent::LayoutRequest) {
            place();
            updateGeometry();
        }
        return QWidget::event(event);
    }

private:
    static int panel_height(const QWidget* panel, int width) {
        const int hint = panel->minimumSizeHint().height();
        return panel->hasHeightForWidth() ? std::max(panel->heightForWidth(width), 0) : hint;
    }
    void place() {
        int y = 0;
        for (QWidget* panel : panels_) {
            const int h = panel_height(panel, width());
            panel->setGeometry(0, y, width(), h);
            y += h + gap_;
        }
    }

    int gap_;
    std::vector<QWidget*> panels_;
};

// ---- The view ----

// What the list of panels needs while it is being made: the panels still to come and where
// they go.
struct PanelList {
    std::vector<PlayerStats> players;
    std::size_t built = 0;
    ui::Accent accent = ui::Accent::Green;
};

ui::KitLabel* caption(StageKit& kit, const QString& text, int px) { return kit._label(text, px, ui::TEXT); }

ui::KitLabel* amount(StageKit& kit, WideMoney value, int px) {
    ui::KitLabel* l = kit._label(money(value), px, money_color(value));
    l->setObjectName(QStringLiteral("StatisticsMoney"));
    return l;
}

ui::PanelVBox* player_panel(StageKit& kit, const PlayerStats& p, ui::Accent accent) {
    ui::PanelVBox* panel = kit._panel(accent);
    panel->setObjectName(QStringLiteral("StatisticsPanel"));
    QStringList lines;

    // A long name breaks into lines (inside a word where one word alone is wider than the
    // panel) instead of widening the panel; a name of more than 200 characters is cut.
    ui::KitLabel* name = kit._label(QString::fromStdString(shown_text(p.name)), NAME_FONT, ui::TEXT);
    name->setObjectName(QStringLiteral("StatisticsName"));
    name->setWordWrap(true);
    panel->add(name);
    lines << name->text();

    const auto add = [&](std::vector<PiecesLine::Group> groups, int px) {
        std::vector<ui::KitLabel*> bullets;
        while (bullets.size() + 1 < groups.size()) bullets.push_back(kit._label(QStringLiteral("  •  "), px, ui::TEXT));
        auto* line = new PiecesLine(std::move(groups), std::move(bullets));
        lines << line->text();
        panel->add(line);
    };
    add({{caption(kit, QStringLiteral("Игр: ") + count(p.games), COUNT_FONT), nullptr},
         {caption(kit, QStringLiteral("В плюсе: ") + count(p.games_in_plus), COUNT_FONT), nullptr}},
        COUNT_FONT);
    add({{caption(kit, QStringLiteral("Итог: "), MONEY_FONT), amount(kit, p.total, MONEY_FONT)}}, MONEY_FONT);
    add({{caption(kit, QStringLiteral("В среднем: "), MONEY_FONT), amount(kit, p.average, MONEY_FONT)}}, MONEY_FONT);
    add({{caption(kit, QStringLiteral("Лучшая: "), MONEY_FONT), amount(kit, p.best, MONEY_FONT)},
         {caption(kit, QStringLiteral("Худшая: "), MONEY_FONT), amount(kit, p.worst, MONEY_FONT)}},
        MONEY_FONT);

    ui::KitLabel* last =
        kit._label(QStringLiteral("Последняя игра: ") + QString::fromStdString(shown_text(p.last_date)), DATE_FONT, ui::MUTED);
    last->setWordWrap(true);
    panel->add(last);
    lines << last->text();

    panel->setProperty("stats_lines", lines);
    panel->setAccessibleName(name->text());
    panel->setAccessibleDescription(lines.mid(1).join(QLatin1Char('\n')));
    return panel;
}

// The card of the running totals: its title, the chart and the chart's legend.
ui::PanelVBox* chart_card(StageKit& kit, const TotalsChart& chart, ui::Accent accent) {
    ui::PanelVBox* card = kit._panel(accent);
    card->setObjectName(QStringLiteral("StatisticsChartCard"));
    card->add(kit._label(QStringLiteral("ИТОГ ПО ИГРАМ"), 14, ui::GOLD));

    ui::ChartData data;
    data.steps = static_cast<int>(std::min<std::size_t>(chart.games, INT_MAX));
    for (std::size_t i = 0; i < chart.lines.size() && i < ui::CHART_COLORS.size(); ++i) {
        const TotalsLine& line = chart.lines[i];
        ui::ChartLine drawn{QString::fromStdString(shown_text(line.name)), ui::CHART_COLORS[i], {}};
        drawn.points.reserve(line.points.size());
        for (const TotalsPoint& p : line.points) {
            drawn.points.emplace_back(static_cast<double>(p.game), static_cast<double>(p.total));
        }
        data.lines.push_back(std::move(drawn));
    }
    data.highest = static_cast<double>(chart.highest);
    data.lowest = static_cast<double>(chart.lowest);
    data.highest_text = money(chart.highest);
    data.lowest_text = money(chart.lowest);
    data.highest_color = money_color(chart.highest);
    data.lowest_color = money_color(chart.lowest);

    // The plot as high as a phone's width allows, lower in a window lying on its side.
    const QSizeF window = kit._viewport_size();
    const int plot = std::clamp(static_cast<int>(std::lround(std::min(window.width() * 0.4, window.height() * 0.25))), 96, 200);
    auto* drawn = new ui::LineChart(std::move(data), ui::ChartLook{.font_px = CHART_FONT,
                                                                   .plot_height = plot,
                                                                   .line_width = 2,
                                                                   .gap = kit._rg(8)});
    drawn->setObjectName(QStringLiteral("StatisticsChart"));
    drawn->setAccessibleName(QStringLiteral("График итогов"));
    drawn->setAccessibleDescription(QString::fromStdString(totals_chart_description(chart)));
    card->add(drawn);
    return card;
}

}  // namespace

// ---- The screen ----

namespace {

// What the read of the archive hands to the screen, all of it made off the interface thread.
struct LoadedStatistics {
    bool empty = true;
    bool unreadable = false;
    std::array<Statistics, 3> by_mode;
    std::array<TotalsChart, 3> charts;
};

}  // namespace

void StatisticsScreen::show() {
    // The view is there at once, with "Загрузка истории…" until the archive, read on a
    // thread of its own, has been summed up.
    loading_ = true;
    build(StatsMode::All);
    const std::filesystem::path folder = shell_.files().folder();
    read_.start<LoadedStatistics>(
        [folder](std::stop_token stop) {
            LoadedStatistics out;
            const ArchivedSummaries archive = load_archived_summaries(folder, stop);
            out.empty = archive.entries == 0;
            out.unreadable = archive.condition == ArchiveCondition::unreadable;
            std::array<StatisticsBuilder, 3> builders{StatisticsBuilder(StatsMode::All), StatisticsBuilder(StatsMode::Zirk),
                                                      StatisticsBuilder(StatsMode::Kolhoz)};
            // The archive lists the newest game first, the order the statistics take them in.
            for (const GameSummary& game : archive.games) {
                if (stop.stop_requested()) return out;
                for (StatisticsBuilder& b : builders) b.add(game);
            }
            for (std::size_t i = 0; i < builders.size(); ++i) {
                out.by_mode[i] = builders[i].result();
                out.charts[i] = totals_chart(archive.games, out.by_mode[i]);
            }
            return out;
        },
        [this](LoadedStatistics& loaded) {
            archive_empty_ = loaded.empty;
            archive_unreadable_ = loaded.unreadable;
            by_mode_ = std::move(loaded.by_mode);
            charts_ = std::move(loaded.charts);
            loading_ = false;
            build(StatsMode::All);
        });
}

void StatisticsScreen::build(StatsMode mode, bool keep_focus) {
    shell_._clear();
    QVBoxLayout* column = shell_._root(true);
    shell_._header(QStringLiteral("СТАТИСТИКА"), [this] { shell_._show_completed_history(); });

    if (loading_) {
        auto* loading = _label(QStringLiteral("Загрузка истории…"), 16, ui::MUTED, true);
        loading->setObjectName(QStringLiteral("StatisticsLoading"));
        column->addWidget(loading);
        return;
    }
    if (archive_unreadable_) {
        auto* unreadable = _label(QString::fromUtf8(HISTORY_UNREADABLE_MESSAGE), 16, ui::MUTED, true);
        unreadable->setWordWrap(true);
        unreadable->setObjectName(QStringLiteral("StatisticsUnreadable"));
        column->addWidget(unreadable);
        return;
    }
    // An archive that is not a list is no archive, as on the completed-games screen.
    if (archive_empty_) {
        auto* empty = _label(QStringLiteral("Сохранённых игр пока нет"), 16, ui::MUTED, true);
        empty->setObjectName(QStringLiteral("StatisticsNoArchive"));
        column->addWidget(empty);
        return;
    }
    const Statistics& stats = by_mode_[static_cast<std::size_t>(mode)];

    // The three modes, equal in width, the chosen one in the look of a primary button; as
    // tall as the share button, a finger's width on a phone.
    QWidget* modes = make_box(Qt::Horizontal, _rg(8));
    modes->setObjectName(QStringLiteral("StatisticsModes"));
    ui::KitButton* chosen_button = nullptr;
    for (StatsMode m : {StatsMode::All, StatsMode::Zirk, StatsMode::Kolhoz}) {
        const bool chosen = m == mode;
        ui::KitButton* b = _button(QString::fromStdString(stats_mode_title(m)),
                                   chosen ? ui::ButtonKind::Primary : ui::ButtonKind::Secondary, 46);
        b->set_font_px(_rf(14));
        b->setProperty("selected", chosen);
        b->setSizePolicy(QSizePolicy::Ignored, b->sizePolicy().verticalPolicy());
        if (chosen) chosen_button = b;
        if (!chosen) QObject::connect(b, &QPushButton::clicked, stage(), [this, m, b] { build(m, b->shows_focus()); });
        box_of(modes)->addWidget(b, 1);
    }
    column->addWidget(modes);
    if (keep_focus && chosen_button != nullptr) {
        // Once the new view is shown (a widget that is not yet takes no focus).
        const QPointer<ui::KitButton> to(chosen_button);
        QMetaObject::invokeMethod(
            chosen_button,
            [to] {
                if (to && to->isVisible()) to->setFocus(Qt::TabFocusReason);
            },
            Qt::QueuedConnection);
    }

    const ui::Accent accent = mode == StatsMode::Zirk ? ui::Accent::Gold : ui::Accent::Green;
    if (stats.games > 0) column->addWidget(chart_card(*this, charts_[static_cast<std::size_t>(mode)], accent));

    ui::KitLabel* games = _label(QStringLiteral("Игр: ") + count(stats.games), 15, ui::GOLD);
    games->setObjectName(QStringLiteral("StatisticsGames"));
    column->addWidget(games);

    ui::KitButton* share_button = _button(QStringLiteral("ПОДЕЛИТЬСЯ СТАТИСТИКОЙ"), ui::ButtonKind::Secondary, 46);
    share_button->setObjectName(QStringLiteral("StatisticsShare"));
    share_button->set_font_px(_rf(14));
    QObject::connect(share_button, &QPushButton::clicked, stage(), [this, mode] {
        share(by_mode_[static_cast<std::size_t>(mode)]);
    });

    if (stats.games == 0) {
        auto* none = _label(QStringLiteral("Нет игр в этом режиме"), 16, ui::MUTED, true);
        none->setObjectName(QStringLiteral("StatisticsNoGames"));
        column->addWidget(none);
        column->addWidget(share_button);
        return;
    }
    column->addWidget(share_button);

    auto* stack = new PanelStack(column->spacing());
    column->insertWidget(column->indexOf(share_button), stack);
    auto list = std::make_shared<PanelList>();
    list->players = stats.players;
    list->accent = accent;
    const QPointer<PanelStack> held(stack);
    // The next batch of panels.
    const auto more = [this, list, held] {
        if (held.isNull()) return;
        const std::size_t to = std::min(list->players.size(), list->built + PANEL_BATCH);
        std::vector<QWidget*> batch;
        for (; list->built < to; ++list->built) batch.push_back(player_panel(*this, list->players[list->built], list->accent));
        held->add(batch);
    };
    more();
    const QPointer<QScrollArea> scroll = shell_.current_scroll();
    if (scroll.isNull() || list->built == list->players.size()) return;
    // Made as the end of what is made comes within a screen of the view.
    const auto near_end = [list, scroll, held, more] {
        if (scroll.isNull() || held.isNull() || list->built >= list->players.size()) return;
        const QWidget* viewport = scroll->viewport();
        const int end = held->mapTo(viewport, QPoint(0, held->height())).y();
        if (end < 2 * viewport->height()) more();
    };
    QScrollBar* bar = scroll->verticalScrollBar();
    QObject::connect(bar, &QScrollBar::valueChanged, stack, near_end);
    QObject::connect(bar, &QScrollBar::rangeChanged, stack, near_end);
}

void StatisticsScreen::share(const Statistics& stats) {
    platform::Sharer* sharer = shell_.services().sharer;
    const platform::ShareOutcome outcome = sharer != nullptr
                                               ? sharer->share(QString::fromStdString(statistics_share_text(stats)))
                                               : platform::ShareOutcome::Failed;
    switch (outcome) {
        case platform::ShareOutcome::Copied:
            shell_._toast(QStringLiteral("Статистика скопирована. Её можно вставить в сообщение."));
            break;
        case platform::ShareOutcome::Failed:
            shell_._toast(QStringLiteral("Не удалось поделиться статистикой"));
            break;
        case platform::ShareOutcome::Offered: break;  // the system's share sheet takes it from here
    }
}

}  // namespace zirk
