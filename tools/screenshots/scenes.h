#pragma once
// The scenes of the screenshot tool. A scene prepares the data folder (the files the app
// would find at start-up), then, once the controller has started in a window of the size
// being rendered, drives it to the view to picture (presses, direct view calls, dialogs).
//
// To add a view: append a Scene to the table in scenes.cpp. Each scene is rendered at the
// seven reference sizes to <out>/<name>-<W>x<H>.png.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QString>
#include <QTemporaryDir>

#include "core/record.h"
#include "platform/fakes.h"
#include "shell/main_controller.h"

namespace zirk::shots {

// One rendering: a fresh temporary data folder, fake platform services and (after
// start()) the controller as a window of its own.
class SceneContext : public platform::FakePlatform {
public:
    SceneContext();
    ~SceneContext();
    SceneContext(const SceneContext&) = delete;
    SceneContext& operator=(const SceneContext&) = delete;

    // ---- Before start-up ----
    QString data_dir() const { return dir_.path(); }
    // The user's documents, inside a home folder of the scene's own.
    QString documents_dir() const { return folders.documents_folder; }
    // Writes a file into the folder of the documents the app keeps its copies in.
    void write_kept(const QString& name, const std::string& bytes);
    // Writes a data file (SAVE_PATH, HISTORY_PATH, SETTINGS_PATH) the way the app does.
    void write_json(const char* file_name, const json& value);

    // A notice the window shows instead of start-up (a data folder unfit to open): its
    // message and button; start() then shows it rather than starting.
    QString notice_message, notice_button;

    // ---- Start-up and driving ----
    // Makes the controller W x H, shows it offscreen and runs its start-up.
    MainController& start(int w, int h);
    MainController& c() { return *controller_; }
    // Presses the top-most visible button whose text or accessible name is `text` (dialogs
    // first). False when there is none.
    bool press(const QString& text);
    // Lets layouts, repaints, deletions and the deferred calls due now happen.
    void settle();
    // Moves the fake time line on by `seconds` and settles.
    void advance(double seconds);
    // Scrolls the view's scroll area to `fraction` (0 top, 1 bottom) of its range.
    void scroll_to(double fraction);

    // Asks for the tooltip of `w`, as when the pointer rests over its middle.
    void ask_tooltip(QWidget* w);

    // From now on the view is pictured as it stands: nothing waiting in the event loop (a
    // result queued from another thread among it) runs before the picture is taken; only the
    // layouts asked for meanwhile are brought up to date.
    void hold() { held_ = true; }

    // The window as the player sees it, an open tooltip included.
    QImage grab();

private:
    bool held_ = false;
    QTemporaryDir dir_;
    QTemporaryDir home_;
    std::unique_ptr<MainController> controller_;
};

struct Scene {
    std::string name;                            // file name prefix, e.g. "home", "settings-clear-confirm"
    std::function<void(SceneContext&)> prepare;  // files before start-up (may be empty)
    std::function<void(SceneContext&)> drive;    // from the start-up view to the picture (may be empty)
};

const std::vector<Scene>& all_scenes();

}  // namespace zirk::shots
