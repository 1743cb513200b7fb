#include "screens/stage_widgets.h"

#include <algorithm>
#include <utility>

#include <QAbstractSlider>
#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QPaintEvent>
#include <QScrollBar>
#include <QHash>
#include <QImage>
#include <QString>
#include <QPainter>
#include <QRect>
#include <QRectF>
#include <QSize>

#include "screens/stage_pictures.h"
#include "ui/picture_cache.h"
#include "ui/widgets.h"

namespace zirk {

namespace {

// The size of a picture as its file states it (read from the header, without decoding).
QSize asset_size(const QString& path) {
    static QHash<QString, QSize> sizes;
    const auto found = sizes.constFind(path);
    if (found != sizes.constEnd()) return *found;
    const QSize size = ui::picture_size(path);
    sizes.insert(path, size);
    return size;
}

// Qt's raster painter hands a blend of more than about a hundred rows (a translucent fill, a
// picture drawn with an opacity) to a pool of threads, which it starts the first time: on
// the first frame, starting them takes longer than the blend itself. Painted in bands of at
// most 64 device rows, a layer stays on the interface thread with the same pixels, as each
// pixel is blended on its own either way. At a fractional pixel ratio the bands would not
// meet on whole device rows, so such a screen gets one piece.
constexpr int BAND_DEVICE_ROWS = 64;

template <typename Paint>
void paint_in_bands(const QRect& area, qreal dpr, Paint&& paint) {
    const int whole = qRound(dpr);
    if (whole < 1 || qreal(whole) != dpr) {
        paint(area);
        return;
    }
    const int rows = std::max(1, BAND_DEVICE_ROWS / whole);
    for (int y = area.top(); y <= area.bottom(); y += rows) {
        paint(QRect(area.left(), y, area.width(), std::min(rows, area.bottom() + 1 - y)));
    }
}

}  // namespace

ImageBox::ImageBox(const QString& path, Fit fit, QWidget* parent)
    : QWidget(parent), path_(path), source_size_(asset_size(path)), fit_(fit) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    // A stand-in is painted again once the picture at this box's size has come in.
    connect(&stage_picture_news(), &StagePictureNews::arrived, this, [this](const QString& arrived) {
        if (stand_in_ && arrived == path_) update();
    });
}

void ImageBox::fetch() const {
    const QRectF target = image_rect();
    const qreal ratio = devicePixelRatioF();
    const QRectF in_device(target.x() * ratio, target.y() * ratio, target.width() * ratio, target.height() * ratio);
    const QSize device(qRound(in_device.width()), qRound(in_device.height()));
    const bool whole_pixels = in_device == QRectF(in_device.toRect());
    if ((pixmap_.isNull() && !file_) || device != pixmap_for_ || stand_in_) {
        StagePicture got = stage_picture(path_, source_size_, device, whole_pixels, cache_folder_, ratio);
        pixmap_ = std::move(got.pixmap);
        file_ = std::move(got.file);
        whole_ = QPixmap();
        from_copy_ = got.from_copy;
        stand_in_ = got.stand_in;
        pixmap_for_ = device;
    }
    whole_pixels_ = whole_pixels;
}

const QPixmap& ImageBox::pixmap() const {
    fetch();
    if (!file_) return pixmap_;
    if (whole_.isNull()) whole_ = QPixmap::fromImage(file_->read_whole());
    return whole_;
}

bool ImageBox::drawn_from_file() const {
    fetch();
    return file_ != nullptr;
}

void ImageBox::keep_copy_in(const QString& cache_folder) {
    cache_folder_ = cache_folder;
    pixmap_ = QPixmap();
    file_.reset();
    whole_ = QPixmap();
    tinted_ = QPixmap();
    from_copy_ = false;
    stand_in_ = false;
    update();
}

void prepare_picture(const QString& path, QSize device, const QString& cache_folder, qreal dpr) {
    prepare_stage_picture(path, asset_size(path), device, cache_folder, dpr);
}

void forget_decoded_pictures() { forget_stage_pictures(); }

