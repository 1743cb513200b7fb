#pragma once
// Small widgets the stage is made of: pictures (stretched or fitted), flat colour layers
// and the dimmed overlay of a dialog.
#include <memory>

#include <QColor>
#include <QPixmap>
#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QList>
#include <QMetaObject>
#include <QPointer>
#include <QSize>
#include <QString>
#include <QWidget>

#include "ui/picture_cache.h"

namespace zirk {

// A picture drawn over the widget's area, stretched to it or fitted inside it with its
// proportions kept and centred, and modulated by a colour (white at some alpha makes it
// faint). It has no size of its own and takes no touches.
class ImageBox : public QWidget {
    Q_OBJECT
public:
    enum class Fit {
        Stretch,
        KeepAspectCentered
    };

    // `path` is an asset path ("assets/zirk_logo.png") or a resource path (":/...").
    explicit ImageBox(const QString& path, Fit fit = Fit::KeepAspectCentered, QWidget* parent = nullptr);

    void set_modulate(const QColor& color);
    QColor modulate() const { return modulate_; }
    Fit fit() const { return fit_; }
    // The picture as it is drawn at the widget's present size (null when it cannot be read).
    // It is decoded when first needed, at the size it is drawn at (see stage_widgets.cpp).
    // A picture drawn from the file of its copy is read whole for this.
    const QPixmap& pixmap() const;
    // Whether the picture is drawn from the file of its kept copy, a band of rows at a time,
    // with nothing of it held in memory (screens/stage_pictures.h).
    bool drawn_from_file() const;
    QString path() const { return path_; }
    // Keeps the picture, decoded at the size it is first drawn at, in `cache_folder` from
    // one run to the next (ui/picture_cache.h), so that later runs read it back instead of
    // decoding it; the pixels are the same. Empty (as at first): nothing is kept.
    void keep_copy_in(const QString& cache_folder);
    QString cache_folder() const { return cache_folder_; }
    // Whether the picture as last got came from the copy kept in the cache folder.
    bool drawn_from_copy() const { return from_copy_; }
    // Whether it is drawn, stretched, from its copy at another size while the copy at this
    // box's size is made (screens/stage_pictures.h).
    bool drawn_stretched() const { return stand_in_; }
    // Where the picture is drawn inside the widget.
    QRectF image_rect() const;

    QSize sizeHint() const override { return minimumSize(); }
    QSize minimumSizeHint() const override { return minimumSize(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // Gets the picture for the present size when it is not got yet.
    void fetch() const;
    // The picture for the present size, and its tinted copy when the modulation has a colour.
    const QPixmap& drawn() const;
    QString path_;
    QString cache_folder_;
    QSize source_size_;  // the size of the picture in its file
    mutable QPixmap pixmap_;
    mutable std::shared_ptr<const ui::KeptPictureFile> file_;  // in place of pixmap_, for a big picture
    mutable QPixmap whole_;  // file_ read whole, for pixmap()
    mutable QSize pixmap_for_;  // the device size pixmap_ was got for
    mutable bool whole_pixels_ = false;  // the picture's area lies over whole device pixels
    mutable bool from_copy_ = false;
    mutable bool stand_in_ = false;  // pixmap_ is the picture at another size, stretched
    mutable QPixmap tinted_;
    mutable qint64 tinted_from_ = 0;  // cacheKey of the pixmap tinted_ was made from
    Fit fit_;
    QColor modulate_{255, 255, 255, 255};
};

// Starts making `path` at `device` pixels off the interface thread (screens/stage_pictures.h),
// for a box about to show it: the pictures of a view the user may open next.
void prepare_picture(const QString& path, QSize device, const QString& cache_folder, qreal dpr);

// Lets go of every picture decoded so far, as in a process that has just started (waiting
// for those being made): the next use of each picture decodes it again (or reads its kept copy).
void forget_decoded_pictures();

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
    ~DialogOverlay() override;
    double alpha() const { return alpha_; }
    // True once a button of the dialog has asked for its removal.
    bool closing() const { return closing_; }
    // Stops taking presses at once and goes at the end of the frame.
    void close_dialog();
    // Keeps the keyboard in the card: the focus moves to `cancel` (the cancelling or only
    // button), Tab and Shift+Tab (and the arrow keys) go round `buttons` only, Escape and
    // Back press `cancel`, Enter and Space press the focused button; on closing the focus
    // goes back. With a `list`, Up, Down, Page Up, Page Down, Home and End scroll it. While
    // the dialog is the top one, a focus that lands anywhere else is taken back to its card.
    void take_keyboard(const QList<QAbstractButton*>& buttons, QAbstractButton* cancel,
                       QAbstractScrollArea* list = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // True while no later open dialog lies over this one.
    bool on_top() const;
    // Moves the focus `step` buttons on from button `at` (at < 0: from the first).
    void focus_step(int at, int step, Qt::FocusReason reason);
    // Brings a focus that left the card back to it.
    void keep_focus(QWidget* now);

    double alpha_;
    bool closing_ = false;
    QList<QPointer<QAbstractButton>> buttons_;
    QPointer<QAbstractButton> cancel_;
    QPointer<QAbstractButton> last_focused_;
    QPointer<QAbstractScrollArea> list_;
    QPointer<QWidget> previous_focus_;
    // The watch on the application's focus; ended before the card's widgets are destroyed.
    QMetaObject::Connection focus_watch_;
};

}  // namespace zirk
