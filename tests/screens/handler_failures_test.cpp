// No exception ends the app: whatever a press, a timer or a call queued from another thread
// throws is caught by the application's guard and told once, and the game stays as it was
// saved; a service that fails under a press (the clock, the sound, the haptic) costs the
// press or nothing, never the game. Through the real controller under the app's own
// application object, which this program makes instead of the plain one.
#include <filesystem>
#include <functional>
#include <new>
#include <stdexcept>
#include <string>
#include <system_error>
#include <thread>

#include <QAbstractButton>
#include <QApplication>
#include <QFont>
#include <QLineEdit>
#include <QMetaObject>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include "screens/settlement_screen.h"
#include "screens/support/controller_fixture.h"
#include "shell/guarded_application.h"

namespace zirk::testing {
namespace {

// The clock of the fakes, failing from its `fail_at`-th reading on (0: never) until reset.
class FailingClock : public platform::Clock {
public:
    Now now() const override {
        ++readings;
        if (fail_at > 0 && readings >= fail_at) throw std::bad_alloc();
        return Now{1714564800.25, "12:00:00", "2024-05-01T12:00:00"};
    }
    void fail_from(int reading) {
        readings = 0;
        fail_at = reading;
    }
    mutable int readings = 0;
    int fail_at = 0;
};

class FailingHaptics : public platform::Haptics {
public:
    void press() override { throw std::bad_alloc(); }
};

class FailingSound : public platform::SoundOutput {
public:
    void play(platform::SoundChannel, platform::SoundClip, double) override {
        throw std::runtime_error("the sound device went away");
    }
};

class HandlerFailures : public ControllerTest {
protected:
    FailingClock failing_clock;
    HandlerFailures() {
        adjust_services = [this](Services& s) { s.clock = &failing_clock; };
    }
    static GuardedApplication& app() { return *GuardedApplication::guarded(); }
    const QString failed_message = QString::fromUtf8(ACTION_FAILED_MESSAGE);
    // The message of every open dialog, bottom to top.
    QStringList messages() {
        QStringList out;
        for (DialogOverlay* d : dialogs()) out << dialog_message(d);
        return out;
    }
    void dismiss() {
        while (QAbstractButton* b = button(QStringLiteral("ПОНЯТНО"))) click(b);
    }
};

// Every kind of exception, from every way work reaches the interface thread, is told once
// and the app goes on.
TEST_F(HandlerFailures, WhatAnyHandlerThrowsIsToldOnceAndTheAppGoesOn) {
    const std::function<void()> throws[] = {
        [] { throw std::bad_alloc(); },
        [] { (void)json(1).at("players"); },  // nlohmann's type_error
        [] { (void)std::filesystem::file_size("/no/such/folder/zirk"); },
        [] { throw 42; },  // not even a std::exception
    };
    using Route = std::function<void(MainController&, const std::function<void()>&)>;
    const std::pair<const char*, Route> routes[] = {
        {"a press",
         [](MainController& stage, const std::function<void()>& thrower) {
             auto* b = new QPushButton(QStringLiteral("X"), &stage);
             QObject::connect(b, &QPushButton::clicked, thrower);
             b->show();
             QTest::mouseClick(b, Qt::LeftButton);
             b->deleteLater();
         }},
        {"a timer", [](MainController& stage, const std::function<void()>& thrower) { QTimer::singleShot(0, &stage, thrower); }},
        {"a call queued from another thread",
         [](MainController& stage, const std::function<void()>& thrower) {
             std::thread([&stage, thrower] { QMetaObject::invokeMethod(&stage, thrower, Qt::QueuedConnection); }).join();
         }},
    };
    write_state(running_game());
    start(412, 915);
    ASSERT_TRUE(click(QStringLiteral("ПРОДОЛЖИТЬ")));
    const json game = c().game_state();
    for (const auto& [what, route] : routes) {
        for (std::size_t kind = 0; kind < std::size(throws); ++kind) {
            SCOPED_TRACE(std::string(what) + ", exception " + std::to_string(kind));
            const int before = app().failures();
            route(c(), throws[kind]);
            QTest::qWait(5);  // the timer's turn
            pump();
            EXPECT_EQ(app().failures(), before + 1);
            EXPECT_EQ(messages(), QStringList{failed_message});
            dismiss();
            EXPECT_EQ(c().current_view(), QStringLiteral("game"));
            EXPECT_EQ(read_json(SAVE_PATH), game) << "the saved game changed";
        }
    }
    // Failures that come before the report is shown are told in one message.
    QTimer::singleShot(0, &c(), [] { throw std::bad_alloc(); });
    QTimer::singleShot(0, &c(), [] { throw std::bad_alloc(); });
    QTest::qWait(5);
    pump();
    EXPECT_EQ(messages(), QStringList{failed_message});
}

// A scoring press whose clock fails changes nothing and is told; the next one counts.
TEST_F(HandlerFailures, APressThatFailsLeavesTheGameAsSavedAndTheNextPressCounts) {
    write_state(running_game());
    start(412, 915);
    ASSERT_TRUE(click(QStringLiteral("ПРОДОЛЖИТЬ")));
    const json game = c().game_state();
    failing_clock.fail_from(1);
    ASSERT_TRUE(click(QStringLiteral("ПЛЮС")));
    EXPECT_EQ(messages(), QStringList{failed_message});
    EXPECT_EQ(c().game_state(), game);
    EXPECT_EQ(read_json(SAVE_PATH), game);
    dismiss();
    failing_clock.fail_from(0);
    ASSERT_TRUE(click(QStringLiteral("ПЛЮС")));
    EXPECT_TRUE(dialogs().isEmpty());
    EXPECT_NE(c().game_state(), game);
    EXPECT_EQ(read_json(SAVE_PATH), c().game_state());
}

// A click, a haptic or a cue that fails costs nothing but itself.
TEST_F(HandlerFailures, ASoundOrAHapticThatFailsCostsThePressNothing) {
    FailingHaptics failing_haptics;
    FailingSound sound_out;
    const std::pair<const char*, std::function<void(Services&)>> services[] = {
        {"the haptic", [&](Services& s) { s.haptics = &failing_haptics; }},
        {"the sound", [&](Services& s) { s.sound = &sound_out; }},
    };
    for (const auto& [what, adjust] : services) {
        SCOPED_TRACE(what);
        adjust_services = [this, adjust = adjust](Services& s) {
            s.clock = &failing_clock;
            adjust(s);
        };
        write_state(running_game());
        start(412, 915);
        ASSERT_TRUE(click(QStringLiteral("ПРОДОЛЖИТЬ")));
        const int before = app().failures();
        ASSERT_TRUE(click(QStringLiteral("ПЛЮС")));
        EXPECT_TRUE(dialogs().isEmpty());
        EXPECT_EQ(app().failures(), before);
        EXPECT_EQ(read_json(SAVE_PATH), c().game_state());
        EXPECT_EQ(read_array(c().game_state(), "history").size(), 1u) << "the action was lost";
        destroy();
    }
}

// The completion whose clock fails before anything is written keeps the game in its
// settlement, with the button live; a clock failing later only costs the archive's time.
TEST_F(HandlerFailures, ACompletionThatFailsKeepsTheGameInItsSettlement) {
    json game = running_game();
    game["status"] = "settlement";
    game["players"] = json::array({{{"name", "Иван"}, {"balance", 100}}, {{"name", "Пётр"}, {"balance", -100}}});
    const QString save = QStringLiteral("✓  СОХРАНИТЬ И ЗАВЕРШИТЬ");
    for (const int fail_at : {1, 2}) {
        SCOPED_TRACE("the clock fails from reading " + std::to_string(fail_at));
        std::error_code ec;
        std::filesystem::remove(std::filesystem::path(path_of(HISTORY_PATH).toStdString()), ec);
        write_state(game);
        start(412, 915);
        ASSERT_EQ(c().current_view(), QStringLiteral("settlement"));
        retype(by_name<QLineEdit>(QStringLiteral("SettlementTableCost")), QStringLiteral("300"));
        retype(all_named<QLineEdit>(QStringLiteral("SettlementPayment")).at(0), QStringLiteral("300"));
        ASSERT_TRUE(click(QStringLiteral("РАССЧИТАТЬ КТО КОМУ ДОЛЖЕН")));
        const json settled = read_json(SAVE_PATH);
        failing_clock.fail_from(fail_at);
        ASSERT_TRUE(click(save));
        for (int spin = 0; spin < 2000 && c().settlement_screen().saving(); ++spin) QTest::qWait(2);
        pump();
        if (fail_at == 1) {
            EXPECT_EQ(messages(), QStringList{failed_message});
            EXPECT_EQ(c().current_view(), QStringLiteral("settlement"));
            EXPECT_EQ(read_json(SAVE_PATH), settled);
            EXPECT_FALSE(file_exists(HISTORY_PATH));
            ASSERT_NE(button(save), nullptr) << "the completion is stuck";
            EXPECT_TRUE(button(save)->isEnabled());
        } else {
            EXPECT_EQ(c().current_view(), QStringLiteral("home"));
            EXPECT_FALSE(file_exists(SAVE_PATH));
            EXPECT_EQ(read_json(HISTORY_PATH).size(), 1u);
        }
        failing_clock.fail_from(0);
        destroy();
    }
}

}  // namespace
}  // namespace zirk::testing

// This program runs under the app's own application object.
int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    zirk::GuardedApplication app(argc, argv);
    QApplication::setFont(QFont(QStringLiteral("DejaVu Sans")));
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
