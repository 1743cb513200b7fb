// Kit buttons of every kind with their state looks, and the toggle switch.
#include "ui/buttons.h"

#include "ui/box_painter.h"
#include "ui/kit_detail.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCursor>
#include <QDir>
#include <QEvent>
#include <QFocusEvent>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QHash>
#include <QMovie>
#include <QPicture>
#include <QPixmap>
#include <QStringList>
#include <QListView>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QProxyStyle>
#include <QScrollArea>
#include <QStyle>
#include <QStyleOptionSlider>
#include <algorithm>
#include <cmath>

namespace zirk::ui {

// ---- Button -----------------------------------------------------------------------------

namespace {
const BoxStyle& button_shadow_style(const QWidget* w) { return static_cast<const KitButton*>(w)->current_style(); }

// c moved toward `to` by the fraction f, alpha included.
QColor toward(const QColor& c, const QColor& to, double f) {
    const QColor a = c.toRgb(), b = to.toRgb();
    auto mix = [f](float x, float y) { return float(x + (y - x) * f); };
    return QColor::fromRgbF(mix(a.redF(), b.redF()), mix(a.greenF(), b.greenF()), mix(a.blueF(), b.blueF()),
                            mix(a.alphaF(), b.alphaF()));
}

// How far a disabled button's frame and text sink toward its fill, and how much of its icon
// still shows.
constexpr double DISABLED_FRAME_SINK = 0.62;
constexpr double DISABLED_TEXT_SINK = 0.55;
constexpr double DISABLED_ICON_OPACITY = 0.4;
}  // namespace

// All text colours start white, then follow_normal works out the disabled look from Normal.
// Attaching comes last, when the styles that the shadow callback reads are in place.
KitButton::KitButton(const QString& text, QWidget* parent) : QPushButton(text, parent) {
    setAttribute(Qt::WA_Hover, true);
    setMinimumSize(0, 0);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    for (auto& c : text_colors_) c = QColor(0xff, 0xff, 0xff);
    follow_normal();
    ShadowCaster::attach(this, &button_shadow_style);
}

// Detached while the object is still a KitButton: the base destructors can still cause events, and
// the shadow callback casts the widget to KitButton.
KitButton::~KitButton() { ShadowCaster::detach(this); }

// Keeps the Disabled look derived from Normal until a caller sets its own, with separate flags for
// style and text colour. The style and colour setters call this after each change, so the order in
// which Normal and Disabled are set does not matter.
void KitButton::follow_normal() {
    if (!disabled_style_set_) styles_[Disabled] = disabled_style(styles_[Normal]);
    if (!disabled_color_set_) text_colors_[Disabled] = disabled_text_color(text_colors_[Normal], styles_[Normal].fill);
}

void KitButton::set_state_style(State s, const BoxStyle& style) {
    styles_[s] = style;
    // Set before follow_normal, which would otherwise overwrite the style just stored.
    if (s == Disabled) disabled_style_set_ = true;
    follow_normal();
    ShadowCaster::refresh(this);
    update();
}

// Disabled wins over pressed, and pressed over hover. Focus is not returned here: shows_focus
// reports it apart, as a button can be focused and hovered at once.
KitButton::State KitButton::current_state() const {
    if (!isEnabled()) return Disabled;
    if (isDown()) return Pressed;
    if (underMouse() && isEnabled()) return Hover;
    return Normal;
}

bool KitButton::shows_focus() const { return focus_visible_ && hasFocus() && isEnabled(); }

// Used for the shadow, where focus replaces the state's style. paintEvent differs: it draws the
// state's box and then the focus box over it.
const BoxStyle& KitButton::current_style() const {
    if (shows_focus()) return styles_[Focus];
    return styles_[current_state()];
}

void KitButton::set_text_color(State s, const QColor& c) {
    text_colors_[s] = c;
    if (s == Focus) focus_color_set_ = true;
    if (s == Disabled) disabled_color_set_ = true;
    follow_normal();
    update();
}

QColor KitButton::text_color(State s) const { return text_colors_[s]; }

void KitButton::set_text_color(const QColor& c) {
    text_colors_[Normal] = c;
    text_colors_[Pressed] = c;
    text_colors_[Hover] = lightened(c, 0.04);
    if (!focus_color_set_) text_colors_[Focus] = c;
    follow_normal();
    update();
}

// The focus colour applies while the button is otherwise Normal; when hovered or pressed, the
// state's own colour wins even with focus.
QColor KitButton::current_text_color() const {
    const State s = current_state();
    if (shows_focus() && focus_color_set_ && s == Normal) return text_colors_[Focus];
    return text_colors_[s];
}

void KitButton::set_font_px(int px) { ui::set_font_px(this, px); }

void KitButton::set_icon_pixmap(const QPixmap& pm) {
    icon_ = pm;
    update();
}

void KitButton::set_icon_max_width(int w) {
    icon_max_w_ = std::max(0, w);
    update();
}

void KitButton::set_icon_gap(int g) {
    icon_gap_ = g;
    update();
}

void KitButton::set_clip_text(bool clip) {
    clip_ = clip;
    update();
}

// Makes the button the parent of the face and covers the button with it; the previous face is
// deleted later, and null just removes it. Mouse events pass through and it takes no focus itself,
// so clicks still reach the button.
void KitButton::set_face(QWidget* face) {
    if (face_ == face) return;
    if (face_) face_->deleteLater();
    face_ = face;
    if (!face_) return;
    face_->setParent(this);
    face_->setAttribute(Qt::WA_TransparentForMouseEvents, true);
    face_->setFocusPolicy(Qt::NoFocus);
    face_->setGeometry(rect());
    face_->show();
    face_->raise();
}

QRectF KitButton::content_rect() const {
    // Margins follow the state and not the focus style, so gaining focus does not shift the icon
    // or text.
    const BoxStyle& st = styles_[current_state()];
    return QRectF(rect()).marginsRemoved(drawn_margins(st));
}

QRectF KitButton::icon_rect() const {
    if (icon_.isNull()) return {};
    const QRectF c = content_rect();
    // Works in logical pixels and shrinks but does not enlarge, keeping the proportions: a 64 x 32
    // icon with a limit of 24 becomes 24 x 12. It sits at the content's left edge, centred in
    // height.
    const double dpr = icon_.devicePixelRatio();
    double w = icon_.width() / dpr, h = icon_.height() / dpr;
    if (w > icon_max_w_ && w > 0) {
        h = h * icon_max_w_ / w;
        w = icon_max_w_;
    }
    return QRectF(c.left(), c.center().y() - h / 2, w, h);
}

QRectF KitButton::text_rect() const {
    QRectF c = content_rect();
    // Capped at the content's right edge, so a wide icon cannot turn the rectangle inside out:
    // with content ending at 90, an icon ending at 80 and a gap of 16, the text starts at 90.
    if (!icon_.isNull()) c.setLeft(std::min(c.right(), icon_rect().right() + icon_gap_));
    return c;
}

// Ignores the text and icon, so a layout may squeeze the button below what they need; sizeHint
// likewise offers no more than the minimum size that was set.
QSize KitButton::minimumSizeHint() const { return QSize(0, 0); }
QSize KitButton::sizeHint() const { return minimumSize().expandedTo(QSize(0, 0)); }

void KitButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QRectF box(rect());
    const State s = current_state();
    paint_box(p, box, styles_[s]);
    if (shows_focus()) paint_box(p, box, styles_[Focus]);
    if (!icon_.isNull()) {
        p.save();
        p.setRenderHint(QPainter::SmoothPixmapTransform, true);
        p.setClipRect(rect());
        if (s == Disabled) p.setOpacity(DISABLED_ICON_OPACITY);
        p.drawPixmap(icon_rect(), icon_, QRectF(icon_.rect()));
        p.restore();
    }
    const QString t = text();
    if (!t.isEmpty()) {
        const QRectF tr = text_rect();
        p.save();
        if (clip_) p.setClipRect(QRectF(tr.left(), 0, std::max(0.0, tr.width()), height()));
        p.setPen(current_text_color());
        p.setFont(font());
        // Centred in the text room; lines wider than it are cut at both inner edges.
        const QRectF wide = tr.width() > 0 ? tr : QRectF(tr.left(), tr.top(), 0, tr.height());
        p.drawText(wide, Qt::AlignCenter | Qt::TextDontClip, t);
        p.restore();
    }
}

