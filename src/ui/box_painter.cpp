/*
 * Paints boxes described by a BoxStyle and keeps their soft shadows drawn on a suitable ancestor
 * widget. A style becomes fitted radii and filled paths, while shadows come from cached images
 * drawn whole or as nine slices. For shadows outside a widget, a CasterWatch on the widget picks a
 * host and requests repaints, and a ShadowHost on that host paints its list of casters. Hosts
 * marked as self-painting must call paint_hosted themselves, since the event filter skips them.
 */
#include "ui/box_painter.h"

#include <QAbstractScrollArea>
#include <QEvent>
#include <QHash>
#include <QSet>
#include <QImage>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPointer>
#include <QWidget>
#include <algorithm>
#include <array>
#include <cmath>

namespace zirk::ui {

namespace {

using Radii = std::array<double, 4>;  // top-left, top-right, bottom-right, bottom-left

// Corner radii scaled down together when two neighbouring corners would overlap.
Radii fitted_radii(const QRectF& r, const std::array<int, 4>& in) {
    // Negative radii count as zero. A single factor scales all four, so the corners keep their
    // proportions: a 100 x 20 box with radii of 19 needs 38 along its left side, so the factor is
    // 20/38 and each radius becomes 10.
    Radii rad{};
    for (int i = 0; i < 4; ++i) rad[i] = std::max(0, in[i]);
    double f = 1.0;
    auto limit = [&f](double extent, double a, double b) {
        if (a + b > 0 && a + b > extent) f = std::min(f, std::max(0.0, extent) / (a + b));
    };
    limit(r.width(), rad[0], rad[1]);
    limit(r.width(), rad[3], rad[2]);
    limit(r.height(), rad[0], rad[3]);
    limit(r.height(), rad[1], rad[2]);
    for (double& x : rad) x *= f;
    return rad;
}

// Walks clockwise from the end of the top-left corner. Qt counts arc angles counter-clockwise,
// hence the negative sweeps. The radii must already be fitted, or neighbouring arcs would overlap.
// A box without area gives an empty path.
QPainterPath rounded_path(const QRectF& r, const Radii& rad) {
    QPainterPath path;
    if (r.width() <= 0 || r.height() <= 0) return path;
    const double l = r.left(), t = r.top(), rt = r.right(), b = r.bottom();
    path.moveTo(l + rad[0], t);
    path.lineTo(rt - rad[1], t);
    if (rad[1] > 0) path.arcTo(QRectF(rt - 2 * rad[1], t, 2 * rad[1], 2 * rad[1]), 90, -90);
    path.lineTo(rt, b - rad[2]);
    if (rad[2] > 0) path.arcTo(QRectF(rt - 2 * rad[2], b - 2 * rad[2], 2 * rad[2], 2 * rad[2]), 0, -90);
    path.lineTo(l + rad[3], b);
    if (rad[3] > 0) path.arcTo(QRectF(l, b - 2 * rad[3], 2 * rad[3], 2 * rad[3]), 270, -90);
    path.lineTo(l, t + rad[0]);
    if (rad[0] > 0) path.arcTo(QRectF(l, t, 2 * rad[0], 2 * rad[0]), 180, -90);
    path.closeSubpath();
    return path;
}

// ---- shadow images ----------------------------------------------------------------------

struct ShadowKey {
    // Whatever changes the pixels belongs in this key and in both operator== and qHash, or two
    // different shadows would share one image.
    int radii[4];
    int size;
    QRgb color;
    int dpr100;
    int exact_w;  // 0 for the stretchable nine-slice image, else an image for this exact box
    int exact_h;
    bool operator==(const ShadowKey& o) const {
        return std::equal(radii, radii + 4, o.radii) && size == o.size && color == o.color &&
               dpr100 == o.dpr100 && exact_w == o.exact_w && exact_h == o.exact_h;
    }
};

size_t qHash(const ShadowKey& k, size_t seed = 0) {
    return qHashMulti(seed, k.radii[0], k.radii[1], k.radii[2], k.radii[3], k.size, k.color, k.dpr100,
                      k.exact_w, k.exact_h);
}

struct ShadowImage {
    QPixmap pixmap;
    int s = 0;       // shadow size (logical)
    int half_w = 0;  // the box in the image is 2 * half_w + 1 wide (nine-slice) ...
    int half_h = 0;  // ... and 2 * half_h + 1 high
    int box_w = 0;   // logical box size inside the image
    int box_h = 0;
};

QHash<ShadowKey, ShadowImage>& shadow_cache() {
    static QHash<ShadowKey, ShadowImage> cache;
    return cache;
}

// Signed distance from p to a rounded box [0, w] x [0, h] whose radius depends on the quadrant.
double rounded_box_distance(double x, double y, double w, double h, const int radii[4]) {
    // The point's quadrant picks the radius. The result is negative inside, zero on the edge and
    // positive outside: for a 39 x 39 box with radii of 19, the point (-5, 19.5) gives qx = 24, qy
    // = -0.5 and a distance of 24 - 19 = 5.
    const bool left = x < w / 2, top = y < h / 2;
    const double r = top ? (left ? radii[0] : radii[1]) : (left ? radii[3] : radii[2]);
    const double qx = std::abs(x - w / 2) - (w / 2 - r);
    const double qy = std::abs(y - h / 2) - (h / 2 - r);
    const double ox = std::max(qx, 0.0), oy = std::max(qy, 0.0);
    return std::sqrt(ox * ox + oy * oy) + std::min(std::max(qx, qy), 0.0) - r;
}

// Computes each pixel from its distance to the box. The nine-slice form needs just the corners and
// one middle row and column, so radii of 19 with size 13 give a 39 x 39 box in a 65 x 65 image at
// ratio 1.
ShadowImage make_shadow(const ShadowKey& k) {
    ShadowImage out;
    out.s = k.size;
    if (k.exact_w > 0) {
        out.box_w = k.exact_w;
        out.box_h = k.exact_h;
    } else {
        out.half_w = std::max({k.radii[0], k.radii[1], k.radii[2], k.radii[3], 1});
        out.half_h = out.half_w;
        out.box_w = 2 * out.half_w + 1;
        out.box_h = 2 * out.half_h + 1;
    }
    const double dpr = k.dpr100 / 100.0;
    const int lw = out.box_w + 2 * k.size, lh = out.box_h + 2 * k.size;
    const int pw = std::max(1, int(std::ceil(lw * dpr))), ph = std::max(1, int(std::ceil(lh * dpr)));
    QImage img(pw, ph, QImage::Format_ARGB32_Premultiplied);
    const QColor c = QColor::fromRgba(k.color);
    const double base_a = c.alphaF();
    for (int py = 0; py < ph; ++py) {
        auto* line = reinterpret_cast<QRgb*>(img.scanLine(py));
        const double y = (py + 0.5) / dpr - k.size;
        for (int px = 0; px < pw; ++px) {
            const double x = (px + 0.5) / dpr - k.size;
            const double d = rounded_box_distance(x, y, out.box_w, out.box_h, k.radii);
            double a;
            if (d <= 0)
                a = 1.0;
            else if (d >= k.size)
                a = 0.0;
            else {
                const double t = d / k.size;
                a = (1.0 - t) * (1.0 - t);  // soft falloff, darkest at the box edge
            }
            a *= base_a;
            line[px] = qPremultiply(qRgba(c.red(), c.green(), c.blue(), int(std::lround(a * 255))));
        }
    }
    out.pixmap = QPixmap::fromImage(img);
    out.pixmap.setDevicePixelRatio(dpr);
    return out;
}

// The reference points into the hash, so use it before anything else is inserted or the cache is
// cleared.
const ShadowImage& cached_shadow(const ShadowKey& k) {
    auto& cache = shadow_cache();
    auto it = cache.find(k);
    if (it == cache.end()) it = cache.insert(k, make_shadow(k));
    return *it;
}

// Draws source rect (logical units of the image) into target.
void blit(QPainter& p, const ShadowImage& im, const QRectF& target, const QRectF& source) {
    if (target.width() <= 0 || target.height() <= 0 || source.width() <= 0 || source.height() <= 0) return;
    // drawPixmap takes its source rectangle in pixmap pixels, so logical units are scaled: at
    // ratio 2, a slice 32 wide covers 64 pixels.
    const double dpr = im.pixmap.devicePixelRatio();
    const QRectF src(source.x() * dpr, source.y() * dpr, source.width() * dpr, source.height() * dpr);
    p.drawPixmap(target, im.pixmap, src);
}

}  // namespace

// The border is made of filled shapes rather than a pen stroke, which allows a different width on
// each side. Negative widths count as zero.
void paint_box(QPainter& p, const QRectF& box, const BoxStyle& style) {
    if (box.width() <= 0 || box.height() <= 0) return;
    const Radii rad = fitted_radii(box, style.corner_radius);
    const QPainterPath outer = rounded_path(box, rad);
    const int bl = std::max(0, style.border_width[BoxStyle::Left]);
    const int bt = std::max(0, style.border_width[BoxStyle::Top]);
    const int br = std::max(0, style.border_width[BoxStyle::Right]);
    const int bb = std::max(0, style.border_width[BoxStyle::Bottom]);
    const bool has_border = (bl | bt | br | bb) != 0 && style.border_color.alpha() > 0;

    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(Qt::NoPen);
    if (!has_border) {
        if (style.fill.alpha() > 0) p.fillPath(outer, style.fill);
        p.restore();
        return;
    }
    const QRectF inner_r = box.adjusted(bl, bt, -br, -bb);
    QPainterPath inner;
    if (inner_r.width() > 0 && inner_r.height() > 0) {
        // Each inner radius is the outer one less the thicker of the two borders meeting there: 19
        // with borders of 2 leaves 17, and a border thicker than the radius leaves a square
        // corner.
        const Radii inner_rad{std::max(0.0, rad[0] - std::max(bl, bt)), std::max(0.0, rad[1] - std::max(br, bt)),
                              std::max(0.0, rad[2] - std::max(br, bb)), std::max(0.0, rad[3] - std::max(bl, bb))};
        inner = rounded_path(inner_r, inner_rad);
    }
    if (style.fill.alpha() == 255 || inner.isEmpty()) {
        // Opaque fill: the border colour under the whole box, the fill over its inner part.
        p.fillPath(outer, style.border_color);
        if (!inner.isEmpty() && style.fill.alpha() > 0) p.fillPath(inner, style.fill);
    } else {
        // A see-through fill would let a border colour beneath it show, so here the border is cut
        // to a ring that the fill does not overlap.
        QPainterPath ring = outer.subtracted(inner);
        p.fillPath(ring, style.border_color);
        if (style.fill.alpha() > 0) p.fillPath(inner, style.fill);
    }
    p.restore();
}

QRectF shadow_rect(const QRectF& box, const BoxStyle& style) {
    if (!style.has_shadow()) return box;
    const double s = style.shadow_size;
    return box.translated(style.shadow_offset).adjusted(-s, -s, s, s);
}

void paint_box_shadow(QPainter& p, const QRectF& box, const BoxStyle& style) {
    if (!style.has_shadow() || box.width() <= 0 || box.height() <= 0) return;
    const Radii rad = fitted_radii(box, style.corner_radius);
    ShadowKey k{};
    for (int i = 0; i < 4; ++i) k.radii[i] = int(std::lround(rad[i]));
    k.size = style.shadow_size;
    k.color = style.shadow_color.rgba();
    const qreal dpr = p.device() ? p.device()->devicePixelRatio() : 1.0;
    k.dpr100 = int(std::lround(dpr * 100));
    const QRectF b = box.translated(style.shadow_offset);
    // Must match the half size make_shadow works out, since it decides whether two corners and a
    // middle pixel fit: radii of 19 need 39, so a box 38 high gets an exact image.
    const int half = std::max({k.radii[0], k.radii[1], k.radii[2], k.radii[3], 1});
    const double s = k.size;
    if (b.width() < 2 * half + 1 || b.height() < 2 * half + 1) {
        // A box too small for the stretchable image gets an image of its own exact size.
        k.exact_w = std::max(1, int(std::lround(b.width())));
        k.exact_h = std::max(1, int(std::lround(b.height())));
        const ShadowImage& im = cached_shadow(k);
        blit(p, im, b.adjusted(-s, -s, s, s), QRectF(0, 0, im.box_w + 2 * s, im.box_h + 2 * s));
        return;
    }
    const ShadowImage& im = cached_shadow(k);
    // Nine slices: corners (s + half) square, 1-pixel middle row and column stretched.
    const double c = s + im.half_w;  // corner extent in the image and on screen
    const double iw = im.box_w + 2 * s, ih = im.box_h + 2 * s;
    const QRectF t = b.adjusted(-s, -s, s, s);
    // With half 19, size 13 and a box from 0 to 200, the target cuts fall at -13, 19, 181 and 213
    // and the source cuts at 0, 32, 33 and 65.
    const double xs[4] = {t.left(), t.left() + c, t.right() - c, t.right()};
    const double ys[4] = {t.top(), t.top() + c, t.bottom() - c, t.bottom()};
    const double sx[4] = {0, c, iw - c, iw};
    const double sy[4] = {0, c, ih - c, ih};
    p.save();
    p.setRenderHint(QPainter::SmoothPixmapTransform, false);
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col)
            blit(p, im, QRectF(QPointF(xs[col], ys[row]), QPointF(xs[col + 1], ys[row + 1])),
                 QRectF(QPointF(sx[col], sy[row]), QPointF(sx[col + 1], sy[row + 1])));
    p.restore();
}

