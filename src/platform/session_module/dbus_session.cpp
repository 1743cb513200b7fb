// The screen kept on and the haptics, over the session bus (see ../session_module.h). Every
// call is sent without waiting for its answer, so a slow or missing service never holds up
// the window; errors (no bus, no service) are dropped without a word.
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QObject>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include "platform/session_module.h"

namespace zirk::platform {
namespace {

const QString SCREEN_SAVER_SERVICE = QStringLiteral("org.freedesktop.ScreenSaver");
const QString SCREEN_SAVER_PATH = QStringLiteral("/org/freedesktop/ScreenSaver");
const QString FEEDBACK_SERVICE = QStringLiteral("org.sigxcpu.Feedback");
const QString FEEDBACK_PATH = QStringLiteral("/org/sigxcpu/Feedback");

// The session bus, when there is one.
bool session_bus(QDBusConnection& bus) {
    bus = QDBusConnection::sessionBus();
    return bus.isConnected();
}

class ScreenSaverKeepAwake : public QObject, public KeepAwake {
public:
    explicit ScreenSaverKeepAwake(const char* app_id) : app_id_(QString::fromUtf8(app_id)) {}
    ~ScreenSaverKeepAwake() override {
        wanted_ = false;
        uninhibit();
    }

    void hold() override {
        wanted_ = true;
        // Asked already (or still waiting for the answer to the last ask).
        if (has_cookie_ || asking_) return;
        QDBusConnection bus(QString{});
        if (!session_bus(bus)) return;
        QDBusMessage inhibit = QDBusMessage::createMethodCall(SCREEN_SAVER_SERVICE, SCREEN_SAVER_PATH,
                                                              SCREEN_SAVER_SERVICE, QStringLiteral("Inhibit"));
        inhibit << app_id_ << QStringLiteral("Идёт игра");
        asking_ = true;
        auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(inhibit), this);
        connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* answered) {
            answered->deleteLater();
            asking_ = false;
            const QDBusPendingReply<uint> reply = *answered;
            if (reply.isError()) return;
            cookie_ = reply.value();
            has_cookie_ = true;
            // Released while the answer was on its way: let go at once.
            if (!wanted_) uninhibit();
        });
    }

    void release() override {
        wanted_ = false;
        uninhibit();
    }

private:
    void uninhibit() {
        if (!has_cookie_) return;
        has_cookie_ = false;
        QDBusConnection bus(QString{});
        if (!session_bus(bus)) return;
        QDBusMessage message = QDBusMessage::createMethodCall(SCREEN_SAVER_SERVICE, SCREEN_SAVER_PATH,
                                                              SCREEN_SAVER_SERVICE, QStringLiteral("UnInhibit"));
        message << cookie_;
        bus.send(message);
    }

    QString app_id_;
    bool wanted_ = false;
    bool asking_ = false;
    bool has_cookie_ = false;
    uint cookie_ = 0;
};

class FeedbackHaptics : public Haptics {
public:
    explicit FeedbackHaptics(const char* app_id) : app_id_(QString::fromUtf8(app_id)) {}

    void press() override {
        QDBusConnection bus(QString{});
        if (!session_bus(bus)) return;
        QDBusMessage trigger = QDBusMessage::createMethodCall(FEEDBACK_SERVICE, FEEDBACK_PATH, FEEDBACK_SERVICE,
                                                              QStringLiteral("TriggerFeedback"));
        trigger << app_id_ << QStringLiteral("button-pressed") << QVariantMap{} << -1;
        bus.send(trigger);
    }

private:
    QString app_id_;
};

}  // namespace
}  // namespace zirk::platform

extern "C" Q_DECL_EXPORT zirk::platform::KeepAwake* zirk_make_keep_awake(const char* app_id) {
    return new zirk::platform::ScreenSaverKeepAwake(app_id);
}

extern "C" Q_DECL_EXPORT zirk::platform::Haptics* zirk_make_haptics(const char* app_id) {
    return new zirk::platform::FeedbackHaptics(app_id);
}
