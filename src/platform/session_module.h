#pragma once
// Keeping the screen on and the haptics go through the desktop session's bus (Qt D-Bus),
// in a module of its own (session_module/) that the app loads once its first frame is on
// screen, as it does the sound module: linking Qt D-Bus into the app would make the loader
// bring it in before the window could show. These are the module's entry points.
#include "platform/haptics.h"
#include "platform/keep_awake.h"

namespace zirk::platform {

// The module's file name, beside the sound module.
inline constexpr const char* SESSION_MODULE_FILE = "zirk-dedora-session.so";
// Each entry point makes its service for the application id `app_id` (UTF-8), which the
// bus calls name; the caller owns the result and deletes it while the module is loaded.
// Where there is no session bus, or no such service on it, the services do nothing, say
// nothing and never wait.
//  - KeepAwake: org.freedesktop.ScreenSaver.Inhibit(app id, "Идёт игра") on hold(),
//    UnInhibit(cookie) on release() and when deleted while held.
//  - Haptics: org.sigxcpu.Feedback.TriggerFeedback(app id, "button-pressed", {}, -1).
inline constexpr const char* SESSION_MODULE_KEEP_AWAKE_ENTRY = "zirk_make_keep_awake";
inline constexpr const char* SESSION_MODULE_HAPTICS_ENTRY = "zirk_make_haptics";
using MakeKeepAwake = KeepAwake* (*)(const char* app_id);
using MakeHaptics = Haptics* (*)(const char* app_id);

}  // namespace zirk::platform
