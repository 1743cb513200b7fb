/*
 * Shows the app's tooltips on a card drawn by the kit, in place of the toolkit's own. An event
 * filter on the application catches tooltip requests, finds the text on the widget asked and hands
 * it to show_text, which fills and places the card and starts its timer. The filter holds at most
 * one current card and the widget it speaks for; the timer, input, or a change to that widget ends
 * both through hide_text. install_kit_tooltips has to run after the QApplication is made.
 */
#include "ui/tooltip.h"

#include "ui/box_painter.h"
#include "ui/widgets.h"

#include <QApplication>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QHelpEvent>
#include <QPainter>
#include <QScreen>
#include <algorithm>

namespace zirk::ui {

namespace {

// Measuring and painting share these flags, so that lines break at the same places in both.
constexpr int TEXT_FLAGS = Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignVCenter;

QMargins card_margins() {
    const BoxStyle s = KitToolTip::box_style();
    return QMargins(int(s.margin_or_zero(BoxStyle::Left)), int(s.margin_or_zero(BoxStyle::Top)),
                    int(s.margin_or_zero(BoxStyle::Right)), int(s.margin_or_zero(BoxStyle::Bottom)));
}

// The filter is a child of the application and dies with it; the QPointer then turns null, so a
// later install makes a new one.
QPointer<KitToolTips> installed;

}  // namespace

// ---- the card ---------------------------------------------------------------------------

KitToolTip::KitToolTip()
    : QWidget(nullptr, Qt::ToolTip | Qt::FramelessWindowHint | Qt::BypassGraphicsProxyWidget) {
    setObjectName(QStringLiteral("KitToolTip"));
    setAttribute(Qt::WA_TranslucentBackground);
    // Taking the focus would deactivate the window below, and the filter hides the card on
    // WindowDeactivate.
    setAttribute(Qt::WA_ShowWithoutActivating);
    // The pointer stays over the widget the card speaks for, so that leaving it hides the card.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    set_font_px(this, FONT_PX);
}

BoxStyle KitToolTip::box_style() {
    BoxStyle s;
    s.fill = QColor(0x0b, 0x0f, 0x0b);
    s.border_color = GOLD;
    s.set_border_width_all(1).set_corner_radius_all(8).set_margins(8, 5);
    return s;
}

void KitToolTip::set_text(const QString& text) {
    text_ = text;
    resize(sizeHint());
    // Asked for explicitly, because a new text of the same size causes no resize and so no
    // repaint.
    update();
}

QRect KitToolTip::text_rect_for(int width) const {
    // Only the width limits the text; the height is merely too large to matter. Vertical centring
    // is taken out, as it would put the rectangle halfway down those 100000 pixels.
    return QFontMetrics(font()).boundingRect(QRect(0, 0, width, 100000), TEXT_FLAGS & ~Qt::AlignVCenter, text_);
}

QSize KitToolTip::sizeHint() const {
    const QRect t = text_rect_for(MAX_TEXT_W);
    const QMargins m = card_margins();
    return QSize(t.width() + m.left() + m.right(), t.height() + m.top() + m.bottom());
}

void KitToolTip::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // Source mode writes the transparent pixels over what was there, where SourceOver would leave
    // it unchanged; this clears the corners outside the rounded box. The normal mode must be back
    // before the box is painted.
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.fillRect(rect(), Qt::transparent);
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    paint_box(p, QRectF(rect()), box_style());
    p.setPen(text_color());
    p.setFont(font());
    p.drawText(rect().marginsRemoved(card_margins()), TEXT_FLAGS, text_);
}

// ---- the filter -------------------------------------------------------------------------

KitToolTips::KitToolTips() : QObject(QCoreApplication::instance()) {
    // The timer is a member as well as a child: members are destroyed before the QObject base
    // deletes its children, and the timer takes itself off that list as it goes.
    hide_timer_.setParent(this);
    hide_timer_.setSingleShot(true);
    connect(&hide_timer_, &QTimer::timeout, this, &KitToolTips::hide_text);
    // A card left on show when the event loop ends goes with it.
    connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, this, &KitToolTips::hide_text);
}

KitToolTip* KitToolTips::shown() const { return card_ && card_->isVisible() ? card_.data() : nullptr; }

// Ten seconds plus 40 ms for each UTF-16 unit: a text of 50 stays for 12 seconds.
int KitToolTips::show_ms(const QString& text) { return 10000 + 40 * int(text.size()); }