void paint_box_with_shadow(QPainter& p, const QRectF& box, const BoxStyle& style) {
    paint_box_shadow(p, box, style);
    paint_box(p, box, style);
}

int shadow_cache_count() { return int(shadow_cache().size()); }
void clear_shadow_cache() { shadow_cache().clear(); }

// ---- shadows outside the widget ---------------------------------------------------------

namespace {

// CasterWatch and ShadowHost declare no Q_OBJECT, so findChild tells them apart by these names
// alone. The names must stay different, and no other direct child object may carry them.
const char* const kCasterName = "zirk_shadow_caster";
const char* const kHostName = "zirk_shadow_host";

// The containers that paint the shadows they host themselves (see mark_self_painting_host).
// Kept in a set rather than asked of each widget by property name: the host search asks it
// of every ancestor of every caster on every move, and a name lookup costs more than the
// rest of that search.
QSet<const QObject*>& self_painting_hosts() {
    static QSet<const QObject*> hosts;
    return hosts;
}
bool paints_hosted_shadows(const QWidget* w) { return self_painting_hosts().contains(w); }

class ShadowHost;

// Watches one widget that casts a shadow.
class CasterWatch : public QObject {
public:
    // Parented to the widget, so it goes when the widget does. No host is chosen yet: that waits
    // for the first watched event or a refresh.
    CasterWatch(QWidget* w, ShadowCaster::StyleFn fn) : QObject(w), widget(w), style_of(fn) {
        setObjectName(QLatin1String(kCasterName));
        w->installEventFilter(this);
    }
    QWidget* widget;
    ShadowCaster::StyleFn style_of;
    ~CasterWatch() override {
        if (host && !last.isEmpty()) host->update(last);
        unwatch_between();
    }
    QPointer<QWidget> host;
    QRect last;  // last shadow rect requested for repaint, in host coordinates
    // The ancestors between the widget and its host: when one of them moves, so does the shadow.
    QList<QPointer<QWidget>> between;

