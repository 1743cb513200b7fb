#pragma once
// Small widgets the stage is made of: pictures (stretched or fitted), flat colour layers
// and the dimmed overlay of a dialog.
#include <QColor>
#include <QPixmap>
#include <QWidget>

namespace zirk {

// A picture drawn over the widget's area, stretched to it or fitted inside it with its
// proportions kept and centred, and modulated by a colour (white at some alpha makes it
// faint). It has no size of its own and takes no touches.
class ImageBox : public QWidget {
    Q_OBJECT
public:
    enum class Fit { Stretch, KeepAspectCentered };

    // `path` is an asset path ("assets/zirk_logo.png") or a resource path (":/...").
    explicit ImageBox(const QString& path, Fit fit = Fit::KeepAspectCentered, QWidget* parent = nullptr);

    void set_modulate(const QColor& color);
    QColor modulate() const { return modulate_; }
    Fit fit() const { return fit_; }
    const QPixmap& pixmap() const { return pixmap_; }
    QString path() const { return path_; }
    // Where the picture is drawn inside the widget.
    QRectF image_rect() const;

    QSize sizeHint() const override { return minimumSize(); }
    QSize minimumSizeHint() const override { return minimumSize(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString path_;
    QPixmap pixmap_;
    QPixmap tinted_;
    Fit fit_;
    QColor modulate_{255, 255, 255, 255};
};

// A flat colour over the widget's area; takes no touches.
class ColorLayer : public QWidget {
    Q_OBJECT
public:
    explicit ColorLayer(const QColor& color, QWidget* parent = nullptr);
    QColor color() const { return color_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor color_;
};

// The dimmed layer of a dialog: black at an alpha over the whole stage, taking every press,
// release, wheel turn and touch so that nothing below it can be reached.
class DialogOverlay : public QWidget {
    Q_OBJECT
public:
    DialogOverlay(double alpha, QWidget* parent = nullptr);
    double alpha() const { return alpha_; }
    // True once a button of the dialog has asked for its removal.
    bool closing() const { return closing_; }
    // Stops taking presses at once and goes at the end of the frame.
    void close_dialog();

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;

private:
    double alpha_;
    bool closing_ = false;
};

}  // namespace zirk
