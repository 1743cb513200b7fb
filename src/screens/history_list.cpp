// The list of the completed-games screen: the texts of each archived game's panel, and the
// panels of the archive one under the other.
//
// An archive has no limit and every archived game carries its whole action log, so opening
// the screen is kept close to the cost of reading the file:
//  - the archive is read keeping only what the panels show (storage/archive_games.h);
//  - the list knows the height of every panel from its texts alone, measured once per
//    distinct text shape with the kit's own label, so the scroll area spans the whole list
//    from the start;
//  - a panel is one widget that paints its box and its few lines itself, exactly as a kit
//    panel holding kit labels would, and it is made only when it comes into view.
#include "screens/history_list.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <QColor>
#include <QFont>
#include <QHash>
#include <QPaintEvent>
#include <QPainter>
#include <QPalette>
#include <QPointer>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QStringList>
#include <QStyle>
#include <QTimer>
#include <QVariant>
#include <QWidget>

#include "core/name_key.h"
#include "screens/stage_kit.h"
#include "ui/box_painter.h"
#include "ui/labels.h"
#include "ui/panel_vbox.h"
#include "ui/wrapped_text.h"

namespace zirk {

namespace {

constexpr int TITLE_FONT = 14;
constexpr int NAMES_FONT = 13;
constexpr int LINE_FONT = 12;

// ---- The texts of a game ----

// "%s → %s: %d ₽"
QString transfer_line(const ArchivedTransfer& transfer) {
    return QStringLiteral("%1 → %2: %3 ₽")
        .arg(QString::fromStdString(name_in_line(shown_name(transfer.from))),
             QString::fromStdString(name_in_line(shown_name(transfer.to))),
             QString::number(transfer.amount));
}

// How one line of a panel is drawn and how much room it takes.
struct LineMetrics {
    double height = 0.0;
    int ink_above = 0;  // see KitLabel::ink_room
    int ink_below = 0;
};

using LineKind = HistoryLineKind;
using Line = HistoryLine;
constexpr std::size_t LINE_KINDS = 4;
constexpr std::size_t index_of(LineKind kind) { return static_cast<std::size_t>(kind); }

int font_of(LineKind kind) {
    switch (kind) {
        case LineKind::Title: return TITLE_FONT;
        case LineKind::Names: return NAMES_FONT;
        default: return LINE_FONT;
    }
}

QColor color_of(LineKind kind) {
    switch (kind) {
        case LineKind::Title: return ui::GOLD;
        case LineKind::Nobody: return ui::MUTED;
        default: return ui::TEXT;
    }
}

// ---- One panel ----

// A panel of the archive: the gold or green panel box with its lines, painted as a kit panel
// holding one kit label per line would be (same places, fonts, colours and line breaking).
// Its texts are its accessible name (the title) and description (the other lines).
class HistoryPanel : public QWidget {
public:
    struct Drawn {
        QString text;
        const QFont* font = nullptr;
        QColor color;
        bool wraps = false;
        LineMetrics metrics;
    };

    HistoryPanel(const ui::BoxStyle& style, const ui::PanelParams& params, std::vector<Drawn> lines, QWidget* parent)
        : QWidget(parent), style_(style), params_(params) {
        setObjectName(QStringLiteral("HistoryPanel"));
        setProperty("history_border_color", style_.border_color);
        ui::ShadowCaster::attach(this, &HistoryPanel::shadow_style);
        set_lines(std::move(lines));
    }
    // New lines (the same texts measured for another width).
    void set_lines(std::vector<Drawn> lines) {
        lines_ = std::move(lines);
        QStringList texts;
        QVariantList colors, fonts, heights;
        for (const Drawn& line : lines_) {
            texts << line.text;
            colors << line.color;
            fonts << line.font->pixelSize();
            heights << line.metrics.height;
        }
        setAccessibleName(texts.value(0));
        setAccessibleDescription(texts.mid(1).join(QLatin1Char('\n')));
        setProperty("history_lines", texts);
        setProperty("history_line_colors", colors);
        setProperty("history_line_fonts", fonts);
        setProperty("history_line_heights", heights);
        update();
    }
    ~HistoryPanel() override { ui::ShadowCaster::detach(this); }

    const ui::BoxStyle& box_style() const { return style_; }

