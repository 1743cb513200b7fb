// Construction, start-up, the view switch, orientation and size changes.
#include "shell/main_controller.h"

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <QByteArray>
#include <QCloseEvent>
#include <QColor>
#include <QPaintEvent>
#include <QPainter>
#include <QResizeEvent>

#include "core/record.h"
#include "screens/stage_pictures.h"
#include "screens/stage_widgets.h"
#include "shell/all_screens.h"
#include "shell/guarded_application.h"

namespace zirk {

MainController::MainController(const Services& services, QWidget* parent)
    : QWidget(parent),
      services_(services),
      files_(services),
      screens_(std::make_unique<AllScreens>(*this)) {
    setObjectName(QStringLiteral("Stage"));
    // A write of the game that failed after its press had returned is told when it ends.
    files_.when_a_game_write_fails([this] {
        if (files_.take_write_failure_news()) _toast(QString::fromUtf8(GAME_NOT_SAVED_MESSAGE));
    });
    // A press or other work that failed part way is told over whatever view is on show.
    if (GuardedApplication* app = GuardedApplication::guarded()) {
        app->set_reporter([this] { _toast(QString::fromUtf8(ACTION_FAILED_MESSAGE)); });
    }
}

void MainController::paintEvent(QPaintEvent* event) {
    QPainter p(this);
    p.fillRect(event->rect(), QColor(0x05, 0x0a, 0x08));
}

GameScreen& MainController::game_screen() { return screens_->game; }
SetupScreen& MainController::setup_screen() { return screens_->setup; }
SettlementScreen& MainController::settlement_screen() { return screens_->settlement; }

MainController::~MainController() {
    if (GuardedApplication* app = GuardedApplication::guarded()) app->set_reporter({});
    keep_awake_.release();
    // The view goes while the controller is still whole: a field losing the focus on its
    // way out still reaches the controller's handlers.
    following_size_ = false;
    QList<QPointer<QWidget>> layers;
    for (QWidget* w : findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) layers << w;
    for (const QPointer<QWidget>& w : layers) delete w.data();
}

void MainController::start() {
    // 1. The window places the controller over its whole area (see app/main.cpp).
    // 2. From now on every size change reaches _on_viewport_size_changed.
    following_size_ = true;
    // 3. The two sound players, the first children of the stage.
    sounds_.make_players(this);
    // Leftovers of writes cut off before their rename (a crash, a kill) go first.
    files_.sweep_stray_temporaries();
    // 4.-5. The stored game decides the first view.
    const json stored = files_.load_state();
    const std::string status = stored.is_object() && !stored.empty() ? read_text(stored, "status", "") : "";
    if (status == "running") {
        _open_first_view(FirstView::Resume, stored);
    } else if (status == "settlement" && files_.history_holds_game(stored)) {
        // A completion cut off after its archive was written: the game is archived, only
        // its file is left to finish.
        files_.delete_state();
        _show_home();
    } else if (status == "settlement") {
        _open_first_view(FirstView::Settlement, stored);
    } else {
        _show_home();
    }
    dialogs_.tell_unreadable_files();
    // 6. A moment after the first frame, the pictures of the other views are made meanwhile.
    if (services_.scheduler != nullptr)
        services_.scheduler->after(PREPARE_PICTURES_SECONDS, this, [this] { scaffold_.prepare_pictures(); });
}

void MainController::_show_first_view(FirstView view, const json& stored) {
    if (view == FirstView::Resume) {
        _show_resume(stored);
    } else {
        _show_settlement(stored);
    }
}

void MainController::_open_first_view(FirstView view, const json& stored) {
    // Anything to tell over the view, or no folder to keep the picture in: the live view.
    const QString& cache = services_.cache_dir;
    const json settings = files_.load_settings();
    if (!first_view_pictures_ || cache.isEmpty() || files_.game_file_unreadable() ||
        files_.settings_file_unreadable()) {
        _show_first_view(view, stored);
        return;
    }
    const QByteArray key = first_view_key(view, stored, settings, *this);
    if (first_view_.show(view, cache, key, [this, view, stored] { _show_first_view(view, stored); })) return;
    _show_first_view(view, stored);
    const QString name = current_view_;
    // Kept only when its first frame shows the view whole and nothing else: no dialog or
    // notice over it, no picture of it still being made.
    first_view_.keep_next_frame(view, cache, key, [this, name] {
        return current_view_ == name && findChild<DialogOverlay*>(QString(), Qt::FindDirectChildrenOnly) == nullptr &&
               stage_pictures_in_making() == 0;
    });
}

ui::Viewport MainController::_vp() const {
    return ui::Viewport{static_cast<double>(width()), static_cast<double>(height())};
}

// ---- The view switch ----

void MainController::_enter_view(const QString& view, bool gameplay) {
    current_view_ = view;
    keep_awake_.enter_view(view);
    _set_dedora_orientation(gameplay);
}

void MainController::_show_home() {
    _enter_view(QStringLiteral("home"), false);
    screens_->home.show();
}

void MainController::_show_resume(const json& state) {
    _enter_view(QStringLiteral("resume"), false);
    screens_->resume.show(state);
}

void MainController::_show_settings() {
    _enter_view(QStringLiteral("settings"), false);
    screens_->settings.show();
}

void MainController::_show_setup(GameMode mode) {
    _enter_view(QStringLiteral("setup"), false);
    screens_->setup.show(mode);
}

void MainController::_show_setup(const SetupStart& start) {
    _enter_view(QStringLiteral("setup"), false);
    screens_->setup.show(start);
}

void MainController::_show_game(const json& state, bool scrolling) {
    if (current_view_ != QStringLiteral("game")) files_.new_write_run();  // opened, not rebuilt
    _enter_view(QStringLiteral("game"), true);
    screens_->game.show(state, scrolling);
}

void MainController::_show_settlement(const json& state) {
    files_.new_write_run();
    _enter_view(QStringLiteral("settlement"), false);
    screens_->settlement.show(state);
}

void MainController::_show_completed_history() {
    _enter_view(QStringLiteral("history"), false);
    screens_->history.show();
}

void MainController::_show_statistics() {
    _enter_view(QStringLiteral("statistics"), false);
    screens_->statistics.show();
}

void MainController::_show_history_copies() {
    _enter_view(QStringLiteral("history_copies"), false);
    screens_->copies.show();
}

void MainController::_remember_game_build() {
    last_game_viewport_size_ = _viewport_size();
    last_game_landscape_ = _is_landscape();
}

// ---- Orientation ----

void MainController::_set_dedora_orientation(bool gameplay) {
    platform::Orientation* device = services_.orientation;
    if (device == nullptr || !device->has_control()) return;
    const auto wanted = gameplay ? platform::ScreenOrientation::SensorAny : platform::ScreenOrientation::SensorPortrait;
    if (device->current() != wanted) device->request(wanted);
}

// ---- Size changes ----

void MainController::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // A kept first view is of the size it was made at: the live view takes its place.
    first_view_.build_now();
    scaffold_.fit_layers();
    if (following_size_) _on_viewport_size_changed();
}

