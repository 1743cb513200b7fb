#include "platform/desktop.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>

#include <QByteArrayList>
#include <QClipboard>
#include <QCoreApplication>
#include <QDateTime>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLibrary>
#include <QMetaObject>
#include <QStandardPaths>
#include <QTimer>
#include <QUrl>

#include "platform/session_module.h"
#include "platform/sound_module.h"

namespace zirk::platform {

DesktopSoundOutput::DesktopSoundOutput() = default;

DesktopSoundOutput::~DesktopSoundOutput() = default;

QString DesktopSoundOutput::module_path() {
    return QDir::cleanPath(QCoreApplication::applicationDirPath() + QLatin1Char('/') +
                           QStringLiteral(ZIRK_SOUND_MODULE_FROM_BIN) + QLatin1Char('/') +
                           QLatin1String(SOUND_MODULE_FILE));
}

void DesktopSoundOutput::load() {
    if (tried_ || QCoreApplication::instance() == nullptr) return;
    tried_ = true;
    const QString path = module_path();
    // Never unloaded: the output made by the module must be able to go at any time.
    QLibrary module(path);
    auto make = reinterpret_cast<MakeSoundOutput>(module.resolve(SOUND_MODULE_ENTRY));
    if (make == nullptr) {
        std::fprintf(stderr, "ZIRK Dedora: cannot load the sound module %s (%s), playing silently\n",
                     qPrintable(path), qPrintable(module.errorString()));
        std::fflush(stderr);
        return;
    }
    output_.reset(make());
}

void DesktopSoundOutput::play(SoundChannel channel, SoundClip clip, double volume_db) {
    load();
    if (output_) output_->play(channel, clip, volume_db);
}

namespace {

// The session module, loaded once and never unloaded (what it made may go at any time); its
// entry `name`, or none when it cannot be loaded. Like a session without the services, a
// missing module only means no screen kept on and no haptics: nothing is said.
QFunctionPointer session_entry(const char* name) {
    static bool tried = false;
    static QLibrary* module = nullptr;
    if (!tried) {
        tried = true;
        const QString path = QDir::cleanPath(QFileInfo(DesktopSoundOutput::module_path()).absolutePath() +
                                             QLatin1Char('/') + QLatin1String(SESSION_MODULE_FILE));
        module = new QLibrary(path);
        if (!module->load()) {
            delete module;
            module = nullptr;
        }
    }
    return module != nullptr ? module->resolve(name) : nullptr;
}

QByteArray application_id() { return QGuiApplication::desktopFileName().toUtf8(); }

}  // namespace

DesktopKeepAwake::DesktopKeepAwake() = default;

DesktopKeepAwake::~DesktopKeepAwake() = default;

void DesktopKeepAwake::load() {
    if (tried_ || QCoreApplication::instance() == nullptr) return;
    tried_ = true;
    auto make = reinterpret_cast<MakeKeepAwake>(session_entry(SESSION_MODULE_KEEP_AWAKE_ENTRY));
    if (make == nullptr) return;
    awake_.reset(make(application_id().constData()));
    if (held_) awake_->hold();
}

void DesktopKeepAwake::hold() {
    held_ = true;
    if (awake_) awake_->hold();
}

void DesktopKeepAwake::release() {
    held_ = false;
    if (awake_) awake_->release();
}

DesktopHaptics::DesktopHaptics() = default;

DesktopHaptics::~DesktopHaptics() = default;

void DesktopHaptics::load() {
    if (tried_ || QCoreApplication::instance() == nullptr) return;
    tried_ = true;
    auto make = reinterpret_cast<MakeHaptics>(session_entry(SESSION_MODULE_HAPTICS_ENTRY));
    if (make != nullptr) haptics_.reset(make(application_id().constData()));
}

void DesktopHaptics::press() {
    load();
    if (haptics_) haptics_->press();
}

bool DesktopOnScreenKeyboard::present() const {
    const QString platform = QGuiApplication::platformName();
    if (platform == QLatin1String("android") || platform == QLatin1String("ios")) return true;
    // The input method modules Qt loads: the one named by QT_IM_MODULE, or the first that loads
    // of the list in QT_IM_MODULES.
    const QByteArray virtual_keyboard("qtvirtualkeyboard");
    if (qgetenv("QT_IM_MODULE").trimmed() == virtual_keyboard) return true;
    for (const QByteArray& module : qgetenv("QT_IM_MODULES").split(';')) {
        if (module.trimmed() == virtual_keyboard) return true;
    }
    return false;
}

QString DesktopUserFolders::documents() const {
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}

QString DesktopUserFolders::home() const { return QDir::homePath(); }

bool DesktopLinkOpener::open(const QString& url) {
    const QUrl link(url, QUrl::StrictMode);
    if (!link.isValid() || link.scheme().isEmpty()) return false;
    return QDesktopServices::openUrl(link);
}

ShareOutcome DesktopSharer::share(const QString& text) {
    QClipboard* clipboard = qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr
                                ? QGuiApplication::clipboard()
                                : nullptr;
    if (clipboard == nullptr) return ShareOutcome::Failed;
    clipboard->setText(text, QClipboard::Clipboard);
    // Read back: a clipboard that refused the text must not be reported as holding it.
    return clipboard->text(QClipboard::Clipboard) == text ? ShareOutcome::Copied : ShareOutcome::Failed;
}

Now SystemClock::now() const {
    const QDateTime moment = QDateTime::currentDateTime();
    Now now;
    now.unix_time = static_cast<double>(moment.toMSecsSinceEpoch()) / 1000.0;
    now.time_text = moment.toString(QStringLiteral("HH:mm:ss")).toStdString();
    now.local_iso = moment.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")).toStdString();
    return now;
}

RandomShuffler::RandomShuffler() {
    std::random_device device;
    std::seed_seq seed{device(), device(), device(), device()};
    engine_.seed(seed);
}

void RandomShuffler::shuffle(std::vector<std::string>& items) {
    std::shuffle(items.begin(), items.end(), engine_);
}

void QtScheduler::at_idle(QObject* context, std::function<void()> fn) {
    QMetaObject::invokeMethod(context, std::move(fn), Qt::QueuedConnection);
}

void QtScheduler::after_frame(QObject* context, std::function<void()> fn) {
    // A zero timer fires after the posted layout requests of this frame have been handled.
    QTimer::singleShot(0, context, std::move(fn));
}

void QtScheduler::after(double seconds, QObject* context, std::function<void()> fn) {
    const int ms = static_cast<int>(std::lround(std::max(0.0, seconds) * 1000.0));
    QTimer::singleShot(ms, Qt::PreciseTimer, context, std::move(fn));
}

}  // namespace zirk::platform
