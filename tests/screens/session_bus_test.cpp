// The screen kept on during a game and the press haptics, as the desktop session sees them: a
// private session bus (dbus-daemon) of the test's own, with a screen saver and a feedback
// service of the test that record every call, and the real desktop services of the app
// talking to them through the real controller.
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QGuiApplication>
#include <QObject>
#include <QProcess>
#include <QStandardPaths>
#include <QVariantMap>

#include <memory>
#include <string>
#include <vector>

#include "screens/support/controller_fixture.h"

#include "../../tools/screenshots/sample_games.h"
#include "core/settlement.h"
#include "platform/desktop.h"
#include "ui/widgets.h"

namespace zirk::testing {

const QString APP_ID = QStringLiteral("org.example.ZirkDedoraTest");

// What the fake services were asked, in order: "Inhibit app reason", "UnInhibit cookie",
// "TriggerFeedback app event hints timeout".
QStringList bus_calls;

class FakeScreenSaver : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.ScreenSaver")
public slots:
    uint Inhibit(const QString& application, const QString& reason) {
        const uint cookie = next_cookie_++;
        bus_calls << QStringLiteral("Inhibit %1 %2 → %3").arg(application, reason).arg(cookie);
        return cookie;
    }
    void UnInhibit(uint cookie) { bus_calls << QStringLiteral("UnInhibit %1").arg(cookie); }

private:
    uint next_cookie_ = 41;
};

class FakeFeedback : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.sigxcpu.Feedback")
public slots:
    uint TriggerFeedback(const QString& application, const QString& event, const QVariantMap& hints, int timeout) {
        bus_calls << QStringLiteral("TriggerFeedback %1 %2 %3 %4").arg(application, event).arg(hints.size()).arg(timeout);
        return 1;
    }
};

