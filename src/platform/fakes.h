#pragma once
// Platform services for tests and tools: each records what it was asked and does nothing
// outside the process.
#include <functional>
#include <string>
#include <vector>
#include <cstddef>

#include <QPointer>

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

class FakeSoundOutput : public SoundOutput {
public:
    struct Play {
        SoundChannel channel;
        SoundClip clip;
        double volume_db;
    };
    void play(SoundChannel channel, SoundClip clip, double volume_db) override {
        plays.push_back({channel, clip, volume_db});
    }
    std::vector<Play> plays;
};

// Counts the holds and releases; `held` is whether the screen is being kept on.
class FakeKeepAwake : public KeepAwake {
public:
    void hold() override {
        ++holds;
        held = true;
    }
    void release() override {
        ++releases;
        held = false;
    }
    int holds = 0;
    int releases = 0;
    bool held = false;
};

class FakeHaptics : public Haptics {
public:
    void press() override { ++presses; }
    int presses = 0;
};

// A device that lets the app choose its orientation (unless `control` is turned off).
class FakeOrientation : public Orientation {
public:
    bool has_control() const override { return control; }
    ScreenOrientation current() const override { return setting; }
    void request(ScreenOrientation wanted) override {
        if (on_request) on_request(wanted);
        requests.push_back(wanted);
        setting = wanted;
    }
    bool control = true;
    // Called at each request, before it takes effect (tests look at the app at that moment).
    std::function<void(ScreenOrientation)> on_request;
    ScreenOrientation setting = ScreenOrientation::Unspecified;
    std::vector<ScreenOrientation> requests;
};

// A device with a keyboard on its screen (a phone), or without one (a desktop) when `on_screen`
// is turned off.
class FakeOnScreenKeyboard : public OnScreenKeyboard {
public:
    bool present() const override { return on_screen; }
    bool on_screen = true;
};

class FakeLinkOpener : public LinkOpener {
public:
    bool open(const QString& url) override {
        opened.push_back(url);
        return result;
    }
    bool result = true;
    std::vector<QString> opened;
};

// Keeps every text it is handed, in order, and answers with `outcome`.
class FakeSharer : public Sharer {
public:
    ShareOutcome share(const QString& text) override {
        shared.push_back(text);
        return outcome;
    }
    ShareOutcome outcome = ShareOutcome::Copied;
    std::vector<QString> shared;
};

// Answers each file dialog with the path set for it (empty: the user cancelled) and
// counts the dialogs.
class FakeFileChooser : public FileChooser {
public:
    QString choose_open_path() override {
        if (on_ask) on_ask();
        ++opens;
        return open_answer;
    }
    QString open_answer;
    // Called while a dialog is up, before it answers (tests look at the app at that moment).
    std::function<void()> on_ask;
    int opens = 0;
};

// Folders a test names; none by default, so that nothing is ever written into the real
// user's folders.
class FakeUserFolders : public UserFolders {
public:
    QString documents() const override { return documents_folder; }
    QString home() const override { return home_folder; }
    QString documents_folder;
    QString home_folder;
};

class FakeClock : public Clock {
public:
    Now now() const override { return value; }
    Now value{1714564800.25, "12:00:00", "2024-05-01T12:00:00"};
};

// Keeps the order as it is, or applies `order` when set.
class FakeShuffler : public Shuffler {
public:
    void shuffle(std::vector<std::string>& items) override {
        ++calls;
        if (order) order(items);
    }
    std::function<void(std::vector<std::string>&)> order;
    int calls = 0;
};

// Deferred calls on a virtual time line that only moves when a test says so.
class FakeScheduler : public Scheduler {
public:
    enum class Kind {
        Idle,
        Frame,
        Timer
    };
    struct Entry {
        Kind kind;
        double due;
        double delay;
        long seq;
        bool has_context;
        QPointer<QObject> context;
        std::function<void()> fn;
    };

    void at_idle(QObject* context, std::function<void()> fn) override;
    void after_frame(QObject* context, std::function<void()> fn) override;
    void after(double seconds, QObject* context, std::function<void()> fn) override;

    // Moves the time line on by `seconds`, running every call that falls due on the way
    // (calls made meanwhile included), in order of their due time and then of their
    // making. advance(0) runs what is due now: idle calls and frame continuations.
    void advance(double seconds);
    void run_due() { advance(0.0); }
    // Number of calls not run yet (dropped ones included until their time comes).
    std::size_t pending() const { return entries_.size(); }
    // Delays of the calls not run yet, in order of making.
    std::vector<double> pending_delays() const;
    std::size_t pending_of(Kind kind) const;
    double now() const { return now_; }

private:
    void add(Kind kind, double delay, QObject* context, std::function<void()> fn);
    std::vector<Entry> entries_;
    double now_ = 0.0;
    long seq_ = 0;
};

// All fakes in one place, for tests, benchmarks and the screenshot tool.
struct FakePlatform {
    FakeSoundOutput sound;
    FakeOrientation orientation;
    FakeLinkOpener links;
    FakeClock clock;
    FakeShuffler shuffler;
    FakeScheduler scheduler;
    FakeOnScreenKeyboard keyboard;
    FakeFileChooser file_chooser;
    FakeSharer sharer;
    FakeUserFolders folders;
    FakeKeepAwake keep_awake;
    FakeHaptics haptics;
};

}  // namespace zirk::platform
