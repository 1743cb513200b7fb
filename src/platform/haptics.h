#pragma once
// The device's own short haptic for a press, as its haptic theme plays it.
namespace zirk::platform {

class Haptics {
public:
    virtual ~Haptics() = default;
    // A press of an interface button.
    virtual void press() = 0;
};

}  // namespace zirk::platform
