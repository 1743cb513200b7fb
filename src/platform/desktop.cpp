#include "platform/desktop.h"

#include <algorithm>
#include <cmath>

#include <QClipboard>
#include <QDateTime>
#include <QByteArrayList>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QMetaObject>
#include <QSoundEffect>
#include <QTimer>
#include <QUrl>

namespace zirk::platform {

namespace {

QUrl resource_url(const QString& path) {
    // ":/assets/..." -> "qrc:/assets/..."
    if (path.startsWith(QLatin1String(":/"))) return QUrl(QStringLiteral("qrc") + path);
    return QUrl::fromLocalFile(path);
}

}  // namespace

DesktopSoundOutput::DesktopSoundOutput() {
    for (auto& player : effects_) {
        for (std::size_t c = 0; c < SOUND_CLIP_COUNT; ++c) {
            auto effect = std::make_unique<QSoundEffect>();
            effect->setSource(resource_url(sound_clip_path(static_cast<SoundClip>(c))));
            player[c] = std::move(effect);
        }
    }
}

DesktopSoundOutput::~DesktopSoundOutput() = default;

void DesktopSoundOutput::play(SoundChannel channel, SoundClip clip, double volume_db) {
    auto& player = effects_[static_cast<std::size_t>(channel) & 1U];
    const auto index = static_cast<std::size_t>(clip);
    if (index >= SOUND_CLIP_COUNT) return;
    for (auto& effect : player) {
        if (effect && effect->isPlaying()) effect->stop();
    }
    QSoundEffect* effect = player[index].get();
    if (!effect) return;
    effect->setVolume(static_cast<float>(std::clamp(gain_from_db(volume_db), 0.0, 1.0)));
    effect->play();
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