    // The rectangles of the lines in a panel of this size, as the kit panel lays out its children.
    std::vector<QRect> line_rects(QSize size) const {
        std::vector<ui::SlotChild> children(lines_.size());
        for (std::size_t i = 0; i < lines_.size(); ++i) children[i].min = QSizeF(0.0, lines_[i].metrics.height);
        const auto rects = ui::panel_layout(children, params_, QSizeF(size));
        std::vector<QRect> out;
        out.reserve(rects.size());
        for (const auto& r : rects) out.push_back(r ? ui::snap_rect(*r) : QRect());
        return out;
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.save();
        ui::paint_box(p, QRectF(rect()), style_);
        p.restore();
        const std::vector<QRect> rects = line_rects(size());
        for (std::size_t i = 0; i < lines_.size(); ++i) {
            const Drawn& line = lines_[i];
            const QRect& r = rects[i];
            if (line.text.isEmpty() || r.isEmpty()) continue;
            p.save();
            // A line that does not wrap and is wider than the panel runs on to the panel's edge.
            p.setClipRect(line.wraps ? r : QRect(r.x(), r.y(), std::max(r.width(), width() - r.x()), r.height()));
            p.setFont(*line.font);
            const QRect area = r.adjusted(0, line.metrics.ink_above, 0, -line.metrics.ink_below);
            const Qt::LayoutDirection direction = line.text.isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight;
            const Qt::Alignment align = QStyle::visualAlignment(direction, Qt::AlignLeft | Qt::AlignVCenter);
            if (line.wraps) {
                p.setPen(line.color);
                ui::draw_wrapped_text(p, QRectF(area), align, line.text, *line.font);
            } else {
                QPalette palette;
                palette.setColor(QPalette::WindowText, line.color);
                int flags = static_cast<int>(align) | Qt::TextDontClip;
                flags |= direction == Qt::RightToLeft ? Qt::TextForceRightToLeft : Qt::TextForceLeftToRight;
                style()->drawItemText(&p, area, flags, palette, true, line.text, QPalette::WindowText);
            }
            p.restore();
        }
    }

private:
    static const ui::BoxStyle& shadow_style(const QWidget* w) { return static_cast<const HistoryPanel*>(w)->style_; }

    ui::BoxStyle style_;
    ui::PanelParams params_;
    std::vector<Drawn> lines_;
};

// ---- The list ----

// The panels of the archive, one under the other with the column's gap between them. Its
// height is that of all the panels; a panel is made when it comes into view (on the first
// frame only what is on screen; while scrolling, half a screen ahead) and then stays. The
// dynamic property "built_panels" tells how many were made.
class HistoryList : public QWidget {
public:
    HistoryList(StageKit* kit, std::vector<HistoryEntryTexts> entries, int gap, QScrollArea* scroll);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    struct Placement {
        int width = -1;
        std::vector<int> tops;
        std::vector<int> heights;
        int total = 0;
    };

    static double label_slot_height(ui::KitLabel* label, double inner_w);
    LineMetrics measure(const Line& line, double inner_w) const;
    LineMetrics one_line_metrics(const QString& text, LineKind kind) const;
    LineMetrics wrapped_metrics(const QString& text, LineKind kind, double inner_w) const;
    double inner_width(int width) const;
    int panel_height(std::size_t i, int width) const;
    std::shared_ptr<const Placement> placement(int width) const;
    std::vector<HistoryPanel::Drawn> lines_for(std::size_t i, int width) const;
    HistoryPanel* build_panel(std::size_t i, int width);
    void build_near_view(bool ahead);
    void place_built();
    bool settling(const Placement& p) const;

