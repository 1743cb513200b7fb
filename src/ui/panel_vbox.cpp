/*
 * Stacks child widgets in a padded column or lays them over one another inside margins, through
 * two custom Qt layouts. A pass walks the parent's child list, turns each visible child's size
 * policy, minimum and place into a SlotChild, computes rectangles in doubles and rounds them only
 * when geometry is set. Size queries use the same SlotChild step, so a box asks for the height it
 * will need at that width. The column keeps its computed sizes until invalidated, so a direct
 * write to its fields must be followed by relayout().
 */
#include "ui/panel_vbox.h"

#include "ui/box_painter.h"

#include <QChildEvent>
#include <QLayout>
#include <QPaintEvent>
#include <QPainter>
#include <QPointer>
#include <algorithm>
#include <cmath>
#include <optional>

namespace zirk::ui {

namespace {
const char* const kPlaceH = "zirk_place_h";
const char* const kPlaceV = "zirk_place_v";

// Reads back the number set_shrink stored: 1 is Center, 2 is End. A widget without the property,
// or with another number, sits at the start.
Place place_of(const QWidget* w, const char* prop) {
    const QVariant v = w->property(prop);
    if (!v.isValid()) return Place::Start;
    const int i = v.toInt();
    return i == 1 ? Place::Center : i == 2 ? Place::End
                                           : Place::Start;
}

// Room is the slot's size less the child's, and is negative when the child is larger. Center
// rounds down to a whole pixel: room 69 gives 34, room -5 gives -3, so an oversized child sticks
// out on both sides.
double place_offset(Place p, double room) {
    switch (p) {
        case Place::Start: return 0;
        case Place::Center: return std::floor(room / 2);
        case Place::End: return room;
    }
    return 0;
}
}  // namespace

// Fixed has no grow flag, which is how slot_child_of knows that the child keeps its minimum size
// and that its place counts. Only the directions in dirs change; the other one keeps its policy
// and place.
void set_shrink(QWidget* w, Qt::Orientations dirs, Place place) {
    if (!w) return;
    QSizePolicy sp = w->sizePolicy();
    // These numbers must stay in step with place_of, which turns them back into a Place.
    const int v = place == Place::Center ? 1 : place == Place::End ? 2
                                                                   : 0;
    if (dirs & Qt::Horizontal) {
        sp.setHorizontalPolicy(QSizePolicy::Fixed);
        w->setProperty(kPlaceH, v);
    }
    if (dirs & Qt::Vertical) {
        sp.setVerticalPolicy(QSizePolicy::Fixed);
        w->setProperty(kPlaceV, v);
    }
    w->setSizePolicy(sp);
}

// Preferred lets the child grow to its slot but does not claim spare height, so an Expanding child
// passed here stops taking a share in panel_layout. A place stored earlier stays on the widget and
// is ignored while it fills.
void set_fill(QWidget* w, Qt::Orientations dirs) {
    if (!w) return;
    QSizePolicy sp = w->sizePolicy();
    if (dirs & Qt::Horizontal) sp.setHorizontalPolicy(QSizePolicy::Preferred);
    if (dirs & Qt::Vertical) sp.setVerticalPolicy(QSizePolicy::Preferred);
    w->setSizePolicy(sp);
}

// ---- pure functions ---------------------------------------------------------------------

QRectF fit_in_slot(const SlotChild& c, const QRectF& slot) {
    // A filling child takes the whole slot but never less than its minimum, so in a slot that is
    // too small it runs past the right or bottom edge.
    double x = slot.x(), y = slot.y(), w, h;
    if (c.fill_h) {
        w = std::max(slot.width(), c.min.width());
    } else {
        w = c.min.width();
        x += place_offset(c.place_h, slot.width() - w);
    }
    if (c.fill_v) {
        h = std::max(slot.height(), c.min.height());
    } else {
        h = c.min.height();
        y += place_offset(c.place_v, slot.height() - h);
    }
    return QRectF(x, y, w, h);
}

// The width is that of the widest visible child, the height the sum of them all. Hidden children
// leave no gap behind: heights 20, 30 and 10 with separation 4 give 60 + 8 = 68, to which the
// padding is added.
QSizeF panel_min_size(const std::vector<SlotChild>& children, const PanelParams& p) {
    double w = 0, h = 0;
    int n = 0;
    for (const auto& c : children) {
        if (!c.visible) continue;
        w = std::max(w, c.min.width());
        h += c.min.height();
        ++n;
    }
    if (n >= 2) h += p.separation * (n - 1);
    return QSizeF(w + p.padding_left + p.padding_right, h + p.padding_top + p.padding_bottom);
}

// The result has one entry per child, at the same index, and a hidden child's entry stays empty.
// For a box 100 high with padding 10, separation 10 and children of 20 and 30, 60 of the inner 80
// are needed; if only the second expands it gets the spare 20 and lies from 40 to 90.
std::vector<std::optional<QRectF>> panel_layout(const std::vector<SlotChild>& children, const PanelParams& p,
                                                QSizeF box) {
    std::vector<std::optional<QRectF>> out(children.size());
    int n = 0, e = 0;
    double needed = 0;
    for (const auto& c : children) {
        if (!c.visible) continue;
        ++n;
        needed += c.min.height();
        if (c.expand_v) ++e;
    }
    if (n == 0) return out;
    if (n >= 2) needed += p.separation * (n - 1);
    const double inner_w = std::max(0.0, box.width() - p.padding_left - p.padding_right);
    const double inner_h = std::max(0.0, box.height() - p.padding_top - p.padding_bottom);
    // In a box that is too low the spare height is 0, not negative: children keep their minimum
    // heights and run past the bottom.
    const double extra = std::max(0.0, inner_h - needed);
    const double share = e > 0 ? extra / e : 0.0;
    double y = p.padding_top;
    for (size_t i = 0; i < children.size(); ++i) {
        const SlotChild& c = children[i];
        if (!c.visible) continue;
        const double h = c.min.height() + (c.expand_v ? share : 0.0);
        out[i] = fit_in_slot(c, QRectF(p.padding_left, y, inner_w, h));
        y += h + p.separation;
    }
    return out;
}

QRect snap_rect(const QRectF& r) {
    const int x0 = int(std::lround(r.left())), y0 = int(std::lround(r.top()));
    const int x1 = int(std::lround(r.left() + r.width())), y1 = int(std::lround(r.top() + r.height()));
    return QRect(x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0));
}

