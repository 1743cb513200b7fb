#include "screens/stage_widgets.h"

#include <QEvent>
#include <QPainter>
#include <QPixmapCache>

#include "ui/widgets.h"

namespace zirk {

namespace {

// The app's pictures are decoded once and shared by every view built afterwards: the home
// picture alone takes tens of milliseconds to decode, and views are rebuilt often.
QPixmap asset_pixmap(const QString& path) {
    constexpr int CACHE_KB = 96 * 1024;
    if (QPixmapCache::cacheLimit() < CACHE_KB) QPixmapCache::setCacheLimit(CACHE_KB);
    const QString key = QStringLiteral("zirk-asset:") + path;
    QPixmap pixmap;
    if (QPixmapCache::find(key, &pixmap)) return pixmap;
    pixmap = QPixmap(ui::asset_resource(path));
    if (!pixmap.isNull()) QPixmapCache::insert(key, pixmap);
    return pixmap;
}

}  // namespace

ImageBox::ImageBox(const QString& path, Fit fit, QWidget* parent)
    : QWidget(parent), path_(path), pixmap_(asset_pixmap(path)), fit_(fit) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    tinted_ = pixmap_;
}

void ImageBox::set_modulate(const QColor& color) {
    modulate_ = color;
    tinted_ = pixmap_;
    const QColor rgb(color.red(), color.green(), color.blue());
    if (!pixmap_.isNull() && rgb != QColor(Qt::white)) {
        // Multiply the colours, keep the picture's own alpha.
        QImage image = pixmap_.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
        QPainter p(&image);
        p.setCompositionMode(QPainter::CompositionMode_Multiply);
        p.fillRect(image.rect(), rgb);
        p.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        p.drawImage(0, 0, pixmap_.toImage());
        p.end();
        tinted_ = QPixmap::fromImage(image);
    }
    update();
}

QRectF ImageBox::image_rect() const {
    const QRectF area(rect());
    if (fit_ == Fit::Stretch || pixmap_.isNull() || pixmap_.width() <= 0 || pixmap_.height() <= 0) return area;
    const QSizeF scaled = QSizeF(pixmap_.size()).scaled(area.size(), Qt::KeepAspectRatio);
    return QRectF(area.x() + (area.width() - scaled.width()) / 2.0, area.y() + (area.height() - scaled.height()) / 2.0,
                  scaled.width(), scaled.height());
}

void ImageBox::paintEvent(QPaintEvent*) {
    if (tinted_.isNull() || modulate_.alpha() == 0) return;
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.setOpacity(modulate_.alphaF());
    p.drawPixmap(image_rect(), tinted_, QRectF(tinted_.rect()));
}

ColorLayer::ColorLayer(const QColor& color, QWidget* parent) : QWidget(parent), color_(color) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void ColorLayer::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), color_);
}

DialogOverlay::DialogOverlay(double alpha, QWidget* parent) : QWidget(parent), alpha_(alpha) {
    setAttribute(Qt::WA_AcceptTouchEvents);
    setAttribute(Qt::WA_NoMousePropagation);
}

void DialogOverlay::close_dialog() {
    if (closing_) return;
    closing_ = true;
    // Out of reach at once (no later press lands on it), gone at the end of the frame.
    setEnabled(false);
    hide();
    deleteLater();
}

void DialogOverlay::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), QColor::fromRgbF(0.0f, 0.0f, 0.0f, static_cast<float>(alpha_)));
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