const QPixmap& ImageBox::drawn() const {
    const QPixmap& source = pixmap();
    const QColor rgb(modulate_.red(), modulate_.green(), modulate_.blue());
    if (source.isNull() || rgb == QColor(Qt::white)) return source;
    if (tinted_.isNull() || tinted_from_ != source.cacheKey()) {
        // Multiply the colours, keep the picture's own alpha.
        QImage image = source.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
        QPainter p(&image);
        p.setCompositionMode(QPainter::CompositionMode_Multiply);
        p.fillRect(image.rect(), rgb);
        p.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        p.drawImage(0, 0, source.toImage());
        p.end();
        tinted_ = QPixmap::fromImage(image);
        tinted_from_ = source.cacheKey();
    }
    return tinted_;
}

void ImageBox::set_modulate(const QColor& color) {
    modulate_ = color;
    tinted_ = QPixmap();
    update();
}

QRectF ImageBox::image_rect() const {
    const QRectF area(rect());
    if (fit_ == Fit::Stretch || !source_size_.isValid() || source_size_.isEmpty()) return area;
    const QSizeF scaled = QSizeF(source_size_).scaled(area.size(), Qt::KeepAspectRatio);
    return QRectF(area.x() + (area.width() - scaled.width()) / 2.0, area.y() + (area.height() - scaled.height()) / 2.0,
                  scaled.width(), scaled.height());
}

void ImageBox::paintEvent(QPaintEvent* event) {
    if (modulate_.alpha() == 0) return;
    fetch();
    const QRectF target = image_rect();
    const QColor rgb(modulate_.red(), modulate_.green(), modulate_.blue());
    // Drawn from the file of its copy: one to one, the same pixels as drawing the whole copy;
    // a stand-in stretched, band by band, with nothing of the size of the picture read.
    const QSize in_file = file_ ? file_->size() : QSize();
    const bool one_to_one = whole_pixels_ && qRound(target.width() * devicePixelRatioF()) == in_file.width() &&
                            qRound(target.height() * devicePixelRatioF()) == in_file.height();
    if (file_ && rgb == QColor(Qt::white) && (one_to_one || stand_in_)) {
        QPainter p(this);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.setOpacity(modulate_.alphaF());
        if (draw_picture_file(p, target, *file_, event->rect(), devicePixelRatioF())) return;
        // Cut short from outside: decoded anew for the next frame (a stand-in's file is
        // that of the other size it is held at).
        stage_picture_file_failed(path_, in_file);
        file_.reset();
        whole_ = QPixmap();
        pixmap_for_ = QSize();
        update();
        return;
    }
    const QPixmap& picture = drawn();
    if (picture.isNull()) return;
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.setOpacity(modulate_.alphaF());
    paint_in_bands(target.toAlignedRect() & rect(), devicePixelRatioF(), [&](const QRect& band) {
        p.setClipRect(band);
        p.drawPixmap(target, picture, QRectF(picture.rect()));
    });
}

ColorLayer::ColorLayer(const QColor& color, QWidget* parent) : QWidget(parent), color_(color) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void ColorLayer::paintEvent(QPaintEvent*) {
    QPainter p(this);
    paint_in_bands(rect(), devicePixelRatioF(), [&](const QRect& band) { p.fillRect(band, color_); });
}

DialogOverlay::DialogOverlay(double alpha, QWidget* parent) : QWidget(parent), alpha_(alpha) {
    setAttribute(Qt::WA_AcceptTouchEvents);
    setAttribute(Qt::WA_NoMousePropagation);
}

// Destroying the card's widgets moves the focus, which must no longer be watched then.
DialogOverlay::~DialogOverlay() { QObject::disconnect(focus_watch_); }

void DialogOverlay::close_dialog() {
    if (closing_) return;
    closing_ = true;
    // Out of reach at once (no later press lands on it), gone at the end of the frame.
    setEnabled(false);
    hide();
    deleteLater();
    if (previous_focus_ && previous_focus_->isVisible()) previous_focus_->setFocus(Qt::OtherFocusReason);
}

void DialogOverlay::take_keyboard(const QList<QAbstractButton*>& buttons, QAbstractButton* cancel,
                                  QAbstractScrollArea* list) {
    previous_focus_ = QApplication::focusWidget();
    for (QAbstractButton* b : buttons) {
        buttons_.push_back(b);
        b->setFocusPolicy(Qt::StrongFocus);
        b->installEventFilter(this);
    }
    cancel_ = cancel;
    list_ = list;
    if (list != nullptr) list->setFocusPolicy(Qt::NoFocus);
    focus_watch_ = connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) { keep_focus(now); });
    if (cancel != nullptr) cancel->setFocus(Qt::OtherFocusReason);
}

