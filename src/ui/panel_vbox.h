// PanelVBox: the padded panel box every panel of the app is made of. A vertical stack that
// paints a BoxStyle behind its children, insets them by the style's inner margins, separates
// them by a fixed gap and hands spare height to the children that ask to expand.
//
// How a child states its sizing requests (the same rules for MarginBox and Card):
//  - fill a direction: its size policy in that direction has the GrowFlag (Preferred,
//    Expanding, MinimumExpanding, Ignored, Minimum). Otherwise (Fixed, Maximum) it shrinks to its
//    combined minimum extent and is placed at the start of its slot, or at the centre / end when
//    set_shrink() gave it that alignment.
//  - expand vertically: its vertical size policy has the ExpandFlag.
//  - combined minimum size: per direction the larger of minimumSize() and minimumSizeHint()
//    (for a child with height-for-width, its heightForWidth at the slot width counts as the hint).
#pragma once

#include "ui/box_style.h"

#include <QRectF>
#include <QSizeF>
#include <QWidget>
#include <optional>
#include <vector>

class QLayout;

namespace zirk::ui {

enum class Place {
    Start,
    Center,
    End
};

// Makes `w` shrink to its minimum in the given direction(s), placed as asked. Sets the size
// policy of that direction to Fixed and remembers the place (read by the kit containers; in a
// Qt box layout pass the matching alignment to addWidget yourself).
void set_shrink(QWidget* w, Qt::Orientations dirs, Place place = Place::Center);
// Back to filling (Preferred) in the given direction(s).
void set_fill(QWidget* w, Qt::Orientations dirs);

// ---- The pure layout functions ----------------------------------------------------------

struct SlotChild {
    bool visible = true;
    QSizeF min;  // combined minimum size
    bool fill_h = true;
    Place place_h = Place::Start;  // used when !fill_h
    bool fill_v = true;
    Place place_v = Place::Start;  // used when !fill_v
    bool expand_v = false;
};

struct PanelParams {
    double padding_left = 10;
    double padding_right = 10;
    double padding_top = 5;
    double padding_bottom = 5;
    double separation = 6;  // the gap in force
};

// Fits a child of combined minimum size `min` into `slot` (fill takes the slot's extent,
// never less than the minimum; shrink keeps the minimum, at start / centre rounded down / end).
QRectF fit_in_slot(const SlotChild& c, const QRectF& slot);

// Minimum size of a panel box with these children (hidden ones take neither room nor a gap).
QSizeF panel_min_size(const std::vector<SlotChild>& children, const PanelParams& p);

// Layout pass: real-valued rects, one per input child; hidden children get std::nullopt.
std::vector<std::optional<QRectF>> panel_layout(const std::vector<SlotChild>& children,
                                                const PanelParams& p, QSizeF box);

// Whole-pixel rect from a real one: the edges are rounded, so neighbours stay adjacent.
QRect snap_rect(const QRectF& r);

// ---- The widget -------------------------------------------------------------------------

class PanelVBox : public QWidget {
    Q_OBJECT
public:
    explicit PanelVBox(QWidget* parent = nullptr);
    ~PanelVBox() override;

    // Fields (after a direct change of a field call relayout()).
    std::optional<BoxStyle> panel_style;
    double padding_left = 10;
    double padding_right = 10;
    double padding_top = 5;
    double padding_bottom = 5;
    double default_separation = 6;

    // The box's own separation setting; none means default_separation applies.
    void set_separation(std::optional<int> s);
    std::optional<int> separation() const { return separation_; }
    double separation_in_force() const;

    // Stores the style, takes its inner margins (unset or negative -> 0) as paddings, relayouts.
    void set_panel_style(const BoxStyle& style);

    // Appends a child (at the end of the child order). Any widget child is part of the stack.
    // The box has its own layout: do not set a QLayout on it.
    void add(QWidget* child);

    // The children that are widgets and not hidden, in child order.
    std::vector<QWidget*> _visible_children() const;

    // Requests a new layout pass and minimum size computation (and a repaint).
    void relayout();

    PanelParams params() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;
    void childEvent(QChildEvent*) override;

private:
    std::optional<int> separation_;
    QLayout* layout_ = nullptr;
};

using PANEL_VBOX = PanelVBox;

// Lines stacked `gap` apart with no insets; a negative gap draws them that much closer than
// touching (a Qt box layout would take a negative spacing for "use the style's default").
PanelVBox* line_stack(int gap);

// ---- The margin box ---------------------------------------------------------------------

// A container that lays every child widget over its whole inner area (inset by its margins),
// each fitted by its sizing requests; its minimum size is the largest child minimum plus the
// margins. A child that shrinks on both directions with Place::Center makes a centring box.
class MarginBox : public QWidget {
    Q_OBJECT
public:
    explicit MarginBox(QWidget* parent = nullptr);
    void set_margins(double left, double top, double right, double bottom);
    QMarginsF margins() const { return margins_; }
    void add(QWidget* child);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void childEvent(QChildEvent*) override;

private:
    friend class MarginBoxLayout;
    QMarginsF margins_;
    QLayout* layout_ = nullptr;
};

}  // namespace zirk::ui
