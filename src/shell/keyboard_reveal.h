#pragma once
// The keyboard-safe number fields: a field's zero goes while it is being typed into, and a
// field that takes the focus where a keyboard comes up over the window is scrolled into the
// part of the view the keyboard leaves free, with room kept for the keyboard at the end of
// the content column.
#include <QObject>
#include <QPointer>

class QLineEdit;
class QWidget;

namespace zirk {

class Scaffold;
class Shell;

class KeyboardReveal : public QObject {
public:
    // The reveal sequence of a focused number field: one frame, then these two waits.
    static constexpr double REVEAL_FIRST_WAIT_SECONDS = 0.3;
    static constexpr double REVEAL_SECOND_WAIT_SECONDS = 0.35;

    KeyboardReveal(Shell& shell, Scaffold& scaffold) : shell_(shell), scaffold_(scaffold) {}

    // The numeric keyboard for `field`, its zero handling and its reveal on focus.
    void prepare_numeric_input(QLineEdit* field);
    // The height kept free for the keyboard (none where the keyboard is outside the window).
    int reserved_height() const;
    // The spacer at the end of the content column, made when first asked for.
    QWidget* ensure_spacer();
    void reveal(QLineEdit* field);
    void hide_spacer(QLineEdit* field);
    // Keeps the part of the view from `first` to the end of `last` in the part the keyboard
    // leaves free (its top at the top when it is taller), with the spacer's room kept; and
    // gives that room back unless a number field holds it (Shell::_keep_above_keyboard).
    void keep_in_sight(QWidget* first, QWidget* last);
    void release_room();
    // The view goes: the spacer and the field it served go with it.
    void forget();

    QPointer<QWidget> keyboard_spacer() const { return keyboard_spacer_; }
    QPointer<QWidget> keyboard_focus() const { return keyboard_focus_; }

private:
    void run_step(QPointer<QLineEdit> field, int step);

    Shell& shell_;
    Scaffold& scaffold_;
    QPointer<QWidget> keyboard_spacer_;  // "KeyboardSafeSpace" at the end of the column
    QPointer<QWidget> keyboard_focus_;   // the number field the spacer serves
};

}  // namespace zirk