// ---- the layouts ------------------------------------------------------------------------

namespace {

// The child's sizing requests; the minimum height uses height-for-width at `width` when given.
SlotChild slot_child_of(QWidget* w, std::optional<double> slot_width) {
    SlotChild c;
    c.visible = !w->isHidden();
    const QSizePolicy sp = w->sizePolicy();
    c.fill_h = (sp.horizontalPolicy() & QSizePolicy::GrowFlag) != 0;
    c.fill_v = (sp.verticalPolicy() & QSizePolicy::GrowFlag) != 0;
    c.expand_v = (sp.verticalPolicy() & QSizePolicy::ExpandFlag) != 0;
    // Looking a property up by name is slow, and the place only counts where the child
    // does not fill its slot.
    if (!c.fill_h) c.place_h = place_of(w, kPlaceH);
    if (!c.fill_v) c.place_v = place_of(w, kPlaceV);
    const QSize ms = w->minimumSize();
    // Qt returns -1 for a widget without a size hint, hence the floor of 0 in both directions.
    const QSize mh = w->minimumSizeHint();
    const double mw = std::max(ms.width(), std::max(0, mh.width()));
    double mhh = std::max(ms.height(), std::max(0, mh.height()));
    if (slot_width && w->hasHeightForWidth()) {
        // The height is asked for the width the child will really get in fit_in_slot: the slot's
        // width when it fills, otherwise its own minimum width.
        const double cw = c.fill_h ? std::max(*slot_width, mw) : mw;
        const int hfw = w->heightForWidth(int(std::lround(cw)));
        // The height for width replaces the hinted height, even when it is smaller, but not an
        // explicitly set minimum height. A negative answer means the widget has none, and the hint
        // stands.
        if (hfw >= 0) mhh = std::max<double>(ms.height(), hfw);
    }
    c.min = QSizeF(mw, mhh);
    return c;
}

// Shared bookkeeping: the layout holds one item per widget child; the pass walks the parent's
// children in child order.
class ChildListLayout : public QLayout {
public:
    // The space around the children comes from the box's own fields, and the passes below do not
    // read the layout's contents margins.
    explicit ChildListLayout(QWidget* parent) : QLayout(parent) { setContentsMargins(0, 0, 0, 0); }
    // The layout owns its items but not the widgets in them, which belong to the parent widget.
    ~ChildListLayout() override {
        while (!items_.isEmpty()) delete items_.takeFirst();
    }
    void addItem(QLayoutItem* item) override { items_.append(item); }
    int count() const override { return int(items_.size()); }
    // QLayout walks the items by rising index until it gets null, so an index past the end must
    // not fail. With takeAt the caller becomes the owner of the item.
    QLayoutItem* itemAt(int i) const override { return i >= 0 && i < items_.size() ? items_.at(i) : nullptr; }
    QLayoutItem* takeAt(int i) override { return i >= 0 && i < items_.size() ? items_.takeAt(i) : nullptr; }
    Qt::Orientations expandingDirections() const override {
        Qt::Orientations o;
        for (QWidget* w : widgets_in_order(false)) {
            const QSizePolicy sp = w->sizePolicy();
            if (sp.horizontalPolicy() & QSizePolicy::ExpandFlag) o |= Qt::Horizontal;
            if (sp.verticalPolicy() & QSizePolicy::ExpandFlag) o |= Qt::Vertical;
        }
        return o;
    }
    // A box wishes for no more than its minimum; further growth comes from the space its own
    // parent gives it.
    QSize sizeHint() const override { return minimumSize(); }
    // Hidden children are asked as well, so showing or hiding one does not change the answer.
    bool hasHeightForWidth() const override {
        for (QWidget* w : widgets_in_order(false))
            if (w->hasHeightForWidth()) return true;
        return false;
    }

