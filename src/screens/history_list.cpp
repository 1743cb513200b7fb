// The list of the completed-games screen.
//
// An archive has no limit, so the list is virtual: only the panels in and near the view
// exist, and each is made when it comes into view and goes when it is far out of it. The
// height of every panel comes from its texts alone (history_entry.h): at first every line
// one plain line of its font, then measured in slices between the interface's events, the
// panels in view first, so that the scroll area spans the whole list from the start and the
// interface never waits for the whole archive to be measured. A panel is one widget that
// paints its box and its lines with the kit's painters, exactly as a kit panel holding kit
// labels would.
//
// No widget may be taller than QWIDGETSIZE_MAX. A list taller than TALLEST_LIST stays that
// high and slides its panels along as it scrolls: they follow a small step (a finger, the
// wheel) a little faster than the scroll bar, by the share of the list still ahead, so that
// its two ends meet the two ends of the scroll bar.
#include "screens/history_list.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include <QColor>
#include <QElapsedTimer>
#include <QFont>
#include <QLatin1Char>
#include <QPaintEvent>
#include <QPainter>
#include <QPalette>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QRectF>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QShowEvent>
#include <QSize>
#include <QSizeF>
#include <QSizePolicy>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QVariant>
#include <QWidget>

#include "screens/stage_kit.h"
#include "ui/box_painter.h"
#include "ui/labels.h"
#include "ui/panel_vbox.h"

namespace zirk {

namespace {

// The tallest the list widget is: the column around it, with the header and the lines above
// the list, stays below QWIDGETSIZE_MAX.
constexpr int TALLEST_LIST = QWIDGETSIZE_MAX - (1 << 16);
// The longest slice of measuring between two rounds of the interface's events.
constexpr qint64 SLICE_NS = 4'000'000;
// At a width the layout asks about for the first time, as it lays out the column.
constexpr qint64 FIRST_SLICE_NS = 500'000;

// ---- One panel ----

// A panel of the archive: the gold or green panel box with its lines, painted by the kit's
// box painter and its label text painter as a kit panel holding one kit label per line would
// be (same places, fonts, colours and line breaking). Its texts are its accessible name (the
// title) and description (the other lines).
class HistoryPanel : public QWidget {
public:
    struct Drawn {
        QString text;
        QFont font;
        QColor color;
        bool wraps = false;
        HistoryLineMetrics metrics;
    };

    HistoryPanel(const ui::BoxStyle& style, const ui::PanelParams& params, std::vector<Drawn> lines, QWidget* parent)
        : QWidget(parent), style_(style), params_(params) {
        setObjectName(QStringLiteral("HistoryPanel"));
        setProperty("history_border_color", style_.border_color);
        ui::ShadowCaster::attach(this, &HistoryPanel::shadow_style);
        set_lines(std::move(lines));
    }
    ~HistoryPanel() override { ui::ShadowCaster::detach(this); }

