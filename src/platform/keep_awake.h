#pragma once
// Keeping the screen on while a game is played: a phone beside the table must not lock in
// the middle of a game.
namespace zirk::platform {

class KeepAwake {
public:
    virtual ~KeepAwake() = default;
    // Asks the system to keep the screen on until release(). Calls come in pairs: the caller
    // never holds twice without a release between.
    virtual void hold() = 0;
    // Lets the screen sleep again as the system's settings say.
    virtual void release() = 0;
};

}  // namespace zirk::platform
