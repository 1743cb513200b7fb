// The platform services: the clock texts, the UTC time of a log entry, the shuffle, the
// volume in decibels and the virtual time line the tests run deferred work on.
#include <algorithm>
#include <regex>

#include <QObject>
#include <gtest/gtest.h>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/desktop.h"
#include "platform/fakes.h"
#include "platform/sound_output.h"

namespace zirk::platform {
namespace {

TEST(UtcHoursMinutes, IgnoresTheLocalTimeZone) {
    // Seconds are cut off, not rounded: 3659 is still 01:00. 45296 is 12 * 3600 + 34 * 60 + 56,
    // hence 12:34. A time before 1970 counts back from midnight, so -60 is 23:59 of the day
    // before, which a plain remainder, being negative, would not give.
    struct Case {
        std::int64_t unix_seconds;
        const char* shown;
    } cases[] = {
        // clang-format off
        {0, "00:00"},      {3600, "01:00"},       {3600 + 59, "01:00"}, {86399, "23:59"},
        {86400, "00:00"},  {1714564800, "12:00"}, {-60, "23:59"},       {45296, "12:34"},
        // clang-format on
    };
    // A zone ten hours ahead of UTC makes a mix-up visible: in local time the first case would
    // read 10:00 instead of 00:00.
    qputenv("TZ", "Asia/Vladivostok");
    for (const auto& c : cases) EXPECT_EQ(utc_hours_minutes(c.unix_seconds), c.shown) << c.unix_seconds;
    qunsetenv("TZ");
}

TEST(SystemClock, WritesTheRecordsClockTexts) {
    SystemClock clock;
    const Now now = clock.now();
    EXPECT_TRUE(std::regex_match(now.local_iso, std::regex(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d)"))) << now.local_iso;
    EXPECT_TRUE(std::regex_match(now.time_text, std::regex(R"(\d\d:\d\d:\d\d)"))) << now.time_text;
    // The date and the "T" take 11 characters, so the rest is the time alone. Two separate
    // readings of the clock could differ by a second here.
    EXPECT_EQ(now.local_iso.substr(11), now.time_text) << "the two texts come from one moment";
    // 1.6e9 seconds after 1970 falls in September 2020, so a zero or a count from the start of the
    // process fails.
    EXPECT_GT(now.unix_time, 1.6e9);
}

TEST(RandomShuffler, KeepsEveryNameAndMovesThemAround) {
    RandomShuffler shuffler;
    const std::vector<std::string> names{"a", "b", "c", "d", "e"};
    bool moved = false;
    // A fair shuffle leaves five names as they were once in 120 times, so a single try could fail
    // by chance. The loop ends at the first changed order.
    for (int i = 0; i < 50 && !moved; ++i) {
        // Each round starts from a fresh copy, so the order is compared with the original and not
        // with the last shuffle.
        auto items = names;
        shuffler.shuffle(items);
        auto sorted = items;
        std::sort(sorted.begin(), sorted.end());
        // The names are listed in sorted order, so sorting the shuffled copy must give them back
        // exactly; a lost or doubled name would show here.
        ASSERT_EQ(sorted, names);
        moved = items != names;
    }
    EXPECT_TRUE(moved) << "fifty shuffles of five names never changed their order";
}

// The gain is 10 to the power of dB / 20: -8 gives 10^-0.4, about 0.398, and -4 gives 10^-0.2,
// about 0.631.
TEST(SoundVolume, DecibelsToGain) {
    EXPECT_DOUBLE_EQ(gain_from_db(0.0), 1.0);
    EXPECT_NEAR(gain_from_db(-8.0), 0.398, 0.001);
    EXPECT_NEAR(gain_from_db(-4.0), 0.631, 0.001);
}

TEST(SoundClipPaths, PointIntoTheResources) {
    // The ":/" prefix makes this a path in Qt's resource system, not on disk.
    EXPECT_EQ(sound_clip_path(SoundClip::UiClick), ":/assets/audio/ui_click.wav");
    EXPECT_EQ(sound_clip_path(SoundClip::ActionZirkColor), ":/assets/audio/action_zirk_color.wav");
    EXPECT_EQ(sound_clip_path(SoundClip::ActionPlus), ":/assets/audio/action_plus.wav");
    EXPECT_EQ(sound_clip_path(SoundClip::ActionPenalty), ":/assets/audio/action_penalty.wav");
    EXPECT_EQ(sound_clip_path(SoundClip::ActionNext), ":/assets/audio/action_next.wav");
}

TEST(SoundPlayer, StartsItsClipOnItsChannel) {
    // Declared before the player, which is given its address, so that it is destroyed after it.
    FakeSoundOutput out;
    SoundPlayer player(&out, SoundChannel::Action);
    player.play();
    EXPECT_TRUE(out.plays.empty()) << "a player without a clip plays nothing";
    player.set_clip(SoundClip::ActionNext);
    player.set_volume_db(-4.0);
    player.play();
    player.play();
    ASSERT_EQ(out.plays.size(), 2u);
    // The second play is the one looked at: clip and volume must persist from one play to the
    // next, and repeated plays must not merge into one.
    EXPECT_EQ(out.plays[1].channel, SoundChannel::Action);
    EXPECT_EQ(out.plays[1].clip, SoundClip::ActionNext);
    EXPECT_DOUBLE_EQ(out.plays[1].volume_db, -4.0);
}

// A desktop window turns with nothing: whatever is asked, the orientation stays the
// system's, and the shell (which asks only where there is control) is told so.
TEST(DesktopOrientation, AnyRequestLeavesTheSystemsOrientation) {
    DesktopOrientation o;
    for (const ScreenOrientation wanted :
         {ScreenOrientation::SensorAny, ScreenOrientation::SensorPortrait, ScreenOrientation::Unspecified}) {
        o.request(wanted);
        EXPECT_FALSE(o.has_control());
        EXPECT_EQ(o.current(), ScreenOrientation::Unspecified) << static_cast<int>(wanted);
    }
}

TEST(DesktopLinkOpener, RefusesTextThatIsNoLink) {
    DesktopLinkOpener links;
    EXPECT_FALSE(links.open(QString()));
    EXPECT_FALSE(links.open(QStringLiteral("no link at all")));
}

// At time 0 three calls wait. The frame call adds another due at 0.3, which runs after the first
// one for 0.3 because it was made later. That one in turn asks for 0.35 more, so it is due at
// 0.65.
TEST(FakeScheduler, RunsCallsInTimeOrderOnlyWhenTimeMoves) {
    FakeScheduler s;
    std::vector<std::string> ran;
    s.after(0.3, nullptr, [&] { ran.push_back("0.3"); });
    s.after_frame(nullptr, [&] {
        ran.push_back("frame");
        s.after(0.3, nullptr, [&] {
            ran.push_back("frame+0.3");
            s.after(0.35, nullptr, [&] { ran.push_back("frame+0.65"); });
        });
    });
    s.at_idle(nullptr, [&] { ran.push_back("idle"); });
    EXPECT_TRUE(ran.empty());
    EXPECT_EQ(s.pending(), 3u);
    // Runs what is due without moving time: the frame and idle calls go, both calls for 0.3 stay.
    s.run_due();
    EXPECT_EQ(ran, (std::vector<std::string>{"frame", "idle"}));
    s.advance(0.29);
    EXPECT_EQ(ran.size(), 2u);
    // 0.29 and 0.01 together must count as reaching 0.3.
    s.advance(0.01);
    EXPECT_EQ(ran, (std::vector<std::string>{"frame", "idle", "0.3", "frame+0.3"}));
    s.advance(0.35);
    EXPECT_EQ(ran.back(), "frame+0.65");
    EXPECT_EQ(s.pending(), 0u);
}

TEST(DesktopOnScreenKeyboard, NoneOnADesktopUnlessTheVirtualKeyboardIsLoaded) {
    // The tests run on the offscreen platform: a desktop-like one, typing from outside the window.
    const QByteArray saved_module = qgetenv("QT_IM_MODULE"), saved_modules = qgetenv("QT_IM_MODULES");
    // The name must match as a whole, with spaces around it ignored, hence the false for
    // "qtvirtualkeyboardx". Either variable is enough, and the second holds a list separated by
    // semicolons.
    struct Case {
        const char* module;
        const char* modules;
        bool present;
    } cases[] = {
        {"", "", false},
        {"ibus", "", false},
        {"compose", "ibus;compose", false},
        {"qtvirtualkeyboard", "", true},
        {" qtvirtualkeyboard ", "", true},
        {"", "ibus;qtvirtualkeyboard", true},
        {"qtvirtualkeyboardx", "", false},
    };
    // One object serves all the cases, so present() has to read the environment at each call, not
    // once at construction.
    DesktopOnScreenKeyboard keyboard;
    for (const Case& c : cases) {
        qputenv("QT_IM_MODULE", c.module);
        qputenv("QT_IM_MODULES", c.modules);
        // A failed EXPECT lets the test go on to the restoring below; an ASSERT would return and
        // leave the changed variables to later tests.
        EXPECT_EQ(keyboard.present(), c.present) << "QT_IM_MODULE='" << c.module << "' QT_IM_MODULES='" << c.modules << "'";
    }
    auto restore = [](const char* name, const QByteArray& value) {
        // qgetenv gives a null array for a variable that was not set and an empty one for a
        // variable set to nothing; the two are put back differently.
        if (value.isNull())
            qunsetenv(name);
        else
            qputenv(name, value);
    };
    restore("QT_IM_MODULE", saved_module);
    restore("QT_IM_MODULES", saved_modules);
}

TEST(FakeScheduler, DropsCallsWhoseContextIsGone) {
    FakeScheduler s;
    int ran = 0;
    auto* context = new QObject;
    s.after(0.14, context, [&] { ++ran; });
    s.at_idle(context, [&] { ++ran; });
    // The context goes while both calls still wait. Time then moves well past 0.14, so a call that
    // was merely late would also be counted.
    delete context;
    s.advance(1.0);
    EXPECT_EQ(ran, 0);
}

}  // namespace
}  // namespace zirk::platform