    void unwatch_between() {
        for (const auto& b : between)
            if (b) b->removeEventFilter(this);
        between.clear();
    }
    // Expects host to be set already. The host itself is left out, because the shadow is kept in
    // its coordinates and moves along with it.
    void watch_between() {
        QList<QPointer<QWidget>> chain;
        if (host)
            for (QWidget* a = widget->parentWidget(); a && a != host; a = a->parentWidget()) chain.append(a);
        if (chain == between) return;
        unwatch_between();
        for (const auto& a : chain) a->installEventFilter(this);
        between = chain;
    }

    void reevaluate();
    // Requests the old and new areas together, so a moved shadow leaves no trace. A hidden widget
    // has an empty new area, which leaves the old one to erase. mapTo needs a true ancestor, hence
    // the isAncestorOf test.
    void repaint_shadow() {
        if (!host) return;
        QRect now;
        if (widget->isVisible() && host->isAncestorOf(widget))
            now = shadow_rect(QRectF(widget->mapTo(host.data(), QPoint(0, 0)), QSizeF(widget->size())),
                              style_of(widget))
                      .toAlignedRect()
                      .adjusted(-1, -1, 1, 1);
        const QRect region = last.united(now);
        if (!region.isEmpty()) host->update(region);
        last = now;
    }

