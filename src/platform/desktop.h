#pragma once
// The platform services of a desktop system: playback through Qt Multimedia (in a module
// loaded when first needed), the screen kept on and the haptics over the session bus (in a
// module of their own), no orientation control, the system browser, the clipboard for
// sharing, the system clock, a randomly seeded shuffle and Qt timers.
#include <array>
#include <memory>
#include <random>
#include <functional>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/file_chooser.h"
#include "platform/haptics.h"
#include "platform/keep_awake.h"
#include "platform/link_opener.h"
#include "platform/on_screen_keyboard.h"
#include "platform/orientation.h"
#include "platform/scheduler.h"
#include "platform/sharer.h"
#include "platform/shuffler.h"
#include "platform/sound_output.h"
#include "platform/user_folders.h"

namespace zirk::platform {

// Plays through the sound module (sound_module.h), which it loads, with the five clips, at
// load() or at the first play, whichever comes first; making it costs nothing. The app
// calls load() once its first frame is on screen. When the module cannot be loaded, that is
// said once on standard error and every play is silent.
class DesktopSoundOutput : public SoundOutput {
public:
    DesktopSoundOutput();
    ~DesktopSoundOutput() override;
    // Needs a running QCoreApplication. Only the first call does anything.
    void load();
    bool loaded() const { return tried_; }
    void play(SoundChannel channel, SoundClip clip, double volume_db) override;

    // Where the module is looked for: beside the executable, at the path it is installed at.
    static QString module_path();

private:
    bool tried_ = false;
    std::unique_ptr<SoundOutput> output_;
};

// The screen kept on through the session module (session_module.h), loaded at load(); a hold
// before that is remembered and asked for at load(). Making it costs nothing.
class DesktopKeepAwake : public KeepAwake {
public:
    DesktopKeepAwake();
    ~DesktopKeepAwake() override;
    // Needs a running QCoreApplication. Only the first call does anything.
    void load();
    void hold() override;
    void release() override;

private:
    bool tried_ = false;
    bool held_ = false;
    std::unique_ptr<KeepAwake> awake_;
};

// The press haptic through the session module, loaded at load() or at the first press.
class DesktopHaptics : public Haptics {
public:
    DesktopHaptics();
    ~DesktopHaptics() override;
    void load();
    void press() override;

private:
    bool tried_ = false;
    std::unique_ptr<Haptics> haptics_;
};

// A desktop window has no orientation of its own to choose: no request is ever made.
class DesktopOrientation : public Orientation {
public:
    bool has_control() const override { return false; }
    ScreenOrientation current() const override { return ScreenOrientation::Unspecified; }
    void request(ScreenOrientation) override {}
};

// Qt brings up a keyboard on the screen through its input method only on the touch platforms
// (Android, iOS) and where the Qt Virtual Keyboard input method is loaded; anywhere else the
// input method reports none and typing comes from a keyboard outside the window.
class DesktopOnScreenKeyboard : public OnScreenKeyboard {
public:
    bool present() const override;
};

class DesktopLinkOpener : public LinkOpener {
public:
    bool open(const QString& url) override;
};

// Puts the text on the system clipboard; Failed when there is no clipboard or it did not
// take the text.
class DesktopSharer : public Sharer {
public:
    ShareOutcome share(const QString& text) override;
};

// The dialogs of QFileDialog, over the active window; on Android Qt shows the system's
// document picker in their place.
class DesktopFileChooser : public FileChooser {
public:
    QString choose_open_path() override;
};

// The documents folder as Qt finds it (the XDG documents folder, ~/Documents by default).
class DesktopUserFolders : public UserFolders {
public:
    QString documents() const override;
    QString home() const override;
};

class SystemClock : public Clock {
public:
    Now now() const override;
};

class RandomShuffler : public Shuffler {
public:
    RandomShuffler();
    void shuffle(std::vector<std::string>& items) override;

private:
    std::mt19937_64 engine_;
};

class QtScheduler : public Scheduler {
public:
    void at_idle(QObject* context, std::function<void()> fn) override;
    void after_frame(QObject* context, std::function<void()> fn) override;
    void after(double seconds, QObject* context, std::function<void()> fn) override;
};

// All desktop services in one place, for the app's main().
struct DesktopPlatform {
    DesktopSoundOutput sound;
    DesktopOrientation orientation;
    DesktopLinkOpener links;
    SystemClock clock;
    RandomShuffler shuffler;
    QtScheduler scheduler;
    DesktopOnScreenKeyboard keyboard;
    DesktopFileChooser file_chooser;
    DesktopSharer sharer;
    DesktopUserFolders folders;
    DesktopKeepAwake keep_awake;
    DesktopHaptics haptics;
};

}  // namespace zirk::platform
