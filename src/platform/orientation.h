#pragma once
// The screen orientation of the device, where the device lets the app choose it.
namespace zirk::platform {

enum class ScreenOrientation {
    Unspecified,     // whatever the system chooses (the setting before any request)
    SensorAny,       // follows the sensor into every orientation
    SensorPortrait,  // follows the sensor, upright or upside down only
};

class Orientation {
public:
    virtual ~Orientation() = default;
    // Whether the device lets the app choose the orientation at all.
    virtual bool has_control() const = 0;
    // The orientation setting in force.
    virtual ScreenOrientation current() const = 0;
    // Asks for `wanted`; only called where has_control() is true.
    virtual void request(ScreenOrientation wanted) = 0;
};

}  // namespace zirk::platform
