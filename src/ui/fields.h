#pragma once
// Text fields in the kit look, and the drop-down list.
#include <QColor>
#include <QComboBox>
#include <QLineEdit>
#include <QSize>
#include <QString>
#include <QStringList>

#include "ui/box_style.h"
#include "ui/kit.h"
#include "ui/size_classes.h"

namespace zirk::ui {

// ---- Text field -------------------------------------------------------------------------

// Any QLineEdit can be styled by style_input(): the frame is painted behind the field's own
// text drawing (normal style, or focused style while the field holds the focus). KitLineEdit is
// a QLineEdit that also reports focus changes.
class KitLineEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit KitLineEdit(QWidget* parent = nullptr);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void focus_gained();
    void focus_lost();

protected:
    void focusInEvent(QFocusEvent*) override;
    void focusOutEvent(QFocusEvent*) override;
};

// Frame styles of a field (replaces earlier ones; the text inset follows the normal style's
// margins and border).
void set_input_styles(QLineEdit* field, const BoxStyle& normal, const BoxStyle& focused);
// The frame style drawn right now, or null when the field was never styled.
const BoxStyle* input_current_style(const QLineEdit* field);
const BoxStyle* input_style(const QLineEdit* field, bool focused);
BoxStyle input_normal_style();
BoxStyle input_focused_style();

// Font rf(17), text TEXT, placeholder #77827b, normal and focused styles; no Qt frame.
void style_input(Viewport vp, QLineEdit* field);
// Convenience: a new styled KitLineEdit.
KitLineEdit* line_edit(QWidget* parent, Viewport vp, const QString& text = {}, const QString& placeholder = {});

// ---- Drop-down list ---------------------------------------------------------------------

// A drop-down list of texts in the kit look. chosen(int) reports a user's choice only;
// set_shown_index() changes what is shown without reporting.
class KitCombo : public QComboBox {
    Q_OBJECT
public:
    explicit KitCombo(QWidget* parent = nullptr);
    void set_items(const QStringList& items);
    void set_shown_index(int index);
    BoxStyle normal;
    BoxStyle hover;
    QColor text_color = TEXT;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void chosen(int index);

protected:
    void paintEvent(QPaintEvent*) override;
};

// Font rf(17); fills and expands horizontally; minimum height rh(40).
KitCombo* combo(QWidget* parent, Viewport vp, const QStringList& items, int shown = 0);

}  // namespace zirk::ui