bool DialogOverlay::on_top() const {
    const QWidget* holder = parentWidget();
    if (holder == nullptr) return true;
    const QObjectList& layers = holder->children();
    for (qsizetype k = layers.indexOf(const_cast<DialogOverlay*>(this)) + 1; k > 0 && k < layers.size(); ++k) {
        const auto* later = qobject_cast<const DialogOverlay*>(layers.at(k));
        if (later != nullptr && !later->closing() && later->isVisible()) return false;
    }
    return true;
}

void DialogOverlay::focus_step(int at, int step, Qt::FocusReason reason) {
    const int n = static_cast<int>(buttons_.size());
    if (n == 0) return;
    const int next = (((at < 0 ? 0 : at) + step) % n + n) % n;
    if (buttons_[next]) buttons_[next]->setFocus(reason);
}

void DialogOverlay::keep_focus(QWidget* now) {
    if (closing_ || !isVisible() || now == nullptr || isAncestorOf(now) || now == window() || !on_top()) return;
    if (now->window() != window()) return;  // another window (a file chooser) has it
    QAbstractButton* back = last_focused_ ? last_focused_.data() : cancel_.data();
    if (back != nullptr && back->isVisible()) back->setFocus(Qt::OtherFocusReason);
}

bool DialogOverlay::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusIn) {
        if (auto* b = qobject_cast<QAbstractButton*>(watched)) last_focused_ = b;
        return QWidget::eventFilter(watched, event);
    }
    if (event->type() != QEvent::KeyPress || closing_) return QWidget::eventFilter(watched, event);
    const auto* key = static_cast<QKeyEvent*>(event);
    const int at = static_cast<int>(buttons_.indexOf(qobject_cast<QAbstractButton*>(watched)));
    QScrollBar* bar = list_ ? list_->verticalScrollBar() : nullptr;
    switch (key->key()) {
        case Qt::Key_Tab:
        case Qt::Key_Backtab: {
            const bool back = key->key() == Qt::Key_Backtab || (key->modifiers() & Qt::ShiftModifier);
            focus_step(at, back ? -1 : 1, back ? Qt::BacktabFocusReason : Qt::TabFocusReason);
            return true;
        }
        case Qt::Key_Up:
        case Qt::Key_Down:
            if (bar != nullptr) {
                bar->triggerAction(key->key() == Qt::Key_Up ? QAbstractSlider::SliderSingleStepSub
                                                            : QAbstractSlider::SliderSingleStepAdd);
                return true;
            }
            focus_step(at, key->key() == Qt::Key_Up ? -1 : 1, Qt::OtherFocusReason);
            return true;
        case Qt::Key_Left:
        case Qt::Key_Right:
            // A button would pass the focus along the window's whole chain, under the dim.
            focus_step(at, key->key() == Qt::Key_Left ? -1 : 1, Qt::OtherFocusReason);
            return true;
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
        case Qt::Key_Home:
        case Qt::Key_End:
            if (bar != nullptr) {
                const int k = key->key();
                bar->triggerAction(k == Qt::Key_PageUp     ? QAbstractSlider::SliderPageStepSub
                                   : k == Qt::Key_PageDown ? QAbstractSlider::SliderPageStepAdd
                                   : k == Qt::Key_Home     ? QAbstractSlider::SliderToMinimum
                                                           : QAbstractSlider::SliderToMaximum);
            }
            return true;
        case Qt::Key_Escape:
        case Qt::Key_Back:
            if (cancel_) cancel_->click();
            return true;
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Space:
            if (auto* b = qobject_cast<QAbstractButton*>(watched)) b->click();
            return true;
        default:
            return QWidget::eventFilter(watched, event);
    }
}

void DialogOverlay::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QColor dim = QColor::fromRgbF(0.0f, 0.0f, 0.0f, static_cast<float>(alpha_));
    paint_in_bands(rect(), devicePixelRatioF(), [&](const QRect& band) { p.fillRect(band, dim); });
}

bool DialogOverlay::event(QEvent* event) {
    switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
        case QEvent::Wheel:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
        case QEvent::TouchCancel:
        case QEvent::ContextMenu:
            event->accept();
            return true;
        default:
            return QWidget::event(event);
    }
}

}  // namespace zirk