void KitButton::resizeEvent(QResizeEvent* e) {
    QPushButton::resizeEvent(e);
    if (face_) face_->setGeometry(rect());
}

void KitButton::enterEvent(QEnterEvent* e) {
    QPushButton::enterEvent(e);
    update();
}

void KitButton::leaveEvent(QEvent* e) {
    QPushButton::leaveEvent(e);
    update();
}

void KitButton::focusInEvent(QFocusEvent* e) {
    const Qt::FocusReason r = e->reason();
    // Focus that arrives in another way, such as from a plain setFocus() or the window becoming
    // active, shows no focus look. The flag is set before the refresh below, which reads it
    // through current_style.
    focus_visible_ = r == Qt::TabFocusReason || r == Qt::BacktabFocusReason || r == Qt::MouseFocusReason ||
                     r == Qt::ShortcutFocusReason;
    QPushButton::focusInEvent(e);
    ShadowCaster::refresh(this);
    update();
}

void KitButton::focusOutEvent(QFocusEvent* e) {
    focus_visible_ = false;
    QPushButton::focusOutEvent(e);
    ShadowCaster::refresh(this);
    update();
}

bool KitButton::event(QEvent* e) {
    // The base class deletes the button on DeferredDelete: touch nothing afterwards.
    if (e->type() == QEvent::DeferredDelete) return QPushButton::event(e);
    const bool r = QPushButton::event(e);
    // Compares the state after each event, so a change from any cause, such as setEnabled, a press
    // or the mouse leaving, refreshes the shadow and the look once.
    const State now = current_state();
    if (now != last_state_) {
        last_state_ = now;
        ShadowCaster::refresh(this);
        update();
    }
    return r;
}

