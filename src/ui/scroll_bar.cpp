// The kit scroll bar and the kit's vertical scroll area.
#include "ui/scroll_bar.h"

#include "ui/box_painter.h"
#include "ui/finger_scroll.h"
#include "ui/kit_detail.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCursor>
#include <QEvent>
#include <QFocusEvent>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QHash>
#include <QMovie>
#include <QPicture>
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

// ---- Scroll bar -------------------------------------------------------------------------

namespace {

// Geometry of a kit scroll bar: no arrow buttons, the groove is the whole bar.
class KitScrollStyle : public QProxyStyle {
public:
    // One style object serves all kit bars, because QWidget::setStyle does not take ownership and
    // a style per bar would have to be freed by hand. The application is its parent; when that is
    // destroyed the QPointer turns null, and a later application gets a fresh style instead of a
    // dangling one.
    static KitScrollStyle* instance() {
        static QPointer<KitScrollStyle> s;
        if (!s) {
            s = new KitScrollStyle;
            s->setParent(qApp);
        }
        return s;
    }

    // The one place where the thumb's geometry is worked out: painting and hit testing both come
    // here, so what is drawn is what can be grabbed. With a range of 0 the thumb fills the bar.
    static QRect slider_rect(const QStyleOptionSlider* o) {
        const bool vertical = o->orientation == Qt::Vertical;
        const QRect r = o->rect;
        const int len = vertical ? r.height() : r.width();
        const int thick = vertical ? r.width() : r.height();
        const qint64 range = qint64(o->maximum) - o->minimum;
        int slen = len;
        if (range > 0) {
            // The thumb takes the share of the bar that a page takes of the whole content: a bar
            // 300 long with a range of 900 and a page of 300 gets 300 * 300 / 1200 = 75. The
            // product is made in 64 bits, since large contents would overflow an int.
            slen = int(qint64(len) * o->pageStep / std::max<qint64>(1, range + o->pageStep));
            // At least twice the thickness and at least 24, so a bar 11 thick stops at 24 and one
            // 14 thick at 28. The inner min keeps the lower bound from passing len on a very short
            // bar, where std::clamp would be undefined.
            slen = std::clamp(slen, std::min(len, std::max(2 * thick, 24)), len);
        }
        // The thumb's start travels over len - slen, so at the maximum its end meets the bar's
        // end. sliderPosition is used rather than the value, as it follows a drag even when
        // tracking is off.
        const int pos = QStyle::sliderPositionFromValue(o->minimum, o->maximum, o->sliderPosition, len - slen,
                                                        o->upsideDown);
        return vertical ? QRect(r.x(), r.y() + pos, r.width(), slen) : QRect(r.x() + pos, r.y(), slen, r.height());
    }

    QRect subControlRect(ComplexControl cc, const QStyleOptionComplex* opt, SubControl sc,
                         const QWidget* w) const override {
        if (cc == CC_ScrollBar) {
            if (const auto* o = qstyleoption_cast<const QStyleOptionSlider*>(opt)) {
                const QRect s = slider_rect(o);
                const bool vertical = o->orientation == Qt::Vertical;
                const QRect r = o->rect;
                switch (sc) {
                    case SC_ScrollBarGroove: return r;
                    case SC_ScrollBarSlider: return s;
                    case SC_ScrollBarSubPage:
                        return vertical ? QRect(r.x(), r.y(), r.width(), s.top() - r.top())
                                        : QRect(r.x(), r.y(), s.left() - r.left(), r.height());
                    case SC_ScrollBarAddPage:
                        // QRect::bottom() is the last row inside, hence the + 1: in a bar of 300
                        // rows with the thumb on rows 100 to 174, this part starts at 175 and is
                        // 299 - 174 = 125 high.
                        return vertical ? QRect(r.x(), s.bottom() + 1, r.width(), r.bottom() - s.bottom())
                                        : QRect(s.right() + 1, r.y(), r.right() - s.right(), r.height());
                    default: return QRect();
                }
            }
        }
        return QProxyStyle::subControlRect(cc, opt, sc, w);
    }

    SubControl hitTestComplexControl(ComplexControl cc, const QStyleOptionComplex* opt, const QPoint& pt,
                                     const QWidget* w) const override {
        if (cc == CC_ScrollBar) {
            // These three parts tile the groove without overlap, so their order does not matter
            // and the groove itself need not be asked. An empty part, such as the one before a
            // thumb at the start, contains no point.
            for (SubControl sc : {SC_ScrollBarSlider, SC_ScrollBarSubPage, SC_ScrollBarAddPage})
                if (subControlRect(cc, opt, sc, w).contains(pt)) return sc;
            return SC_None;
        }
        return QProxyStyle::hitTestComplexControl(cc, opt, pt, w);
    }
};

}  // namespace

KitScrollBar::KitScrollBar(Qt::Orientation o, int thickness, QWidget* parent)
    : QScrollBar(o, parent), thickness_(thickness) {
    setStyle(KitScrollStyle::instance());
    setMouseTracking(true);
    setAttribute(Qt::WA_Hover, true);
    track.fill = rgba_f(0.08, 0.11, 0.1, 0.72);
    track.set_corner_radius_all(6);
    thumb.fill = rgba_f(0.66, 0.55, 0.29, 0.9);
    thumb.set_corner_radius_all(6);
    thumb.margin[BoxStyle::Left] = 3;
    thumb.margin[BoxStyle::Right] = 3;
    // Copied once the thumb's margins and corners are set, so that the two looks differ in colour
    // alone; a later change to one does not reach the other.
    thumb_hover = thumb;
    thumb_hover.fill = rgba_f(0.82, 0.69, 0.36, 1.0);
}

QRect KitScrollBar::thumb_rect() const {
    QStyleOptionSlider opt;
    initStyleOption(&opt);
    return KitScrollStyle::slider_rect(&opt);
}

QSize KitScrollBar::sizeHint() const {
    return orientation() == Qt::Vertical ? QSize(thickness_, 48) : QSize(48, thickness_);
}
QSize KitScrollBar::minimumSizeHint() const { return sizeHint(); }

void KitScrollBar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    paint_box(p, QRectF(rect()), track);
    const QRect t = thumb_rect();
    // A held thumb stays lit even when the pointer slides off the bar during a drag.
    const bool hot = isSliderDown() || (underMouse() && t.contains(mapFromGlobal(QCursor::pos())));
    paint_box(p, QRectF(t), hot ? thumb_hover : thumb);
}

QScrollArea* vertical_scroll_area(QWidget* parent, const QString& name) {
    auto* scroll = new QScrollArea(parent);
    scroll->setObjectName(name);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroll->setWidgetResizable(true);
    scroll->setAutoFillBackground(false);
    // The area and its viewport are separate widgets and both must stay unfilled.
    // QScrollArea::setWidget turns on the content's own background fill, so a caller who wants to
    // see through that too clears it after setting the content.
    scroll->viewport()->setAutoFillBackground(false);
    enable_finger_scroll(scroll);
    return scroll;
}

void style_scrollbar(Viewport vp, QScrollArea* scroll) {
    if (!scroll) return;
    auto* bar = new KitScrollBar(Qt::Vertical, device_is_tablet(vp) ? 14 : 11);
    // The scroll area takes ownership of the new bar and deletes the old one, so connections and
    // pointers to the old bar do not survive: call this before making them.
    scroll->setVerticalScrollBar(bar);
}

}  // namespace zirk::ui