    bool contains(QWidget* w) const {
        for (auto* it : items_)
            if (it->widget() == w) return true;
        return false;
    }

    // The widget children held by the layout, in child order (visible ones only if asked).
    std::vector<QWidget*> widgets_in_order(bool visible_only) const {
        std::vector<QWidget*> out;
        QWidget* pw = parentWidget();
        if (!pw) return out;
        for (QObject* o : pw->children()) {
            if (!o->isWidgetType()) continue;
            auto* w = static_cast<QWidget*>(o);
            if (w->isWindow() || !contains(w)) continue;
            if (visible_only && w->isHidden()) continue;
            out.push_back(w);
        }
        return out;
    }

private:
    QList<QLayoutItem*> items_;
};

}  // namespace

class PanelVBoxLayout : public ChildListLayout {
public:
    explicit PanelVBoxLayout(PanelVBox* box) : ChildListLayout(box), box_(box) {}

    // Without a box width the children report their plain minimum heights; with one, each is asked
    // for its height at the width left inside the padding.
    std::vector<SlotChild> inputs(const std::vector<QWidget*>& ws, std::optional<double> box_width) const {
        const PanelParams p = box_->params();
        std::optional<double> inner;
        if (box_width) inner = std::max(0.0, *box_width - p.padding_left - p.padding_right);
        std::vector<SlotChild> out;
        out.reserve(ws.size());
        for (QWidget* w : ws) out.push_back(slot_child_of(w, inner));
        return out;
    }

    // Both are kept until the layout is invalidated, which every change of a child's sizing
    // requests, of the children or of the box's fields does: a stack of panels asks each
    // panel for its height at the same width many times over while it is laid out.
    QSize minimumSize() const override {
        if (!min_size_) {
            const QSizeF s = panel_min_size(inputs(widgets_in_order(true), std::nullopt), box_->params());
            // Rounds up so that no part of a pixel is lost: 40.2 becomes 41. The small subtraction
            // keeps a floating-point remainder, such as 40.0000000001, from costing a whole extra
            // pixel.
            min_size_ = QSize(int(std::ceil(s.width() - 1e-9)), int(std::ceil(s.height() - 1e-9)));
        }
        return *min_size_;
    }
    int heightForWidth(int w) const override {
        if (hfw_width_ != w) {
            const QSizeF s = panel_min_size(inputs(widgets_in_order(true), double(w)), box_->params());
            hfw_height_ = int(std::ceil(s.height() - 1e-9));
            hfw_width_ = w;
        }
        return hfw_height_;
    }
    int minimumHeightForWidth(int w) const override { return heightForWidth(w); }
    // Both kept sizes go before the base class asks for a new pass, which would otherwise be
    // answered with the old ones. A width of -1 marks the height as not worked out.
    void invalidate() override {
        min_size_.reset();
        hfw_width_ = -1;
        ChildListLayout::invalidate();
    }