    // New lines (the same texts measured for another width).
    void set_lines(std::vector<Drawn> lines) {
        lines_ = std::move(lines);
        QStringList texts;
        QVariantList colors, fonts, heights;
        for (const Drawn& line : lines_) {
            texts << line.text;
            colors << line.color;
            fonts << line.font.pixelSize();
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

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.save();
        ui::paint_box(p, QRectF(rect()), style_);
        p.restore();
        // The rectangles of the lines, as the kit panel lays out its children.
        std::vector<ui::SlotChild> children(lines_.size());
        for (std::size_t i = 0; i < lines_.size(); ++i) children[i].min = QSizeF(0.0, lines_[i].metrics.height);
        const auto rects = ui::panel_layout(children, params_, QSizeF(size()));
        for (std::size_t i = 0; i < lines_.size(); ++i) {
            const Drawn& line = lines_[i];
            const QRect r = rects[i] ? ui::snap_rect(*rects[i]) : QRect();
            if (line.text.isEmpty() || r.isEmpty()) continue;
            p.save();
            // A line that does not wrap and is wider than the panel runs on to the panel's edge.
            p.setClipRect(line.wraps ? r : QRect(r.x(), r.y(), std::max(r.width(), width() - r.x()), r.height()));
            QPalette palette;
            palette.setColor(QPalette::WindowText, line.color);
            ui::paint_label_text(p, style(), r, line.text, line.font, Qt::AlignLeft | Qt::AlignVCenter, line.wraps,
                                 {line.metrics.ink_above, line.metrics.ink_below}, palette, true, QPalette::WindowText,
                                 !line.wraps);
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

// Lets go of the texts of a long list on a thread of its own: freeing a million short
// strings would hold the interface for tens of milliseconds as the view is left. The thread
// is joined when the next one starts and as the process ends; a short list, or one whose
// thread cannot be started, is let go of at once.
void let_go(HistoryEntries entries) {
    constexpr std::size_t LONG_LIST = 20000;
    if (entries.size() < LONG_LIST) return;
    static std::jthread last;
    try {
        last = std::jthread([gone = std::move(entries)]() mutable { gone = HistoryEntries{}; });
    } catch (const std::system_error&) {
        // Freed here, as the list goes.
    }
}

// The panels of the archive, one under the other with the column's gap between them.
class HistoryList : public QWidget {
public:
    HistoryList(StageKit* kit, HistoryEntries entries, int gap, QScrollArea* scroll);
    ~HistoryList() override { let_go(std::move(entries_)); }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    // The panels at one width: their heights (estimated until measured) and where they
    // stand. The tops are kept per block of panels, so that a height that changes moves the
    // panels below it at the cost of the blocks, not of the panels.
    class Placement {
    public:
        Placement(int width, std::vector<int> heights, int gap);
        int width() const { return width_; }
        int height(std::size_t i) const { return heights_[i]; }
        void set_height(std::size_t i, int h);
        qint64 top(std::size_t i) const;
        // The last panel whose top is at or above `y` (the first when none is).
        std::size_t at(qint64 y) const;
        qint64 total() const { return total_; }

        std::vector<char> measured;
        std::size_t next = 0;  // every panel above this one is measured
        bool done() const { return next >= heights_.size(); }

    private:
        static constexpr std::size_t BLOCK = 256;
        void place_blocks() const;

        int width_;
        int gap_;
        std::vector<int> heights_;
        std::vector<qint64> block_sums_;  // of the heights and gaps of each block
        mutable std::vector<qint64> block_tops_;
        mutable bool blocks_placed_ = false;
        qint64 total_ = 0;
    };

    Placement& placement(int width) const;
    void measure(Placement& p, std::size_t i) const;
    // Measures in order from `next` until done or the time is up; true when done.
    bool measure_on(Placement& p, qint64 budget_ns) const;
    void queue_slice();
    void slice();

    // The band of the list in view, in the list's own coordinates, and the content it shows.
    bool band(int& top, int& height) const;
    qint64 slide_for(const Placement& p, int top, int view) const;
    std::vector<HistoryPanel::Drawn> lines_for(std::size_t i, int width) const;
    void build_near_view(bool ahead);
    void place_built();
    bool settling(const Placement& p) const;
    void count_built();

    StageKit* kit_;
    mutable HistoryEntries entries_;
    int gap_;
    QPointer<QScrollArea> scroll_;
    HistoryMeasure measure_;
    ui::BoxStyle gold_style_;
    ui::BoxStyle green_style_;
    // The placements at the few widths the layout asks about (with and without the scroll bar).
    mutable std::vector<std::unique_ptr<Placement>> placements_;
    std::map<std::size_t, HistoryPanel*> built_;
    // How far the content lies below the list's own coordinates (only a list taller than
    // TALLEST_LIST slides), and the band's top it was worked out for.
    qint64 slide_ = 0;
    int slide_top_ = 0;
    bool slice_queued_ = false;
    bool retry_queued_ = false;
};

HistoryList::HistoryList(StageKit* kit, HistoryEntries entries, int gap, QScrollArea* scroll)
    : kit_(kit), entries_(std::move(entries)), gap_(gap), scroll_(scroll), measure_(kit) {
    setObjectName(QStringLiteral("HistoryList"));
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    setProperty("built_panels", 0);
    // The look of a kit panel.
    {
        std::unique_ptr<ui::PanelVBox> gold(kit_->_panel(nullptr, ui::Accent::Gold));
        std::unique_ptr<ui::PanelVBox> green(kit_->_panel(nullptr, ui::Accent::Green));
        gold_style_ = gold->panel_style.value_or(ui::BoxStyle{});
        green_style_ = green->panel_style.value_or(ui::BoxStyle{});
    }
    if (scroll_ != nullptr) {
        QObject::connect(scroll_->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { build_near_view(true); });
    }
}

HistoryList::Placement::Placement(int width, std::vector<int> heights, int gap)
    : width_(width), gap_(gap), heights_(std::move(heights)) {
    block_sums_.assign((heights_.size() + BLOCK - 1) / BLOCK, 0);
    for (std::size_t i = 0; i < heights_.size(); ++i) block_sums_[i / BLOCK] += heights_[i] + gap_;
    for (const qint64 sum : block_sums_) total_ += sum;
    if (!heights_.empty()) total_ -= gap_;
    measured.assign(heights_.size(), 0);
}

void HistoryList::Placement::set_height(std::size_t i, int h) {
    const int change = h - heights_[i];
    if (change == 0) return;
    heights_[i] = h;
    block_sums_[i / BLOCK] += change;
    total_ += change;
    blocks_placed_ = false;
}

void HistoryList::Placement::place_blocks() const {
    if (blocks_placed_) return;
    block_tops_.resize(block_sums_.size());
    qint64 y = 0;
    for (std::size_t b = 0; b < block_sums_.size(); ++b) {
        block_tops_[b] = y;
        y += block_sums_[b];
    }
    blocks_placed_ = true;
}

qint64 HistoryList::Placement::top(std::size_t i) const {
    place_blocks();
    qint64 y = block_tops_[i / BLOCK];
    for (std::size_t j = i / BLOCK * BLOCK; j < i; ++j) y += heights_[j] + gap_;
    return y;
}

std::size_t HistoryList::Placement::at(qint64 y) const {
    if (heights_.empty()) return 0;
    place_blocks();
    const auto after = std::upper_bound(block_tops_.begin(), block_tops_.end(), y);
    const std::size_t b = after == block_tops_.begin() ? 0 : static_cast<std::size_t>(after - block_tops_.begin()) - 1;
    std::size_t i = b * BLOCK;
    qint64 t = block_tops_[b];
    const std::size_t end = std::min(heights_.size(), i + BLOCK);
    while (i + 1 < end && t + heights_[i] + gap_ <= y) t += heights_[i++] + gap_;
    return i;
}

HistoryList::Placement& HistoryList::placement(int width) const {
    for (const auto& p : placements_) {
        if (p->width() == width) return *p;
    }
    // What another width measured holds here for every panel none of whose lines wraps; the
    // first width starts from every line one plain line of its font.
    const Placement* other = placements_.empty() ? nullptr : placements_.back().get();
    std::vector<int> heights(entries_.size());
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        heights[i] = other != nullptr ? other->height(i) : measure_.estimated_height(entries_.lines(i));
    }
    auto made = std::make_unique<Placement>(width, std::move(heights), gap_);
    Placement& p = *made;
    for (std::size_t i = 0; other != nullptr && i < entries_.size(); ++i) {
        p.measured[i] = other->measured[i] && !entries_.wraps(i);
    }
    while (p.next < entries_.size() && p.measured[p.next]) ++p.next;
    if (placements_.size() >= 4) {
        // The oldest, unless it is at the list's own width, whose measuring goes on.
        const auto old = placements_.front()->width() == this->width() ? placements_.begin() + 1 : placements_.begin();
        placements_.erase(old);
    }
    placements_.push_back(std::move(made));
    // A short list is measured whole at once; a long one as far as a short slice goes.
    measure_on(p, FIRST_SLICE_NS);
    return p;
}

void HistoryList::measure(Placement& p, std::size_t i) const {
    if (p.measured[i]) return;
    p.set_height(i, measure_.panel_height(entries_.texts[i], p.width()));
    p.measured[i] = 1;
}

bool HistoryList::measure_on(Placement& p, qint64 budget_ns) const {
    QElapsedTimer clock;
    clock.start();
    for (std::size_t counted = 0; p.next < entries_.size(); ++p.next, ++counted) {
        if (counted % 64 == 63 && clock.nsecsElapsed() > budget_ns) break;
        measure(p, p.next);
    }
    return p.done();
}

int HistoryList::heightForWidth(int width) const {
    return static_cast<int>(std::min<qint64>(placement(std::max(0, width)).total(), TALLEST_LIST));
}

// The height at the width the list has now; a change of width that changes it tells the
// column (see resizeEvent), since a column that keeps its items at the top sizes them by
// their hints.
QSize HistoryList::sizeHint() const { return QSize(0, heightForWidth(width() > 0 ? width() : 360)); }

QSize HistoryList::minimumSizeHint() const { return sizeHint(); }

void HistoryList::queue_slice() {
    if (slice_queued_) return;
    slice_queued_ = true;
    QTimer::singleShot(0, this, [this] { slice(); });
}

// One slice of measuring at the list's width; the panels in view stay where they are.
void HistoryList::slice() {
    slice_queued_ = false;
    if (width() <= 0) return;
    Placement& p = placement(width());
    if (p.done()) return;
    const std::size_t first = built_.empty() ? entries_.size() : built_.begin()->first;
    const qint64 before = first < entries_.size() ? p.top(first) : 0;
    const qint64 old_total = p.total();
    const bool done = measure_on(p, SLICE_NS);
    if (first < entries_.size() && p.total() > TALLEST_LIST) {
        // The panels measured above the view moved those in view: the content slides with them.
        const qint64 most = std::max<qint64>(0, p.total() - height());
        slide_ = std::clamp<qint64>(slide_ + p.top(first) - before, 0, most);
    }
    if (p.total() != old_total) updateGeometry();
    place_built();
    build_near_view(false);
    if (!done) queue_slice();
}

bool HistoryList::band(int& top, int& height) const {
    if (scroll_ == nullptr || scroll_->viewport() == nullptr || !scroll_->viewport()->isAncestorOf(this)) return false;
    const QWidget* viewport = scroll_->viewport();
    top = mapFrom(viewport, QPoint(0, 0)).y();
    height = viewport->height();
    return true;
}

// How far the content lies below the list's coordinates for a band whose top is `top`. A list
// no taller than its widget does not slide. A taller one: not at all while its top is in view,
// all the way once its end is; in between, a step down slides it by the share of the slide
// still ahead that the step is of the way still ahead, and a step up likewise back, so that
// it follows every step in the same direction as the scroll bar and its ends meet the bar's.
qint64 HistoryList::slide_for(const Placement& p, int top, int view) const {
    const qint64 most = std::max<qint64>(0, p.total() - height());
    const int end = height() - view;  // the band's top when the list's end is in view
    if (most == 0 || top <= 0) return 0;
    if (top >= end) return most;
    const int from = std::clamp(slide_top_, 0, end);
    const qint64 slid = std::clamp<qint64>(slide_, 0, most);
    if (top > from) {
        return slid + static_cast<qint64>(std::llround(static_cast<double>(most - slid) * (top - from) / (end - from)));
    }
    if (top < from) return static_cast<qint64>(std::llround(static_cast<double>(slid) * top / from));
    return slid;
}

std::vector<HistoryPanel::Drawn> HistoryList::lines_for(std::size_t i, int width) const {
    const HistoryEntryTexts& e = entries_.texts[i];
    const double inner_w = measure_.inner_width(width);
    std::vector<HistoryPanel::Drawn> lines;
    lines.reserve(e.lines.size());
    for (const HistoryLine& line : e.lines) {
        lines.push_back(HistoryPanel::Drawn{line.text, measure_.font(line.kind), HistoryMeasure::color(line.kind),
                                            line.wraps, measure_.line(line, inner_w)});
    }
    return lines;
}

// True while the scroll area is still fitting the list in: the list is not yet as high as its
// panels. Panels made now would be placed again a moment later.
bool HistoryList::settling(const Placement& p) const {
    return scroll_ != nullptr && scroll_->viewport()->isAncestorOf(this) &&
           height() < std::min<qint64>(p.total(), TALLEST_LIST);
}

void HistoryList::count_built() {
    setProperty("built_panels", static_cast<int>(built_.size()));
    setProperty("measured_all", width() > 0 && placement(width()).done());
}

// Makes the panels in view (while scrolling, half a viewport above and below as well, so
// that a scroll step never uncovers an empty slot) and lets go of those a whole viewport
// or more out of it.
void HistoryList::build_near_view(bool ahead) {
    if (entries_.empty() || width() <= 0) return;
    Placement& p = placement(width());
    if (!ahead && built_.empty() && settling(p)) {
        // The resize that ends the fitting makes them; should none come, the next pass does.
        if (!retry_queued_) {
            retry_queued_ = true;
            QTimer::singleShot(0, this, [this] {
                retry_queued_ = false;
                build_near_view(false);
            });
        }
        return;
    }
    int top = 0, view = height();
    const bool scrolled = band(top, view);
    if (scrolled) {
        slide_ = slide_for(p, top, view);
        slide_top_ = top;
    }
    const qint64 margin = ahead ? view / 2 : 0;
    const qint64 from = top + slide_ - margin;
    const qint64 to = top + slide_ + view + margin;
    // Far out of view: gone.
    for (auto it = built_.begin(); it != built_.end();) {
        const std::size_t i = it->first;
        const qint64 y = p.top(i);
        if (y + p.height(i) < from - view || y > to + view) {
            it->second->hide();
            it->second->deleteLater();
            it = built_.erase(it);
        } else {
            ++it;
        }
    }
    bool moved = false;
    for (std::size_t i = p.at(from); i < entries_.size() && p.top(i) < to; ++i) {
        if (!p.measured[i]) {
            // Ahead of the slices: measured now, and the panels below it move.
            measure(p, i);
            moved = true;
        }
        const qint64 y = p.top(i);
        if (y + p.height(i) < from || built_.count(i) != 0) continue;
        auto* panel = new HistoryPanel(entries_.texts[i].zirk ? gold_style_ : green_style_, measure_.params(),
                                       lines_for(i, width()), this);
        panel->setProperty("zirk_history_index", static_cast<qulonglong>(i));
        built_.emplace(i, panel);
        panel->setGeometry(0, static_cast<int>(y - slide_), width(), p.height(i));
        panel->show();
    }
    if (moved || slide_ != 0) place_built();
    count_built();
    if (!p.done()) queue_slice();
}

void HistoryList::place_built() {
    if (width() <= 0) return;
    const Placement& p = placement(width());
    for (const auto& [i, panel] : built_) {
        // The wrapped lines break anew at another width.
        if (panel->width() != width()) panel->set_lines(lines_for(i, width()));
        panel->setGeometry(0, static_cast<int>(p.top(i) - slide_), width(), p.height(i));
    }
}

void HistoryList::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (event->oldSize().width() != width()) {
        updateGeometry();
        // At another width the same share of the slide.
        const Placement& p = placement(width());
        const qint64 most = std::max<qint64>(0, p.total() - height());
        int top = 0, view = height();
        if (band(top, view) && most > 0 && height() > view) {
            slide_ = std::clamp<qint64>(static_cast<qint64>(std::llround(static_cast<double>(most) * top / (height() - view))), 0, most);
        } else {
            slide_ = 0;
        }
        slide_top_ = top;
    }
    place_built();
    build_near_view(false);
}

void HistoryList::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    build_near_view(false);
}

}  // namespace

QWidget* history_list(StageKit* kit, HistoryEntries entries, int gap, QScrollArea* scroll) {
    return new HistoryList(kit, std::move(entries), gap, scroll);
}

}  // namespace zirk