    StageKit* kit_;
    std::vector<HistoryEntryTexts> entries_;
    int gap_;
    QPointer<QScrollArea> scroll_;
    ui::BoxStyle gold_style_;
    ui::BoxStyle green_style_;
    ui::PanelParams panel_params_;
    QFont fonts_[LINE_KINDS];
    double line_height_[LINE_KINDS] = {};  // a one-line label of the font without marks beyond its line
    // Measurements and placements, kept as they are asked for.
    mutable QHash<QString, LineMetrics> one_line_cache_;
    mutable QHash<QString, LineMetrics> wrapped_cache_;
    mutable std::vector<std::shared_ptr<const Placement>> placements_;
    std::vector<HistoryPanel*> built_;
    int built_count_ = 0;
    bool retry_queued_ = false;
};

HistoryList::HistoryList(StageKit* kit, std::vector<HistoryEntryTexts> entries, int gap,
                         QScrollArea* scroll)
    : kit_(kit), entries_(std::move(entries)), gap_(gap), scroll_(scroll) {
    setObjectName(QStringLiteral("HistoryList"));
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    built_.assign(entries_.size(), nullptr);
    setProperty("built_panels", 0);

    // The look, the insets and the gap of a kit panel, and the fonts of kit labels.
    {
        std::unique_ptr<ui::PanelVBox> gold(kit_->_panel(ui::Accent::Gold));
        std::unique_ptr<ui::PanelVBox> green(kit_->_panel(ui::Accent::Green));
        gold_style_ = gold->panel_style.value_or(ui::BoxStyle{});
        green_style_ = green->panel_style.value_or(ui::BoxStyle{});
        panel_params_ = green->params();
    }
    for (LineKind kind : {LineKind::Title, LineKind::Names, LineKind::Transfer, LineKind::Nobody}) {
        std::unique_ptr<ui::KitLabel> probe(kit_->_label(QString(), font_of(kind), color_of(kind)));
        fonts_[index_of(kind)] = probe->font();
        std::unique_ptr<ui::KitLabel> zero(kit_->_label(QStringLiteral("0"), font_of(kind), color_of(kind)));
        const ui::KitLabel::InkRoom room = zero->ink_room();
        line_height_[index_of(kind)] = label_slot_height(zero.get(), 0.0) - room.above - room.below;
    }

    for (HistoryEntryTexts& e : entries_) {
        double sum = 0.0;
        for (const Line& line : e.lines) {
            if (!line.wraps) sum += one_line_metrics(line.text, line.kind).height;
        }
        e.fixed_height = sum;
    }

    if (scroll_ != nullptr) {
        QObject::connect(scroll_->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { build_near_view(true); });
    }
}

// The height a label takes in a panel whose inner width is `inner_w`: the larger of its own
// minimum and what its text needs, at that width when it wraps (the kit panel's rule).
double HistoryList::label_slot_height(ui::KitLabel* label, double inner_w) {
    const QSize own = label->minimumSize();
    const QSize hint = label->minimumSizeHint();
    const double min_w = std::max(own.width(), std::max(0, hint.width()));
    double h = std::max(own.height(), std::max(0, hint.height()));
    if (label->hasHeightForWidth()) {
        const int hfw = label->heightForWidth(static_cast<int>(std::lround(std::max(inner_w, min_w))));
        if (hfw >= 0) h = std::max<double>(own.height(), hfw);
    }
    return h;
}

// A line that does not wrap is as high as the fonts of its characters make it and as the
// marks of its characters reach: its height depends on which characters it holds, not on
// their order or count, and every digit comes from the same font.
LineMetrics HistoryList::one_line_metrics(const QString& text, LineKind kind) const {
    QString key = text;
    for (QChar& ch : key) {
        if (ch.isDigit()) ch = QLatin1Char('0');
    }
    std::sort(key.begin(), key.end());
    key.erase(std::unique(key.begin(), key.end()), key.end());
    key += QChar(0x1f) + QString::number(font_of(kind));
    LineMetrics m;
    if (!text.isEmpty() && ui::ink_by_character(text, fonts_[index_of(kind)], m.ink_above, m.ink_below)) {
        // One font: the line box of that font and the marks of the characters.
        m.height = line_height_[index_of(kind)] + m.ink_above + m.ink_below;
        return m;
    }
    const auto found = one_line_cache_.constFind(key);
    if (found != one_line_cache_.constEnd()) return *found;
    std::unique_ptr<ui::KitLabel> label(kit_->_label(text, font_of(kind), color_of(kind)));
    m.height = label_slot_height(label.get(), 0.0);
    const ui::KitLabel::InkRoom room = label->ink_room();
    m.ink_above = room.above;
    m.ink_below = room.below;
    one_line_cache_.insert(key, m);
    return m;
}

LineMetrics HistoryList::wrapped_metrics(const QString& text, LineKind kind, double inner_w) const {
    const QString key =
        text + QChar(0x1f) + QString::number(font_of(kind)) + QChar(0x1f) + QString::number(inner_w);
    const auto found = wrapped_cache_.constFind(key);
    if (found != wrapped_cache_.constEnd()) return *found;
    LineMetrics m;
    // Lines far wider than any character of the font: broken as the label breaks them.
    if (inner_w >= 8.0 * font_of(kind) && ui::ink_by_character(text, fonts_[index_of(kind)], m.ink_above, m.ink_below)) {
        m.height = ui::wrapped_text_height(text, fonts_[index_of(kind)], static_cast<double>(std::lround(inner_w))) +
                   m.ink_above + m.ink_below;
        wrapped_cache_.insert(key, m);
        return m;
    }
    std::unique_ptr<ui::KitLabel> label(kit_->_label(text, font_of(kind), color_of(kind)));
    m.height = label_slot_height(label.get(), inner_w);
    const ui::KitLabel::InkRoom room = label->ink_room();
    m.ink_above = room.above;
    m.ink_below = room.below;
    wrapped_cache_.insert(key, m);
    return m;
}

LineMetrics HistoryList::measure(const Line& line, double inner_w) const {
    return line.wraps ? wrapped_metrics(line.text, line.kind, inner_w) : one_line_metrics(line.text, line.kind);
}

double HistoryList::inner_width(int width) const {
    return std::max(0.0, static_cast<double>(width) - panel_params_.padding_left - panel_params_.padding_right);
}

int HistoryList::panel_height(std::size_t i, int width) const {
    const HistoryEntryTexts& e = entries_[i];
    const double inner_w = inner_width(width);
    double sum = e.fixed_height;
    for (const Line& line : e.lines) {
        if (line.wraps) sum += wrapped_metrics(line.text, line.kind, inner_w).height;
    }
    sum += panel_params_.separation * static_cast<double>(e.lines.size() - 1);
    return static_cast<int>(std::ceil(sum + panel_params_.padding_top + panel_params_.padding_bottom - 1e-9));
}

std::shared_ptr<const HistoryList::Placement> HistoryList::placement(int width) const {
    for (const auto& p : placements_) {
        if (p->width == width) return p;
    }
    auto made = std::make_shared<Placement>();
    Placement& p = *made;
    p.width = width;
    p.tops.resize(entries_.size());
    p.heights.resize(entries_.size());
    int y = 0;
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        if (i > 0) y += gap_;
        p.tops[i] = y;
        p.heights[i] = panel_height(i, width);
        y += p.heights[i];
    }
    p.total = y;
    // The few widths that the layout asks about (with and without the scroll bar).
    if (placements_.size() >= 4) placements_.erase(placements_.begin());
    placements_.push_back(made);
    return made;
}

int HistoryList::heightForWidth(int width) const { return placement(std::max(0, width))->total; }

// The height at the width the list has now; a change of width that changes it tells the
// column (see resizeEvent), since a column that keeps its items at the top sizes them by
// their hints.
QSize HistoryList::sizeHint() const { return QSize(0, heightForWidth(width() > 0 ? width() : 360)); }

QSize HistoryList::minimumSizeHint() const { return sizeHint(); }

std::vector<HistoryPanel::Drawn> HistoryList::lines_for(std::size_t i, int width) const {
    const HistoryEntryTexts& e = entries_[i];
    const double inner_w = inner_width(width);
    std::vector<HistoryPanel::Drawn> lines;
    lines.reserve(e.lines.size());
    for (const Line& line : e.lines) {
        lines.push_back(HistoryPanel::Drawn{line.text, &fonts_[index_of(line.kind)], color_of(line.kind), line.wraps,
                                            measure(line, inner_w)});
    }
    return lines;
}

HistoryPanel* HistoryList::build_panel(std::size_t i, int width) {
    const HistoryEntryTexts& e = entries_[i];
    auto* panel = new HistoryPanel(e.zirk ? gold_style_ : green_style_, panel_params_, lines_for(i, width), this);
    panel->setProperty("zirk_history_index", static_cast<qulonglong>(i));
    return panel;
}

// True while the scroll area is still fitting the list in: the list is not yet as high as its
// panels. Panels made now would be placed again a moment later.
bool HistoryList::settling(const Placement& p) const {
    // No widget is taller than QWIDGETSIZE_MAX, however long the list.
    return scroll_ != nullptr && scroll_->viewport()->isAncestorOf(this) && height() < std::min(p.total, QWIDGETSIZE_MAX);
}

void HistoryList::build_near_view(bool ahead) {
    if (entries_.empty() || width() <= 0) return;
    const std::shared_ptr<const Placement> held = placement(width());
    const Placement& p = *held;
    if (!ahead && built_count_ == 0 && settling(p)) {
        // The resize that ends the fitting makes them; should none come, the next pass does.
        if (!retry_queued_) {
            retry_queued_ = true;
            QTimer::singleShot(0, this, [this] { build_near_view(false); });
        }
        return;
    }
    int from = 0, to = p.total;
    if (scroll_ != nullptr && scroll_->viewport() != nullptr && scroll_->viewport()->isAncestorOf(this)) {
        const QWidget* viewport = scroll_->viewport();
        const int top = mapFrom(viewport, QPoint(0, 0)).y();
        const int h = viewport->height();
        // While scrolling, half a viewport's worth above and below, so that a scroll step
        // never uncovers an empty slot (every step makes what it is about to show).
        const int margin = ahead ? h / 2 : 0;
        from = top - margin;
        to = top + h + margin;
    }
    // The first panel whose bottom lies below `from`.
    const auto first = std::lower_bound(p.tops.begin(), p.tops.end(), from);
    std::size_t i = static_cast<std::size_t>(std::distance(p.tops.begin(), first));
    if (i > 0) --i;
    for (; i < entries_.size() && p.tops[i] < to; ++i) {
        if (p.tops[i] + p.heights[i] < from) continue;
        if (built_[i] == nullptr) {
            built_[i] = build_panel(i, width());
            ++built_count_;
            setProperty("built_panels", built_count_);
            built_[i]->setGeometry(0, p.tops[i], width(), p.heights[i]);
            built_[i]->show();
        }
    }
}

void HistoryList::place_built() {
    if (width() <= 0) return;
    const std::shared_ptr<const Placement> held = placement(width());
    const Placement& p = *held;
    for (std::size_t i = 0; i < built_.size(); ++i) {
        if (built_[i] == nullptr) continue;
        // The wrapped lines break anew at another width.
        if (built_[i]->width() != width()) built_[i]->set_lines(lines_for(i, width()));
        built_[i]->setGeometry(0, p.tops[i], width(), p.heights[i]);
    }
}

void HistoryList::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (event->oldSize().width() != width()) updateGeometry();
    place_built();
    build_near_view(false);
}