    void setGeometry(const QRect& r) override {
        QLayout::setGeometry(r);
        const auto ws = widgets_in_order(true);
        // Children are measured at the same width as in heightForWidth, so a box given the height
        // it asked for holds them all. The rectangles count from the box's corner and are moved to
        // r before they are rounded.
        const auto rects = panel_layout(inputs(ws, double(r.width())), box_->params(), QSizeF(r.size()));
        for (size_t i = 0; i < ws.size(); ++i)
            if (rects[i]) ws[i]->setGeometry(snap_rect(rects[i]->translated(r.topLeft())));
    }

private:
    PanelVBox* box_;
    mutable std::optional<QSize> min_size_;
    mutable int hfw_width_ = -1;
    mutable int hfw_height_ = 0;
};

// Gives every visible child the same inner rectangle, so several children overlap and the largest
// in each direction decides the size. With margins of 8, children of 100 x 20 and 60 x 40 need 116
// x 56. Unlike the column, it keeps no sizes between calls.
class MarginBoxLayout : public ChildListLayout {
public:
    explicit MarginBoxLayout(MarginBox* box) : ChildListLayout(box), box_(box) {}

    QSizeF min_for(std::optional<double> width) const {
        // A negative margin counts as 0, here and in setGeometry; the two must agree, or the box
        // would ask for a different size than it fills.
        const QMarginsF m = box_->margins_;
        const double ml = std::max(0.0, m.left()), mr = std::max(0.0, m.right());
        const double mt = std::max(0.0, m.top()), mb = std::max(0.0, m.bottom());
        std::optional<double> inner;
        if (width) inner = std::max(0.0, *width - ml - mr);
        double w = 0, h = 0;
        for (QWidget* c : widgets_in_order(true)) {
            const SlotChild sc = slot_child_of(c, inner);
            w = std::max(w, sc.min.width());
            h = std::max(h, sc.min.height());
        }
        return QSizeF(w + ml + mr, h + mt + mb);
    }
    QSize minimumSize() const override {
        const QSizeF s = min_for(std::nullopt);
        return QSize(int(std::ceil(s.width() - 1e-9)), int(std::ceil(s.height() - 1e-9)));
    }
    int heightForWidth(int w) const override { return int(std::ceil(min_for(double(w)).height() - 1e-9)); }
    int minimumHeightForWidth(int w) const override { return heightForWidth(w); }

    void setGeometry(const QRect& r) override {
        QLayout::setGeometry(r);
        const QMarginsF m = box_->margins_;
        const double ml = std::max(0.0, m.left()), mr = std::max(0.0, m.right());
        const double mt = std::max(0.0, m.top()), mb = std::max(0.0, m.bottom());
        const QRectF inner(r.x() + ml, r.y() + mt, std::max(0.0, r.width() - ml - mr),
                           std::max(0.0, r.height() - mt - mb));
        for (QWidget* c : widgets_in_order(true))
            c->setGeometry(snap_rect(fit_in_slot(slot_child_of(c, inner.width()), inner)));
    }

private:
    MarginBox* box_;
};

// ---- PanelVBox --------------------------------------------------------------------------

namespace {
// Handed to ShadowCaster as a plain function, so the cast relies on its being attached to a
// PanelVBox only. It returns a reference, which is why the style for a panel without one is
// static.
const BoxStyle& panel_shadow_style(const QWidget* w) {
    static const BoxStyle none;
    const auto& s = static_cast<const PanelVBox*>(w)->panel_style;
    return s ? *s : none;
}
}  // namespace

PanelVBox::PanelVBox(QWidget* parent) : QWidget(parent) {
    ShadowCaster::mark_self_painting_host(this);
    ShadowCaster::attach(this, &panel_shadow_style);
    layout_ = new PanelVBoxLayout(this);
}

// Detached while panel_style still exists, because panel_shadow_style reads it.
PanelVBox::~PanelVBox() { ShadowCaster::detach(this); }

void PanelVBox::set_separation(std::optional<int> s) {
    separation_ = s;
    relayout();
}

// An explicit separation of 0 is a real value and means no gap; only an unset one falls back to
// default_separation.
double PanelVBox::separation_in_force() const { return separation_ ? double(*separation_) : default_separation; }

PanelParams PanelVBox::params() const {
    // The values are matched by position: left, right, top, bottom, then the separation. This
    // differs from the order set_margins takes.
    return PanelParams{padding_left, padding_right, padding_top, padding_bottom, separation_in_force()};
}

