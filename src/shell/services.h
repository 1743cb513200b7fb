#pragma once
// What the app needs from the outside world: the platform services and the folder of the
// three data files. The pointers are not owned and must outlive whatever is handed them;
// tests hand in fakes and a temporary folder.
#include <filesystem>
#include <functional>
#include <string_view>

#include <QString>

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

namespace zirk {

struct Services {
    platform::SoundOutput* sound = nullptr;
    platform::Orientation* orientation = nullptr;
    platform::LinkOpener* links = nullptr;
    platform::Clock* clock = nullptr;
    platform::Shuffler* shuffler = nullptr;
    platform::Scheduler* scheduler = nullptr;
    platform::FileChooser* file_chooser = nullptr;
    platform::Sharer* sharer = nullptr;
    platform::KeepAwake* keep_awake = nullptr;  // none: the screen sleeps as the system says
    platform::Haptics* haptics = nullptr;       // none: presses give no haptic
    // None: the device is taken to have a keyboard on its screen.
    platform::OnScreenKeyboard* keyboard = nullptr;
    // None: there is no folder of the user's to keep files in.
    platform::UserFolders* folders = nullptr;
    QString data_dir;  // the folder of the three data files
    // The folder of what the app keeps only to start faster (the home picture decoded at
    // the window's size); empty: nothing is kept.
    QString cache_dir;
    // How each record of the game is put in place as its file, on the writer's thread; none:
    // the crash-safe write of storage/atomic_file.h. A benchmark gives a slower disk here, a
    // test one that watches.
    std::function<bool(const std::filesystem::path& file, std::string_view text)> game_file_put;
};

// The services of a bundle of platform services (the desktop ones, or the fakes) over a
// data folder.
template <class Platform>
Services services_of(Platform& platform, const QString& data_dir) {
    Services s;
    s.sound = &platform.sound;
    s.orientation = &platform.orientation;
    s.links = &platform.links;
    s.clock = &platform.clock;
    s.shuffler = &platform.shuffler;
    s.scheduler = &platform.scheduler;
    s.file_chooser = &platform.file_chooser;
    s.sharer = &platform.sharer;
    s.keep_awake = &platform.keep_awake;
    s.haptics = &platform.haptics;
    s.keyboard = &platform.keyboard;
    s.folders = &platform.folders;
    s.data_dir = data_dir;
    return s;
}

}  // namespace zirk