namespace {

// Everything that tells the kinds of button apart, by ButtonKind.
struct KindLook {
    const char* fill;
    const char* border;
    int border_width;
    float shadow_alpha;
    int shadow_size;
    const char* text;
};

// Rows are picked by the numeric value of ButtonKind, so they must stay in the order of its
// enumerators, and a new kind needs its row at the matching place.
constexpr KindLook BUTTON_KINDS[] = {
    /* Primary */ {
        .fill = "#054c30", .border = "#27e293", .border_width = 2, .shadow_alpha = 0.64f, .shadow_size = 13, .text = "#ffffff"},
    /* Secondary */ {.fill = "#080e0d", .border = "#707a74", .border_width = 2, .shadow_alpha = 0.64f, .shadow_size = 13, .text = "#eef1ef"},
    /* Danger */ {.fill = "#381010", .border = "#d05a50", .border_width = 2, .shadow_alpha = 0.64f, .shadow_size = 13, .text = "#f7e2de"},
    /* Gold */ {.fill = "#181104", .border = "#f5cc66", .border_width = 3, .shadow_alpha = 0.64f, .shadow_size = 13, .text = "#fff0ba"},
    /* Zirk */ {.fill = "#020302", .border = "#f6ca63", .border_width = 3, .shadow_alpha = 0.7f, .shadow_size = 14, .text = "#f8d891"},
    /* Next */ {.fill = "#04192a", .border = "#43aaf0", .border_width = 3, .shadow_alpha = 0.64f, .shadow_size = 13, .text = "#b4e5ff"},
    /* Kolhoz */ {.fill = "#053723", .border = "#28db90", .border_width = 2, .shadow_alpha = 0.64f, .shadow_size = 13, .text = "#f2fff8"},
};

const KindLook& look_of(ButtonKind kind) { return BUTTON_KINDS[static_cast<std::size_t>(kind)]; }

}  // namespace