    // Returns false throughout, so the events still reach their widgets. An ancestor's events
    // repaint the shadow on the same host, while the widget's own events may choose a new one.
    bool eventFilter(QObject* o, QEvent* e) override {
        if (o != widget && o->isWidgetType()) {
            switch (e->type()) {
                case QEvent::Move:
                case QEvent::Show:
                case QEvent::Hide:
                    repaint_shadow();
                    break;
                default:
                    break;
            }
        } else if (o == widget) {
            switch (e->type()) {
                case QEvent::Move:
                case QEvent::Resize:
                case QEvent::Show:
                case QEvent::Hide:
                case QEvent::ParentChange:
                    reevaluate();
                    break;
                default:
                    break;
            }
        }
        return false;
    }
};

class ShadowHost : public QObject {
public:
    explicit ShadowHost(QWidget* h) : QObject(h), host(h) {
        setObjectName(QLatin1String(kHostName));
        h->installEventFilter(this);
    }
    QWidget* host;
    QList<QPointer<CasterWatch>> casters;

    static ShadowHost* of(QWidget* h, bool create) {
        if (!h) return nullptr;
        auto* found = h->findChild<ShadowHost*>(QLatin1String(kHostName), Qt::FindDirectChildrenOnly);
        if (!found && create) found = new ShadowHost(h);
        return found;
    }