void MainController::closeEvent(QCloseEvent* event) {
    screens_->settlement._finish_saving_now();
    files_.wait_for_game_writes();
    QWidget::closeEvent(event);
}

void MainController::_clear() {
    reveal_.forget();
    scaffold_.clear({sounds_.ui_audio().data(), sounds_.action_audio().data()});
}

void MainController::_on_viewport_size_changed() {
    // A burst is followed once, at the first idle moment; the game's relayout settles apart.
    if (!new_size_queued_ && services_.scheduler != nullptr) {
        new_size_queued_ = true;
        // The home that goes is painted at the new size from its copies, making none for it.
        if (current_view_ == QLatin1String("home")) pause_stage_picture_making(true);
        services_.scheduler->at_idle(this, [this] {
            new_size_queued_ = false;
            _follow_new_size();
        });
    }
    _queue_game_layout_refresh();
}

void MainController::_follow_new_size() {
    pause_stage_picture_making(false);
    if (current_view_ == QLatin1String("home")) _show_home();
    scaffold_.prepare_pictures();
}

void MainController::_queue_game_layout_refresh() {
    if (current_view_ != QLatin1String("game") || game_state_.empty()) return;
    const qint64 serial = ++layout_refresh_serial_;
    if (services_.scheduler == nullptr) return;
    services_.scheduler->after(GAME_LAYOUT_SETTLE_SECONDS, this, [this, serial] {
        if (layout_refresh_serial_ != serial) return;  // a newer size change acts instead
        if (current_view_ != QLatin1String("game") || game_state_.empty()) return;
        const QSizeF size = _viewport_size();
        const bool landscape = _is_landscape();
        const double dx = size.width() - last_game_viewport_size_.width();
        const double dy = size.height() - last_game_viewport_size_.height();
        if (landscape == last_game_landscape_ && std::sqrt(dx * dx + dy * dy) < GAME_LAYOUT_MIN_MOVE) return;
        const json state = game_state_;  // _show_game takes its own copy
        _show_game(state);
    });
}

// ---- Links, clock, shuffle ----

void MainController::_open_external(const QString& url) {
    _play_ui_click();
    const bool opened = services_.links != nullptr && services_.links->open(url);
    if (!opened) _toast(QStringLiteral("Не удалось открыть ссылку"));
}

Now MainController::_now() const {
    if (services_.clock == nullptr) return Now{};
    return services_.clock->now();
}

Shuffle MainController::_shuffle() {
    platform::Shuffler* shuffler = services_.shuffler;
    return [shuffler](std::vector<std::string>& items) {
        if (shuffler != nullptr) shuffler->shuffle(items);
    };
}

}  // namespace zirk