void KitToolTips::show_text(const QPoint& global_pos, const QString& text, QWidget* owner) {
    if (text.isEmpty()) {
        hide_text();
        return;
    }
    // Reconnected only when the owner changes; doing it at each showing for the same widget would
    // pile up duplicate connections.
    if (owner_ != owner) {
        if (owner_) disconnect(owner_, &QObject::destroyed, this, &KitToolTips::hide_text);
        owner_ = owner;
        if (owner) connect(owner, &QObject::destroyed, this, &KitToolTips::hide_text);
    }
    if (!card_) card_ = new KitToolTip();
    card_->set_text(text);

    // Below and right of the pointer, as the platform places its own; kept on the screen, and
    // above the pointer where there is no room below.
    QScreen* screen = QGuiApplication::screenAt(global_pos);
    if (!screen && owner) screen = owner->screen();
    // With no screen at all the card keeps its plain offset from the pointer.
    if (!screen) screen = QGuiApplication::primaryScreen();
    const QSize size = card_->sizeHint();
    QPoint at = global_pos + QPoint(2, 16);
    if (screen) {
        const QRect room = screen->availableGeometry();
        if (at.x() + size.width() > room.x() + room.width()) at.setX(room.x() + room.width() - size.width());
        // In a room 800 high, a card 40 high asked for at y 780 would end at 836, so it goes to
        // 736 and ends 4 above the pointer.
        if (at.y() + size.height() > room.y() + room.height()) at.setY(global_pos.y() - 4 - size.height());
        // Done last, so that a card larger than the room loses its right or bottom end and not the
        // start of its text.
        at.setX(std::max(at.x(), room.x()));
        at.setY(std::max(at.y(), room.y()));
    }
    card_->setGeometry(QRect(at, size));
    card_->show();
    // Starting a running timer restarts it, so a repeated request gives the card its full time
    // again.
    hide_timer_.start(show_ms(text));
}

// May be called with nothing on show, and twice in a row: each step then finds nothing to do.
void KitToolTips::hide_text() {
    hide_timer_.stop();
    if (owner_) disconnect(owner_, &QObject::destroyed, this, &KitToolTips::hide_text);
    owner_ = nullptr;
    if (card_) {
        // A fresh card for every showing, as the platform does: none is kept between them.
        card_->hide();
        // Deleted from the event loop, since this can run while an event is still being delivered.
        card_->deleteLater();
        card_ = nullptr;
    }
}

bool KitToolTips::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
        case QEvent::ToolTip: {
            // The toolkit offers the request to the widget under the pointer and then to each
            // parent in turn until one takes it: the nearest one with a tooltip text answers.
            auto* w = qobject_cast<QWidget*>(watched);
            if (!w || w->toolTip().isEmpty()) return false;
            show_text(static_cast<QHelpEvent*>(event)->globalPos(), w->toolTip(), w);
            event->accept();
            // Ends the delivery, so neither the widget's own handling nor a parent's tooltip
            // answers as well.
            return true;
        }
        case QEvent::ToolTipChange:
            // A text changed while its card is up is swapped in place: the card is resized but
            // neither moved nor given more time.
            if (watched == owner_ && shown()) {
                if (owner_->toolTip().isEmpty())
                    hide_text();
                else
                    card_->set_text(owner_->toolTip());
            }
            return false;
        case QEvent::Leave:
        case QEvent::Hide:
        case QEvent::EnabledChange:
            // Only the owner counts here, as the application's filter also sees other widgets
            // being left, hidden or disabled.
            if (watched == owner_) hide_text();
            return false;
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::KeyPress:
        case QEvent::Wheel:
        case QEvent::TouchBegin:
        case QEvent::WindowDeactivate:
            // Input to any object closes the card, and false lets the click, key or wheel go on to
            // its target.
            if (card_) hide_text();
            return false;
        default:
            return false;
    }
}

// Calling it again returns the same filter. Null without a QApplication, since the card is a
// widget.
KitToolTips* install_kit_tooltips() {
    if (installed) return installed;
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return nullptr;
    installed = new KitToolTips();
    QCoreApplication::instance()->installEventFilter(installed);
    return installed;
}

KitToolTips* kit_tooltips() { return installed; }

}  // namespace zirk::ui