    void add(CasterWatch* c) {
        for (const auto& x : casters)
            if (x == c) return;
        casters.append(c);
    }
    void remove(CasterWatch* c) { casters.removeAll(c); }

    // Drops stale entries on the way: watches that are gone, that now belong to another host or
    // whose widget left this one. A hidden widget stays listed, so its shadow returns with it.
    void paint(QPainter& p) {
        for (auto it = casters.begin(); it != casters.end();) {
            CasterWatch* c = *it;
            if (!c || c->host != host || !host->isAncestorOf(c->widget)) {
                it = casters.erase(it);
                continue;
            }
            ++it;
            QWidget* w = c->widget;
            if (!w->isVisible()) continue;
            const QRectF box(w->mapTo(host, QPoint(0, 0)), QSizeF(w->size()));
            paint_box_shadow(p, box, c->style_of(w));
        }
    }

    bool eventFilter(QObject* o, QEvent* e) override {
        if (o != host) return false;
        // A filter sees the paint event before the widget does, so whatever the host paints
        // afterwards lands over the shadow. That is why hosts painting their own fill are skipped
        // here and draw the shadows through paint_hosted.
        if (e->type() == QEvent::Paint && !paints_hosted_shadows(host) && !casters.isEmpty()) {
            // Ends with this block, before the host's paintEvent opens its own painter on the same
            // widget.
            QPainter p(host);
            p.setClipRegion(static_cast<QPaintEvent*>(e)->region());
            paint(p);
        } else if (e->type() == QEvent::Resize) {
            // A new host size may change which shadows fit. The loop runs on a copy because
            // reevaluate can remove entries from casters.
            const auto copy = casters;
            for (const auto& c : copy)
                if (c) c->reevaluate();
        }
        return false;
    }
};

bool is_scroll_viewport(const QWidget* w) {
    if (!w) return false;
    auto* area = qobject_cast<QAbstractScrollArea*>(w->parentWidget());
    return area && area->viewport() == w;
}

void CasterWatch::reevaluate() {
    const BoxStyle& st = style_of(widget);
    QWidget* chosen = nullptr;
    if (st.has_shadow() && !widget->isWindow()) {
        // Starts in the parent's coordinates, and each step up adds the ancestor's position. A 100
        // x 40 widget at (10, 10) with size 13 and offset (0, 4) has its shadow at (-3, 1), which
        // does not fit its parent; if that sits at (50, 20), the next test uses (47, 21).
        QRectF r = shadow_rect(QRectF(widget->pos(), QSizeF(widget->size())), st);
        QWidget* a = widget->parentWidget();
        while (a) {
            // A kit box that paints its own fill would hide a shadow drawn below it: it hosts
            // the shadow (clipped at its edges) even when the shadow does not fit inside.
            // A layer laid over the whole window hosts what reaches past it: drawn into the
            // window itself, the shadow would lie under the layers' backdrop, unseen.
            const bool window_layer = a->parentWidget() != nullptr && a->parentWidget()->isWindow();
            if (QRectF(a->rect()).contains(r) || paints_hosted_shadows(a) || a->isWindow() || window_layer ||
                is_scroll_viewport(a->parentWidget()) || is_scroll_viewport(a)) {
                chosen = a;
                break;
            }
            r.translate(a->pos());
            a = a->parentWidget();
        }
    }
    // The old host must repaint and forget this caster before host changes. last is reset because
    // it is in the old host's coordinates and would mark the wrong area on the new one.
    if (chosen != host) {
        if (host) {
            if (!last.isEmpty()) host->update(last);
            if (auto* h = ShadowHost::of(host, false)) h->remove(this);
        }
        last = QRect();
        host = chosen;
        if (host) ShadowHost::of(host, true)->add(this);
    }
    // Both calls read host, so they follow the switch. They also run when the host stays, since
    // the shadow may have moved within it.
    watch_between();
    repaint_shadow();
}

CasterWatch* watch_of(const QWidget* w) {
    if (!w) return nullptr;
    return w->findChild<CasterWatch*>(QLatin1String(kCasterName), Qt::FindDirectChildrenOnly);
}

}  // namespace

