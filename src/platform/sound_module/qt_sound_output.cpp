// The five clips on Qt Multimedia's QSoundEffect, one effect per clip per player, so that
// each player cuts off only its own clip. Without a sound device the output plays silently
// and says so in one line; the sound system's own complaints about the missing device are
// not passed on. A clip that cannot be loaded is named.
#include <algorithm>
#include <array>
#include <cstdio>
#include <memory>
#include <vector>
#include <utility>

#include <QAudioDevice>
#include <QFile>
#include <QMediaDevices>
#include <QSoundEffect>
#include <QStringList>
#include <QUrl>

#include "platform/sound_module.h"

namespace zirk::platform {

namespace {

void say(const QString& line) {
    std::fprintf(stderr, "%s\n", qPrintable(line));
    std::fflush(stderr);
}

QUrl resource_url(const QString& path) {
    // ":/assets/..." -> "qrc:/assets/..."
    if (path.startsWith(QLatin1String(":/"))) return QUrl(QStringLiteral("qrc") + path);
    return QUrl::fromLocalFile(path);
}

// "assets/audio/ui_click.wav" for ":/assets/audio/ui_click.wav".
QString asset_name(const QString& path) { return path.startsWith(QLatin1String(":/")) ? path.mid(2) : path; }

// While the sound devices are looked up, whatever Qt Multimedia and the sound system print
// is held back: when there is no device at all, it only says that in many words.
struct HeldMessage {
    QtMsgType type;
    QString text;
};
std::vector<HeldMessage>* g_held = nullptr;

void hold_message(QtMsgType type, const QMessageLogContext&, const QString& text) {
    if (g_held != nullptr) g_held->push_back({type, text});
}

bool sound_device_present() {
    std::vector<HeldMessage> held;
    g_held = &held;
    const QtMessageHandler previous = qInstallMessageHandler(hold_message);
    const bool present = !QMediaDevices::audioOutputs().isEmpty();
    qInstallMessageHandler(previous);
    g_held = nullptr;
    if (present) {
        // Then what was said is news: pass it on.
        for (const HeldMessage& m : held) {
            if (previous != nullptr) {
                previous(m.type, QMessageLogContext(), m.text);
            } else {
                say(m.text);
            }
        }
    }
    return present;
}

// A clip that cannot even be read as a WAV file is a fault of the build, with or without a
// device to play it on.
bool clip_readable(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return false;
    const QByteArray head = file.read(12);
    return head.size() == 12 && head.startsWith("RIFF") && head.mid(8, 4) == "WAVE";
}

class QtSoundOutput : public SoundOutput {
public:
    QtSoundOutput() {
        QStringList unreadable;
        for (std::size_t c = 0; c < SOUND_CLIP_COUNT; ++c) {
            const QString path = sound_clip_path(static_cast<SoundClip>(c));
            if (!clip_readable(path)) unreadable << asset_name(path);
        }
        for (const QString& name : unreadable) say(QStringLiteral("ZIRK Dedora: cannot load the sound %1").arg(name));
        if (!sound_device_present()) {
            say(QStringLiteral("ZIRK Dedora: no sound device, playing silently"));
            return;
        }
        for (auto& player : effects_) {
            for (std::size_t c = 0; c < SOUND_CLIP_COUNT; ++c) {
                const QString path = sound_clip_path(static_cast<SoundClip>(c));
                if (unreadable.contains(asset_name(path))) continue;
                auto effect = std::make_unique<QSoundEffect>();
                QSoundEffect* e = effect.get();
                QObject::connect(e, &QSoundEffect::statusChanged, e, [this, e, path] {
                    if (e->status() != QSoundEffect::Error || reported_.contains(path)) return;
                    reported_ << path;
                    say(QStringLiteral("ZIRK Dedora: cannot load the sound %1").arg(asset_name(path)));
                });
                effect->setSource(resource_url(path));
                player[c] = std::move(effect);
            }
        }
    }

    void play(SoundChannel channel, SoundClip clip, double volume_db) override {
        auto& player = effects_[static_cast<std::size_t>(channel) & 1U];
        const auto index = static_cast<std::size_t>(clip);
        if (index >= SOUND_CLIP_COUNT) return;
        for (auto& effect : player) {
            if (effect && effect->isPlaying()) effect->stop();
        }
        QSoundEffect* effect = player[index].get();
        if (effect == nullptr) return;  // no device, or a clip that could not be read
        effect->setVolume(static_cast<float>(std::clamp(gain_from_db(volume_db), 0.0, 1.0)));
        effect->play();
    }

private:
    std::array<std::array<std::unique_ptr<QSoundEffect>, SOUND_CLIP_COUNT>, 2> effects_;
    QStringList reported_;
};

}  // namespace

}  // namespace zirk::platform

extern "C" Q_DECL_EXPORT zirk::platform::SoundOutput* zirk_make_sound_output() {
    return new zirk::platform::QtSoundOutput;
}
