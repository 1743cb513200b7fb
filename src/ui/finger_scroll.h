#pragma once
// Scrolling by a finger on a touch screen. Qt Widgets scroll by the wheel and the scroll bar
// only; a finger drag in a scroll area would otherwise press whatever it started on.
class QAbstractScrollArea;

namespace zirk::ui {

// Makes the area follow a finger drag on its viewport, with a kinetic flick (QScroller with
// the touch gesture). The press a finger gives to a widget inside (a button, a switch, a
// field) is held back until it is clear what it is: a tap presses at once when the finger
// lifts, a finger held still presses after Qt's press delay, and a drag scrolls and never
// presses (a press already given is taken back without a click). A touch that stops a flick
// only stops it. Mouse and wheel are left as they are.
void enable_finger_scroll(QAbstractScrollArea* area);

}  // namespace zirk::ui