// Overwrites all four paddings with the style's margins, negative ones as 0, so a padding of one's
// own has to be set after this call. The shadow is refreshed last, once the new style is in place
// for panel_shadow_style to read.
void PanelVBox::set_panel_style(const BoxStyle& style) {
    panel_style = style;
    padding_left = std::max(0.0, style.margin_or_zero(BoxStyle::Left));
    padding_right = std::max(0.0, style.margin_or_zero(BoxStyle::Right));
    padding_top = std::max(0.0, style.margin_or_zero(BoxStyle::Top));
    padding_bottom = std::max(0.0, style.margin_or_zero(BoxStyle::Bottom));
    relayout();
    ShadowCaster::refresh(this);
}

// Appends the child to the column; null is ignored. A child of another widget is moved into this
// box, which then owns it.
void PanelVBox::add(QWidget* child) {
    if (!child) return;
    if (child->parentWidget() == this && static_cast<PanelVBoxLayout*>(layout_)->contains(child)) {
        // Already here: move it to the end of the child order.
        child->raise();
        relayout();
        return;
    }
    layout_->addWidget(child);
    child->raise();  // the end of the child order, whatever its history
}

std::vector<QWidget*> PanelVBox::_visible_children() const {
    return static_cast<PanelVBoxLayout*>(layout_)->widgets_in_order(true);
}

// Drops the layout's kept sizes, tells the parent layout that the size may have changed, and
// repaints. Needed after a direct write to the padding fields, which by itself leaves the old
// sizes in force.
void PanelVBox::relayout() {
    layout_->invalidate();
    updateGeometry();
    update();
}

QSize PanelVBox::sizeHint() const { return minimumSizeHint(); }
// A panel nested in another one is measured through this by slot_child_of, so minimum sizes build
// up from the innermost box outwards.
QSize PanelVBox::minimumSizeHint() const { return layout_->totalMinimumSize(); }

void PanelVBox::paintEvent(QPaintEvent*) {
    QPainter p(this);
    if (panel_style) paint_box(p, QRectF(rect()), *panel_style);
    // Comes after the box, so that what it paints lies over the panel's background; Qt paints the
    // child widgets later still.
    ShadowCaster::paint_hosted(this, p);
}

// Takes in widgets that are simply created with this box as their parent, without add(). The
// contains() test keeps a widget already held from being listed again, and layout_ is tested
// because the constructor assigns it last.
void PanelVBox::childEvent(QChildEvent* e) {
    QWidget::childEvent(e);
    if (e->type() == QEvent::ChildAdded && e->child()->isWidgetType()) {
        auto* w = static_cast<QWidget*>(e->child());
        if (!w->isWindow() && layout_ && !static_cast<PanelVBoxLayout*>(layout_)->contains(w))
            layout_->addWidget(w);
    }
}

// ---- MarginBox --------------------------------------------------------------------------

MarginBox::MarginBox(QWidget* parent) : QWidget(parent) { layout_ = new MarginBoxLayout(this); }

// Takes the sides in QMarginsF's order, clockwise from the left. They are stored as given;
// negative ones are cut to 0 only when sizes are worked out.
void MarginBox::set_margins(double left, double top, double right, double bottom) {
    margins_ = QMarginsF(left, top, right, bottom);
    layout_->invalidate();
    updateGeometry();
    update();
}

// Since the children share one rectangle, raising the child puts it on top of those added before
// it.
void MarginBox::add(QWidget* child) {
    if (!child) return;
    if (!static_cast<MarginBoxLayout*>(layout_)->contains(child)) layout_->addWidget(child);
    child->raise();
}

QSize MarginBox::sizeHint() const { return minimumSizeHint(); }
QSize MarginBox::minimumSizeHint() const { return layout_->totalMinimumSize(); }

void MarginBox::childEvent(QChildEvent* e) {
    QWidget::childEvent(e);
    if (e->type() == QEvent::ChildAdded && e->child()->isWidgetType()) {
        auto* w = static_cast<QWidget*>(e->child());
        if (!w->isWindow() && layout_ && !static_cast<MarginBoxLayout*>(layout_)->contains(w))
            layout_->addWidget(w);
    }
}

// Returns a box without a parent, which the caller owns until it is put into another widget. With
// no padding its height is the children plus the gaps: three of 20 with a gap of 6 make 72.
PanelVBox* line_stack(int gap) {
    auto* box = new PanelVBox;
    box->padding_left = box->padding_right = box->padding_top = box->padding_bottom = 0;
    box->set_separation(gap);
    box->relayout();
    return box;
}

}  // namespace zirk::ui