BoxStyle button_normal_style(Viewport vp, ButtonKind kind) {
    const KindLook& look = look_of(kind);
    BoxStyle s;
    s.set_corner_radius_all(19).set_border_width_all(look.border_width);
    s.set_shadow(QColor::fromRgbF(0, 0, 0, look.shadow_alpha), look.shadow_size, QPointF(0, 4));
    // Tested first, so a viewport that meets both conditions gets the tighter margins.
    if (landscape_compact(vp))
        s.set_margins(7, 5);
    else if (phone_layout(vp))
        s.set_margins(8, 7);
    else
        s.set_margins(10, 9);
    s.fill = hex(look.fill);
    s.border_color = hex(look.border);
    return s;
}

QColor button_text_color(ButtonKind kind) { return hex(look_of(kind).text); }

BoxStyle hovered_style(const BoxStyle& n) {
    BoxStyle s = n;
    s.fill = lightened(n.fill, 0.13);
    s.border_color = lightened(n.border_color, 0.13);
    s.shadow_size = n.shadow_size + 1;
    return s;
}

BoxStyle pressed_style(const BoxStyle& n) {
    BoxStyle s = n;
    s.fill = darkened(n.fill, 0.05);
    s.border_color = lightened(n.border_color, 0.06);
    s.shadow_size = 2;
    s.shadow_offset = QPointF(0, 1);
    return s;
}

// A shadow of 13 shrinks to 2, and a box without one stays without. The fill is kept while the
// frame moves 62 percent of the way toward it: a component of 0.8 over a fill of 0.1 becomes
// 0.366.
BoxStyle disabled_style(const BoxStyle& n) {
    BoxStyle s = n;
    // A fill left unset (transparent) sinks the frame toward the dark ground instead.
    const QColor ground = n.fill.alpha() > 0 ? QColor(n.fill.red(), n.fill.green(), n.fill.blue()) : QColor(0, 0, 0);
    s.border_color = toward(n.border_color, ground, DISABLED_FRAME_SINK);
    s.shadow_size = std::min(n.shadow_size, 2);
    if (n.shadow_size > 0) s.shadow_offset = QPointF(0, 1);
    return s;
}

QColor disabled_text_color(const QColor& text, const QColor& fill) {
    const QColor ground = fill.alpha() > 0 ? QColor(fill.red(), fill.green(), fill.blue()) : QColor(0, 0, 0);
    return toward(text, ground, DISABLED_TEXT_SINK);
}

// Expects the hovered style, so a focused button is as light as a hovered one and differs by its
// border width. Kinds whose border is already 3 look the same in both.
BoxStyle focused_style(const BoxStyle& hovered) {
    BoxStyle s = hovered;
    s.set_border_width_all(3);
    return s;
}

// Disabled is not set here, so follow_normal derives it from the new Normal style; a Disabled
// style that was set earlier stays.
void apply_button_kind(Viewport vp, KitButton* b, ButtonKind kind) {
    if (!b) return;
    const BoxStyle n = button_normal_style(vp, kind);
    const BoxStyle h = hovered_style(n);
    b->set_state_style(KitButton::Normal, n);
    b->set_state_style(KitButton::Hover, h);
    b->set_state_style(KitButton::Pressed, pressed_style(n));
    b->set_state_style(KitButton::Focus, focused_style(h));
    b->set_text_color(button_text_color(kind));
    b->set_kind(kind);
}

KitButton* button(QWidget* parent, Viewport vp, const QString& text, ButtonKind kind, int height,
                  std::function<void()> click_sound) {
    auto* b = new KitButton(text, parent);
    // An empty function is not connected, since calling it would throw. With b as context, the
    // connection ends with the button.
    if (click_sound) QObject::connect(b, &QPushButton::clicked, b, [f = std::move(click_sound)] { f(); });
    apply_button_kind(vp, b, kind);
    b->setMinimumSize(0, rh(vp, height));
    b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    b->set_font_px(rf(vp, 17));
    b->setCursor(Qt::PointingHandCursor);
    return b;
}