namespace {

// The private bus, started once for the whole program (the app's session bus connection is
// made once per process), with the two fake services on a connection of their own.
class PrivateBus {
public:
    static PrivateBus& get() {
        static PrivateBus bus;
        return bus;
    }
    bool up() const { return up_; }
    QString failure() const { return failure_; }

private:
    PrivateBus() {
        const QString daemon = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
        if (daemon.isEmpty()) {
            failure_ = QStringLiteral("no dbus-daemon (`make deps` installs it)");
            return;
        }
        daemon_.start(daemon, {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
        if (!daemon_.waitForStarted(10000) || !daemon_.waitForReadyRead(10000)) {
            failure_ = QStringLiteral("dbus-daemon did not start: ") + QString::fromLocal8Bit(daemon_.readAllStandardError());
            return;
        }
        const QString address = QString::fromUtf8(daemon_.readLine()).trimmed();
        // Before the app's first use of the session bus.
        qputenv("DBUS_SESSION_BUS_ADDRESS", address.toUtf8());
        QDBusConnection fakes = QDBusConnection::connectToBus(address, QStringLiteral("zirk-test-fakes"));
        if (!fakes.isConnected() || !fakes.registerService(QStringLiteral("org.freedesktop.ScreenSaver")) ||
            !fakes.registerService(QStringLiteral("org.sigxcpu.Feedback")) ||
            !fakes.registerObject(QStringLiteral("/org/freedesktop/ScreenSaver"), &screen_saver_,
                                  QDBusConnection::ExportAllSlots) ||
            !fakes.registerObject(QStringLiteral("/org/sigxcpu/Feedback"), &feedback_, QDBusConnection::ExportAllSlots)) {
            failure_ = QStringLiteral("the fake services could not be put on the bus: ") + fakes.lastError().message();
            return;
        }
        up_ = true;
    }
    ~PrivateBus() {
        QDBusConnection::disconnectFromBus(QStringLiteral("zirk-test-fakes"));
        daemon_.terminate();
        daemon_.waitForFinished(5000);
    }

    QProcess daemon_;
    FakeScreenSaver screen_saver_;
    FakeFeedback feedback_;
    bool up_ = false;
    QString failure_;
};

const std::vector<std::string> FOUR{"Иван", "Пётр", "Сергей", "Алексей"};

json settlement_record() {
    json game = samples::running_game("zirk", FOUR, 12);
    for (int guard = 0; guard < 8 && read_int(game, "bank", 0) != 0; ++guard)
        apply_action(game, "zirk", 0, samples::sample_now("2024-05-01T21:00:00"));
    finish_game(game);
    return game;
}

class SessionBus : public ControllerTest {
protected:
    void SetUp() override {
        ASSERT_TRUE(PrivateBus::get().up()) << PrivateBus::get().failure().toStdString();
        QGuiApplication::setDesktopFileName(APP_ID);
        keep_awake_ = std::make_unique<platform::DesktopKeepAwake>();
        haptics_ = std::make_unique<platform::DesktopHaptics>();
        keep_awake_->load();
        haptics_->load();
        adjust_services = [this](Services& s) {
            s.keep_awake = keep_awake_.get();
            s.haptics = haptics_.get();
        };
        bus_calls.clear();
    }
    void TearDown() override {
        destroy();
        settle();
        keep_awake_.reset();
        haptics_.reset();
    }
    // Lets every call on its way reach the services (and their answers come back).
    void settle() {
        for (int i = 0; i < 5; ++i) {
            QTest::qWait(40);
            pump();
        }
    }
    // The calls since the last look (to the screen saver only, when `screen_saver`).
    std::vector<std::string> take_calls(bool screen_saver = false) {
        settle();
        std::vector<std::string> calls;
        for (const QString& call : bus_calls) {
            if (!screen_saver || !call.startsWith(QStringLiteral("TriggerFeedback"))) calls.push_back(call.toStdString());
        }
        bus_calls.clear();
        return calls;
    }
    std::vector<std::string> screen_saver_calls() { return take_calls(true); }

    std::unique_ptr<platform::DesktopKeepAwake> keep_awake_;
    std::unique_ptr<platform::DesktopHaptics> haptics_;
};

const std::string INHIBIT = "Inhibit " + APP_ID.toStdString() + " Идёт игра → ";
using Calls = std::vector<std::string>;

TEST_F(SessionBus, TheScreenIsKeptOnExactlyWhileAGameOrTheSettlementShows) {
    write_state(samples::running_game("zirk", FOUR, 5));
    start();
    EXPECT_EQ(c().current_view(), "resume");
    EXPECT_EQ(screen_saver_calls(), Calls()) << "the resume view is not a game";

    ASSERT_TRUE(click(QStringLiteral("ПРОДОЛЖИТЬ")));
    ASSERT_EQ(c().current_view(), "game");
    EXPECT_EQ(screen_saver_calls(), Calls{INHIBIT + "41"});
    // Rebuilding the game view (a turn of the phone) asks nothing again.
    resize(915, 412);
    advance(1.0);
    EXPECT_EQ(screen_saver_calls(), Calls());

    c()._show_home();
    pump();
    EXPECT_EQ(screen_saver_calls(), Calls{"UnInhibit 41"}) << "leaving the game must let the screen sleep";
    c()._show_completed_history();
    pump();
    c()._show_settings();
    pump();
    EXPECT_EQ(screen_saver_calls(), Calls()) << "no call outside a game";

    // The settlement keeps it on too; hiding the window lets go, showing it asks again.
    c()._show_settlement(settlement_record());
    pump();
    EXPECT_EQ(screen_saver_calls(), Calls{INHIBIT + "42"});
    c().hide();
    pump();
    EXPECT_EQ(screen_saver_calls(), Calls{"UnInhibit 42"});
    c().show();
    pump();
    EXPECT_EQ(screen_saver_calls(), Calls{INHIBIT + "43"});
    // The app closing lets go as well.
    destroy();
    EXPECT_EQ(screen_saver_calls(), Calls{"UnInhibit 43"});
}

TEST_F(SessionBus, LeavingBeforeTheScreenSaverAnswersStillLetsGo) {
    write_state(settlement_record());
    start();
    ASSERT_EQ(c().current_view(), "settlement");
    // At once, before the answer with the cookie has come back.
    c()._show_home();
    pump();
    const Calls calls = screen_saver_calls();
    ASSERT_EQ(calls.size(), 2u) << ::testing::PrintToString(calls);
    ASSERT_EQ(calls[0].rfind(INHIBIT, 0), 0u) << calls[0];
    EXPECT_EQ(calls[1], "UnInhibit " + calls[0].substr(INHIBIT.size()));
}

TEST_F(SessionBus, EveryPressThatClicksGivesAHapticWhileVibrationIsOn) {
    start();
    ASSERT_EQ(c().current_view(), "home");
    const std::string haptic = "TriggerFeedback " + APP_ID.toStdString() + " button-pressed 0 -1";
    c()._show_settings();
    pump();
    take_calls();
    ASSERT_TRUE(click(QStringLiteral("Назад")));
    c()._show_settings();
    pump();
    ASSERT_TRUE(click(QStringLiteral("Назад")));
    EXPECT_EQ(take_calls(), (Calls{haptic, haptic})) << "one haptic per press";

    // Sound off: the haptic stays. "Вибрация" off: none, and it is stored.
    c()._show_settings();
    pump();
    ui::KitToggle* sound_switch = nullptr;
    ui::KitToggle* vibration = nullptr;
    for (ui::KitToggle* t : all<ui::KitToggle>()) {
        if (t->accessibleName() == QStringLiteral("Звук кнопок")) sound_switch = t;
        if (t->accessibleName() == QStringLiteral("Вибрация")) vibration = t;
    }
    ASSERT_NE(vibration, nullptr) << "no «Вибрация» switch in the settings";
    ASSERT_NE(sound_switch, nullptr);
    EXPECT_TRUE(vibration->is_on());
    click(sound_switch);
    ASSERT_TRUE(click(QStringLiteral("Назад")));
    EXPECT_EQ(take_calls(), Calls{haptic}) << "a silent click still gives its haptic";
    c()._show_settings();
    pump();
    for (ui::KitToggle* t : all<ui::KitToggle>()) {
        if (t->accessibleName() == QStringLiteral("Вибрация")) vibration = t;
    }
    click(vibration);
    EXPECT_EQ(read_json(SETTINGS_PATH)["haptics"], false);
    take_calls();
    ASSERT_TRUE(click(QStringLiteral("Назад")));
    c()._show_settings();
    pump();
    ASSERT_TRUE(click(QStringLiteral("Назад")));
    EXPECT_EQ(take_calls(), Calls()) << "«Вибрация» is off";
}

}  // namespace
}  // namespace zirk::testing

#include "session_bus_test.moc"