void ShadowCaster::attach(QWidget* w, StyleFn style_of) {
    if (!w || !style_of) return;
    if (auto* existing = watch_of(w)) {
        existing->style_of = style_of;
        existing->reevaluate();
        return;
    }
    new CasterWatch(w, style_of);
}

void ShadowCaster::detach(QWidget* w) { delete watch_of(w); }

void ShadowCaster::refresh(QWidget* w) {
    if (auto* c = watch_of(w)) {
        // A change of shadow size may move the shadow to another host.
        c->reevaluate();
    }
}

void ShadowCaster::paint_hosted(QWidget* host, QPainter& p) {
    if (auto* h = ShadowHost::of(host, false)) h->paint(p);
}

void ShadowCaster::mark_self_painting_host(QWidget* host) {
    if (!host || self_painting_hosts().contains(host)) return;
    self_painting_hosts().insert(host);
    // Without this, a later widget at the same address would count as marked. The set holds
    // QObject pointers because the widget part is already gone when destroyed is emitted.
    QObject::connect(host, &QObject::destroyed, [](QObject* gone) { self_painting_hosts().remove(gone); });
}

QWidget* ShadowCaster::host_of(const QWidget* w) {
    auto* c = watch_of(w);
    return c ? c->host.data() : nullptr;
}

}  // namespace zirk::ui
