// Text fields and the drop-down list.
#include "ui/fields.h"

#include "ui/box_painter.h"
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

// ---- Text field -------------------------------------------------------------------------

namespace {
// The key by which frame_of() finds a field's frame. InputFrame has no Q_OBJECT, so findChild()
// cannot tell it from other QObjects by type; no other direct child of a styled field may carry
// this name.
const char* const kInputFrameName = "zirk_input_frame";

// Paints the frame of a styled field behind the field's own drawing.
class InputFrame : public QObject {
public:
    // The field is the parent, so the frame is deleted with it and the edit pointer stays valid
    // for the frame's working life.
    explicit InputFrame(QLineEdit* e) : QObject(e), edit(e) {
        setObjectName(QLatin1String(kInputFrameName));
        e->installEventFilter(this);
    }
    QLineEdit* edit;
    BoxStyle normal;
    BoxStyle focused;
    const BoxStyle& current() const { return edit->hasFocus() ? focused : normal; }

    // A filter runs before the field handles the event, so the frame lands beneath the text.
    // Returning false lets the field go on to draw itself; true would leave it without text.
    bool eventFilter(QObject* o, QEvent* ev) override {
        if (o == edit && ev->type() == QEvent::Paint) {
            // The painter ends with this block, before the field opens its own: a widget can have
            // only one active painter at a time.
            QPainter p(edit);
            paint_box(p, QRectF(edit->rect()), current());
        } else if (o == edit && (ev->type() == QEvent::FocusIn || ev->type() == QEvent::FocusOut)) {
            // This only queues a repaint. Which style applies is decided in current() when the
            // paint event arrives.
            edit->update();
        }
        return false;
    }
};

InputFrame* frame_of(const QLineEdit* e) {
    return e ? e->findChild<InputFrame*>(QLatin1String(kInputFrameName), Qt::FindDirectChildrenOnly) : nullptr;
}
}  // namespace

KitLineEdit::KitLineEdit(QWidget* parent) : QLineEdit(parent) {}

// Measures with the normal style even while focused, so that gaining focus does not resize the
// field. With a font 20 high and drawn margins of 10 above and below, the height is 40. The width
// leaves just 8 px for text, so the layout has to supply more. An unstyled field keeps Qt's own
// hint.
QSize KitLineEdit::minimumSizeHint() const {
    const InputFrame* f = frame_of(this);
    if (!f) return QLineEdit::minimumSizeHint();
    const QMarginsF m = drawn_margins(f->normal);
    const int h = int(std::ceil(QFontMetricsF(font()).height() + m.top() + m.bottom()));
    return QSize(int(std::ceil(m.left() + m.right())) + 8, h);
}

QSize KitLineEdit::sizeHint() const { return minimumSizeHint().expandedTo(minimumSize()); }

void KitLineEdit::focusInEvent(QFocusEvent* e) {
    // The base class goes first, so listeners to the signal find the field's focus handling
    // already done.
    QLineEdit::focusInEvent(e);
    emit focus_gained();
}

void KitLineEdit::focusOutEvent(QFocusEvent* e) {
    QLineEdit::focusOutEvent(e);
    emit focus_lost();
}

void set_input_styles(QLineEdit* field, const BoxStyle& normal, const BoxStyle& focused) {
    if (!field) return;
    InputFrame* f = frame_of(field);
    // A field has one frame at most; styling it again overwrites the styles in place instead of
    // stacking a second filter that would paint too.
    if (!f) f = new InputFrame(field);
    f->normal = normal;
    f->focused = focused;
    field->setFrame(false);
    // QLineEdit keeps 2 px of its own at each side of the text.
    const QMarginsF m = drawn_margins(normal);
    // A drawn margin of 13 becomes a text margin of 11, and one of 1 becomes 0. The normal style
    // sets the inset for both states, so the text does not shift when the focused border is
    // thicker.
    field->setTextMargins(std::max(0, int(std::lround(m.left())) - 2), 0,
                          std::max(0, int(std::lround(m.right())) - 2), 0);
    // KitLineEdit's size hint depends on the frame's style, so the layout has to ask for it again.
    field->updateGeometry();
    field->update();
}

// The pointer leads into the field's frame: it dies with the field, and it names the style for the
// focus at the time of the call, so fetch it anew after a focus change.
const BoxStyle* input_current_style(const QLineEdit* field) {
    const InputFrame* f = frame_of(field);
    return f ? &f->current() : nullptr;
}

const BoxStyle* input_style(const QLineEdit* field, bool focused) {
    const InputFrame* f = frame_of(field);
    if (!f) return nullptr;
    return focused ? &f->focused : &f->normal;
}

BoxStyle input_normal_style() {
    BoxStyle s;
    s.fill = hex("#0b1511");
    s.border_color = hex("#30483d");
    s.set_border_width_all(1).set_corner_radius_all(10).set_margins(12, 9);
    return s;
}

BoxStyle input_focused_style() {
    // Starts from the normal style so that only the border's colour and width differ between the
    // two.
    BoxStyle s = input_normal_style();
    s.border_color = GOLD;
    s.set_border_width_all(2);
    return s;
}