void HistoryList::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    build_near_view(false);
}

}  // namespace

HistoryEntryTexts history_entry_texts(const ArchivedGame& game) {
    HistoryEntryTexts out;
    out.zirk = game.mode == GameMode::Zirk;
    const auto add = [&out](QString text, LineKind kind) {
        const bool wraps = ui::label_wraps(text);
        out.lines.push_back(Line{std::move(text), kind, wraps});
    };
    add((out.zirk ? QStringLiteral("ЗИРК") : QStringLiteral("КОЛХОЗ")) + QStringLiteral("  •  ") +
            QString::fromStdString(shown_text(game.ended_at)),
        LineKind::Title);

    // No game of the app has more than MAX_PLAYERS players: of a longer list in a damaged
    // file the line names the first ones and ends in "…", as a long text is cut.
    QStringList names;
    for (const PlayerResult& player : game.players) {
        if (static_cast<std::size_t>(names.size()) == MAX_PLAYERS) {
            names << QStringLiteral("…");
            break;
        }
        names << QString::fromStdString(name_in_line(shown_name(player.name)));
    }
    add(names.join(QStringLiteral(", ")), LineKind::Names);

    if (game.settlement_empty) {
        add(QStringLiteral("Никто никому не должен"), LineKind::Nobody);
    } else {
        // A settlement among MAX_PLAYERS players never needs more transfers than there are
        // ordered pairs of them; a damaged file's longer list is shown that far, then "…".
        constexpr std::size_t MOST_TRANSFERS = MAX_PLAYERS * (MAX_PLAYERS - 1);
        for (std::size_t i = 0; i < game.transfers.size(); ++i) {
            if (i == MOST_TRANSFERS) {
                add(QStringLiteral("…"), LineKind::Transfer);
                break;
            }
            add(transfer_line(game.transfers[i]), LineKind::Transfer);
        }
    }
    return out;
}

QWidget* history_list(StageKit* kit, std::vector<HistoryEntryTexts> entries, int gap, QScrollArea* scroll) {
    return new HistoryList(kit, std::move(entries), gap, scroll);
}

}  // namespace zirk
