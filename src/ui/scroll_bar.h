#pragma once
// The kit scroll bar, and the vertical scroll areas that use it.
#include <QRect>
#include <QScrollBar>
#include <QSize>
#include <QString>

#include "ui/box_style.h"
#include "ui/kit.h"
#include "ui/size_classes.h"

class QScrollArea;

namespace zirk::ui {

// ---- Scroll bar -------------------------------------------------------------------------

class KitScrollBar : public QScrollBar {
    Q_OBJECT
public:
    explicit KitScrollBar(Qt::Orientation o, int thickness, QWidget* parent = nullptr);
    BoxStyle track;
    BoxStyle thumb;
    BoxStyle thumb_hover;
    int thickness() const { return thickness_; }
    QRect thumb_rect() const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    int thickness_;
};

// A frameless scroll area that scrolls only up and down, sizes its content to its own width
// and fills nothing of its own, so that what lies behind it shows through; a finger drags it
// (finger_scroll.h).
QScrollArea* vertical_scroll_area(QWidget* parent, const QString& name);

// Replaces the scroll area's vertical bar by a kit bar (14 wide on a tablet, otherwise 11).
void style_scrollbar(Viewport vp, QScrollArea* scroll);

}  // namespace zirk::ui