void set_btn_icon(KitButton* b, const QString& resource_path) {
    if (!b) return;
    QPixmap pm(asset_resource(resource_path));
    if (pm.isNull()) pm = QPixmap(resource_path);
    b->set_icon_pixmap(pm);
}

void set_btn_icon(QPushButton* b, const QString& resource_path) {
    // A KitButton paints its own pixmap and not the QPushButton icon, so setIcon would have no
    // visible effect on it. A null b fails the cast and returns below.
    if (auto* kb = qobject_cast<KitButton*>(b)) {
        set_btn_icon(kb, resource_path);
        return;
    }
    if (!b) return;
    QPixmap pm(asset_resource(resource_path));
    if (pm.isNull()) pm = QPixmap(resource_path);
    b->setIcon(QIcon(pm));
}

void prepare_button_icons() {
    const QDir icons(asset_resource(QStringLiteral("assets/ui")));
    const QStringList names = icons.entryList({QStringLiteral("icon_*.png"), QStringLiteral("ball_*.png")}, QDir::Files);
    // QPixmap's loading from a file keeps what it decoded in QPixmapCache, under the path.
    for (const QString& name : names) {
        QPixmap icon;
        // The pixmap itself is dropped at once; the gain is the cache entry, found again when an
        // icon is loaded by the same path.
        icon.load(icons.filePath(name));
    }
}

// ---- Toggle switch ----------------------------------------------------------------------

KitToggle::KitToggle(bool on, QWidget* parent) : QAbstractButton(parent) {
    // Must come before setChecked, which has no effect on a button that is not checkable.
    setCheckable(true);
    setChecked(on);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setMinimumSize(48, 38);
    // clicked comes from the user or from click(), not from setChecked, so set_on changes the
    // switch without emitting flipped.
    connect(this, &QAbstractButton::clicked, this, [this](bool checked) { emit flipped(checked); });
}

void KitToggle::set_on(bool on) { setChecked(on); }

QSize KitToggle::sizeHint() const { return QSize(56, 38).expandedTo(minimumSize()); }
QSize KitToggle::minimumSizeHint() const { return QSize(48, 38); }

void KitToggle::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing, true);
    const bool on = isChecked();
    // At the preferred 56 x 38 the track is 52 x 28, placed at (2, 5); the knob is 20 across and
    // starts at x = 30 when on and 6 when off.
    const double tw = std::min<double>(width(), 52), th = std::min<double>(height(), 28);
    const QRectF track((width() - tw) / 2, (height() - th) / 2, tw, th);
    BoxStyle ts;
    ts.set_corner_radius_all(int(th / 2)).set_border_width_all(2);
    ts.fill = on ? hex("#0b5a38") : hex("#0b120f");
    ts.border_color = on ? GREEN : hex("#43524b");
    if (underMouse()) ts.border_color = lightened(ts.border_color, 0.13);
    if (hasFocus()) ts.border_color = on ? lightened(GREEN, 0.2) : GOLD;
    paint_box(p, track, ts);
    const double d = th - 8;
    const double x = on ? track.right() - 4 - d : track.left() + 4;
    BoxStyle ks;
    // Rounded up so that an odd diameter still gives a full circle: a knob of 19 asks for a radius
    // of 10, which paint_box scales down to 9.5.
    ks.set_corner_radius_all(int(std::ceil(d / 2)));
    ks.fill = on ? TEXT : MUTED;
    paint_box(p, QRectF(x, track.top() + 4, d, d), ks);
}

KitToggle* toggle(QWidget* parent, bool on, const QString& accessible_name) {
    auto* t = new KitToggle(on, parent);
    if (!accessible_name.isEmpty()) t->setAccessibleName(accessible_name);
    return t;
}

}  // namespace zirk::ui
