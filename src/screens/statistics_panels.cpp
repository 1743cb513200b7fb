// The pieces of the players' statistics: a player's panel with its lines of pieces, the card
// of the running totals, and the stack of panels.
#include "screens/statistics_panels.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstddef>
#include <map>
#include <optional>
#include <utility>
#include <vector>

#include <QColor>
#include <QEvent>
#include <QFont>
#include <QFontMetrics>
#include <QMargins>
#include <QRect>
#include <QResizeEvent>
#include <QSizeF>
#include <QSizePolicy>
#include <QString>
#include <QStringList>

#include "core/name_key.h"
#include "screens/stage_kit.h"
#include "ui/labels.h"
#include "ui/line_chart.h"
#include "ui/panel_vbox.h"

namespace zirk {

namespace {

constexpr int NAME_FONT = 16;
constexpr int COUNT_FONT = 13;
constexpr int MONEY_FONT = 14;
constexpr int DATE_FONT = 12;
constexpr int CHART_FONT = 13;
constexpr int MIN_MONEY_FONT = 8;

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

ui::KitLabel* caption(StageKit& kit, QWidget* parent, const QString& text, int px) {
    return kit._label(parent, text, px, ui::TEXT);
}

ui::KitLabel* amount(StageKit& kit, QWidget* parent, WideMoney value, int px) {
    ui::KitLabel* l = kit._label(parent, money(value), px, money_color(value));
    l->setObjectName(QStringLiteral("StatisticsMoney"));
    return l;
}

}  // namespace

ui::PanelVBox* player_panel(StageKit& kit, QWidget* parent, const PlayerStats& p, ui::Accent accent) {
    ui::PanelVBox* panel = kit._panel(parent, accent);
    panel->setObjectName(QStringLiteral("StatisticsPanel"));
    QStringList lines;

    // A long name breaks into lines (inside a word where one word alone is wider than the
    // panel) instead of widening the panel; a name of more than 200 characters is cut.
    ui::KitLabel* name = kit._label(panel, QString::fromStdString(shown_text(p.name)), NAME_FONT, ui::TEXT);
    name->setObjectName(QStringLiteral("StatisticsName"));
    name->setWordWrap(true);
    panel->add(name);
    lines << name->text();

    const auto add = [&](std::vector<PiecesLine::Group> groups, int px) {
        std::vector<ui::KitLabel*> bullets;
        while (bullets.size() + 1 < groups.size()) bullets.push_back(kit._label(panel, QStringLiteral("  •  "), px, ui::TEXT));
        auto* line = new PiecesLine(std::move(groups), std::move(bullets));
        lines << line->text();
        panel->add(line);
    };
    add({{caption(kit, panel, QStringLiteral("Игр: ") + count(p.games), COUNT_FONT), nullptr},
         {caption(kit, panel, QStringLiteral("В плюсе: ") + count(p.games_in_plus), COUNT_FONT), nullptr}},
        COUNT_FONT);
    add({{caption(kit, panel, QStringLiteral("Итог: "), MONEY_FONT), amount(kit, panel, p.total, MONEY_FONT)}}, MONEY_FONT);
    add({{caption(kit, panel, QStringLiteral("В среднем: "), MONEY_FONT), amount(kit, panel, p.average, MONEY_FONT)}}, MONEY_FONT);
    add({{caption(kit, panel, QStringLiteral("Лучшая: "), MONEY_FONT), amount(kit, panel, p.best, MONEY_FONT)},
         {caption(kit, panel, QStringLiteral("Худшая: "), MONEY_FONT), amount(kit, panel, p.worst, MONEY_FONT)}},
        MONEY_FONT);

    ui::KitLabel* last =
        kit._label(panel, QStringLiteral("Последняя игра: ") + QString::fromStdString(shown_text(p.last_date)), DATE_FONT, ui::MUTED);
    last->setWordWrap(true);
    panel->add(last);
    lines << last->text();

    panel->setProperty("stats_lines", lines);
    panel->setAccessibleName(name->text());
    panel->setAccessibleDescription(lines.mid(1).join(QLatin1Char('\n')));
    return panel;
}

ChartPicture chart_picture(const TotalsChart& chart) {
    ChartPicture out;
    ui::ChartData& data = out.data;
    data.steps = static_cast<int>(std::min<std::size_t>(chart.games, INT_MAX));
    for (std::size_t i = 0; i < chart.lines.size() && i < ui::CHART_COLORS.size(); ++i) {
        const TotalsLine& line = chart.lines[i];
        ui::ChartLine drawn{QString::fromStdString(shown_text(line.name)), ui::CHART_COLORS[i], {}};
        // Of a line of more points than a few per column of the widest chart, only the first,
        // the lowest, the highest and the last of each column are kept, as the chart keeps
        // them of each column of pixels it draws.
        const std::size_t n = line.points.size();
        const bool thin = n > 4 * CHART_COLUMNS && chart.games > 0;
        drawn.points.reserve(std::min(n, 4 * CHART_COLUMNS));
        for (std::size_t at = 0; at < n;) {
            const auto column_of = [&](std::size_t k) {
                return thin ? (line.points[k].game - 1) * CHART_COLUMNS / chart.games : k;
            };
            const std::size_t column = column_of(at);
            std::size_t low = at, high = at, last = at;
            for (std::size_t k = at + 1; k < n && column_of(k) == column; ++k) {
                if (line.points[k].total < line.points[low].total) low = k;
                if (line.points[k].total > line.points[high].total) high = k;
                last = k;
            }
            const auto keep = [&](std::size_t k) {
                drawn.points.emplace_back(static_cast<double>(line.points[k].game), static_cast<double>(line.points[k].total));
            };
            keep(at);
            const std::size_t a = std::min(low, high), b = std::max(low, high);
            if (a != at && a != last) keep(a);
            if (b != a && b != at && b != last) keep(b);
            if (last != at) keep(last);
            at = last + 1;
        }
        data.lines.push_back(std::move(drawn));
    }
    data.highest = static_cast<double>(chart.highest);
    data.lowest = static_cast<double>(chart.lowest);
    data.highest_text = money(chart.highest);
    data.lowest_text = money(chart.lowest);
    data.highest_color = money_color(chart.highest);
    data.lowest_color = money_color(chart.lowest);
    out.description = QString::fromStdString(totals_chart_description(chart));
    return out;
}

ui::PanelVBox* chart_card(StageKit& kit, QWidget* parent, const ChartPicture& chart, ui::Accent accent) {
    ui::PanelVBox* card = kit._panel(parent, accent);
    card->setObjectName(QStringLiteral("StatisticsChartCard"));
    card->add(kit._label(card, QStringLiteral("ИТОГ ПО ИГРАМ"), 14, ui::GOLD));
    ui::ChartData data = chart.data;

    // The plot as high as a phone's width allows, lower in a window lying on its side.
    const QSizeF window = kit._viewport_size();
    const int plot = std::clamp(static_cast<int>(std::lround(std::min(window.width() * 0.4, window.height() * 0.25))), 96, 200);
    auto* drawn = new ui::LineChart(std::move(data), ui::ChartLook{.font_px = CHART_FONT,
                                                                   .plot_height = plot,
                                                                   .line_width = 2,
                                                                   .gap = kit._rg(8)});
    drawn->setObjectName(QStringLiteral("StatisticsChart"));
    drawn->setAccessibleName(QStringLiteral("График итогов"));
    drawn->setAccessibleDescription(chart.description);
    card->add(drawn);
    return card;
}

PanelStack::PanelStack(int gap) : gap_(gap) {
    setObjectName(QStringLiteral("StatisticsList"));
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void PanelStack::add(const std::vector<QWidget*>& panels) {
    for (QWidget* panel : panels) {
        panel->setParent(this);
        panels_.push_back(panel);
        panel->show();
    }
    place();
    updateGeometry();
}

int PanelStack::heightForWidth(int width) const {
    int h = 0;
    for (std::size_t i = 0; i < panels_.size(); ++i) h += (i > 0 ? gap_ : 0) + panel_height(panels_[i], width);
    return h;
}

QSize PanelStack::sizeHint() const { return QSize(0, heightForWidth(width() > 0 ? width() : 360)); }

QSize PanelStack::minimumSizeHint() const { return sizeHint(); }

void PanelStack::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (event->oldSize().width() != width()) updateGeometry();
    place();
}

bool PanelStack::event(QEvent* event) {
    if (event->type() == QEvent::LayoutRequest) {
        place();
        updateGeometry();
    }
    return QWidget::event(event);
}

int PanelStack::panel_height(const QWidget* panel, int width) {
    const int hint = panel->minimumSizeHint().height();
    return panel->hasHeightForWidth() ? std::max(panel->heightForWidth(width), 0) : hint;
}

void PanelStack::place() {
    int y = 0;
    for (QWidget* panel : panels_) {
        const int h = panel_height(panel, width());
        panel->setGeometry(0, y, width(), h);
        y += h + gap_;
    }
}

}  // namespace zirk