void style_input(Viewport vp, QLineEdit* field) {
    if (!field) return;
    set_font_px(field, rf(vp, 17));
    QPalette pal = field->palette();
    pal.setColor(QPalette::Text, TEXT);
    pal.setColor(QPalette::PlaceholderText, hex("#77827b"));
    // Base and Window are fully transparent because the field paints after the frame; an opaque
    // background would cover it.
    pal.setColor(QPalette::Base, QColor(0, 0, 0, 0));
    pal.setColor(QPalette::Window, QColor(0, 0, 0, 0));
    pal.setColor(QPalette::Highlight, hex("#2c6a4c"));
    pal.setColor(QPalette::HighlightedText, QColor(0xff, 0xff, 0xff));
    field->setPalette(pal);
    field->setAutoFillBackground(false);
    set_input_styles(field, input_normal_style(), input_focused_style());
}

KitLineEdit* line_edit(QWidget* parent, Viewport vp, const QString& text, const QString& placeholder) {
    auto* e = new KitLineEdit(parent);
    e->setText(text);
    e->setPlaceholderText(placeholder);
    style_input(vp, e);
    return e;
}

// ---- Drop-down list ---------------------------------------------------------------------

KitCombo::KitCombo(QWidget* parent) : QComboBox(parent) {
    // Makes Qt repaint the widget when the pointer enters or leaves, which paintEvent() needs as
    // it reads underMouse() only while painting.
    setAttribute(Qt::WA_Hover, true);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    setCursor(Qt::PointingHandCursor);
    normal = input_normal_style();
    normal.set_margins(12, 6);
    // A copy taken once: changing normal later does not carry over to hover, so a caller restyling
    // the list sets both.
    hover = normal;
    hover.border_color = lightened(hex("#30483d"), 0.25);
    hover.fill = lightened(normal.fill, 0.04);
    QPalette pal = palette();
    pal.setColor(QPalette::Base, hex("#0b1511"));
    pal.setColor(QPalette::Window, hex("#0b1511"));
    pal.setColor(QPalette::Text, TEXT);
    pal.setColor(QPalette::WindowText, TEXT);
    pal.setColor(QPalette::ButtonText, TEXT);
    pal.setColor(QPalette::Button, hex("#0b1511"));
    pal.setColor(QPalette::Highlight, hex("#1d6f4b"));
    pal.setColor(QPalette::HighlightedText, QColor(0xff, 0xff, 0xff));
    setPalette(pal);
    view()->setPalette(pal);
    // Qt emits activated() for user choices only, and also when the entry already shown is picked
    // again, so chosen() can repeat an index.
    connect(this, QOverload<int>::of(&QComboBox::activated), this, [this](int i) { emit chosen(i); });
}

void KitCombo::set_items(const QStringList& items) {
    // Clearing and refilling moves the current index, to -1 and then to 0 when there are items;
    // the blocker keeps listeners from taking that for a change.
    const QSignalBlocker block(this);
    clear();
    addItems(items);
}

void KitCombo::set_shown_index(int index) {
    const QSignalBlocker block(this);
    // An index outside the list selects nothing, and the field then shows no text.
    setCurrentIndex(index);
    update();
}

QSize KitCombo::minimumSizeHint() const {
    const QMarginsF m = drawn_margins(normal);
    const int h = int(std::ceil(QFontMetricsF(font()).height() + m.top() + m.bottom()));
    // Of these 24 px paintEvent() takes 18 for the chevron and its gap, which leaves 6 for text at
    // the minimum width.
    return QSize(int(std::ceil(m.left() + m.right())) + 24, h);
}

QSize KitCombo::sizeHint() const { return minimumSizeHint().expandedTo(minimumSize()); }

void KitCombo::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const bool hot = underMouse() || hasFocus();
    // A copy, since focus alters the border below and must not change the stored styles.
    BoxStyle s = hot ? hover : normal;
    if (hasFocus()) {
        s.border_color = GOLD;
        s.set_border_width_all(std::max(2, s.border_width[0]));
    }
    paint_box(p, QRectF(rect()), s);
    // Taken from the normal style in every state, so text and chevron stay put when the focus
    // border is thicker.
    const QRectF c = QRectF(rect()).marginsRemoved(drawn_margins(normal));
    // Chevron at the right.
    const double aw = 10, ah = 6;
    // With the content's right edge at 188 the middle is at 183 and the chevron spans 178 to 188.
    const QPointF mid(c.right() - aw / 2, c.center().y());
    QPainterPath chevron;
    chevron.moveTo(mid.x() - aw / 2, mid.y() - ah / 2);
    chevron.lineTo(mid.x(), mid.y() + ah / 2);
    chevron.lineTo(mid.x() + aw / 2, mid.y() - ah / 2);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(QPen(GOLD, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(chevron);
    // Keeps 8 px free before the chevron: content from 12 to 188 gives text 176 - 10 - 8 = 158
    // wide, ending at 170. In a very narrow list the width stops at 0.
    const QRectF tr(c.left(), rect().top(), std::max(0.0, c.width() - aw - 8), height());
    // Set only after the chevron is drawn, as the chevron lies outside this rect and would be
    // clipped away.
    p.setClipRect(tr);
    p.setPen(text_color);
    p.setFont(font());
    p.drawText(tr, Qt::AlignLeft | Qt::AlignVCenter, currentText());
}

KitCombo* combo(QWidget* parent, Viewport vp, const QStringList& items, int shown) {
    auto* c = new KitCombo(parent);
    c->set_items(items);
    // Has to follow set_items(), which resets the selection.
    c->set_shown_index(shown);
    set_font_px(c, rf(vp, 17));
    c->setMinimumHeight(rh(vp, 40));
    return c;
}

}  // namespace zirk::ui
