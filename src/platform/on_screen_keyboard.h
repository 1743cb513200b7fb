#pragma once
// Whether the device types through a keyboard drawn on its screen, which covers the lower part
// of the window while a text field has the focus (phones and tablets), or through a keyboard of
// its own that takes no room in the window (a desktop).
namespace zirk::platform {

class OnScreenKeyboard {
public:
    virtual ~OnScreenKeyboard() = default;
    // True when focusing a text field brings up a keyboard over the window.
    virtual bool present() const = 0;
};

}  // namespace zirk::platform
