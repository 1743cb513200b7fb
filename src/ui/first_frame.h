#pragma once
// Work that should wait until the user sees the window: the first frame of a top-level
// widget is painted and put on screen, then the work runs.
#include <functional>

class QWidget;

namespace zirk::ui {

// Calls `fn` once, from the event loop, right after the first frame in which `window` (a
// top-level widget, shown or about to be) or any of its children was painted has been put
// on screen. Nothing runs if `window` is destroyed before that.
void after_first_frame(QWidget* window, std::function<void()> fn);

// Like after_first_frame, but calls `fn` at the very moment the frame is on screen, inside
// the handling of the window-system event that painted it (for measuring that moment).
void at_first_frame(QWidget* window, std::function<void()> fn);

}  // namespace zirk::ui
