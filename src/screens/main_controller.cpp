// Construction, start-up, orientation, size changes and the storage wrappers.
#include "screens/main_controller.h"

#include <QPaintEvent>
#include <QPainter>

#include <cmath>
#include <filesystem>

#include <QResizeEvent>

#include "storage/data_files.h"

#ifndef ZIRK_WEBSITE_URL
#define ZIRK_WEBSITE_URL "https://example.invalid/zirk-dedora-website"
#endif
#ifndef ZIRK_DONATE_URL
#define ZIRK_DONATE_URL "https://example.invalid/zirk-dedora-donate"
#endif

namespace zirk {

const char* const WEBSITE_URL = ZIRK_WEBSITE_URL;
const char* const DONATE_URL = ZIRK_DONATE_URL;

namespace {

// Marks the children that lie over the whole stage and follow its size.
constexpr const char* FULL_LAYER_PROPERTY = "zirk_full_layer";

std::filesystem::path folder_path(const QString& dir) {
    return std::filesystem::path(dir.toStdString());
}

}  // namespace

MainController::MainController(const Services& services, QWidget* parent)
    : QWidget(parent), services_(services) {
    setObjectName(QStringLiteral("Stage"));
    // The fields start empty; the setup screen fills them for its mode.
    setup_.current_mode.clear();
    setup_.players.clear();
    setup_.draw_order.clear();
    setup_.color_balls.clear();
}

void MainController::paintEvent(QPaintEvent* event) {
    QPainter p(this);
    p.fillRect(event->rect(), QColor(0x05, 0x0a, 0x08));
}

MainController::~MainController() {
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
    _init_audio();
    // 4.-5. The stored game decides the first view.
    const json stored = _load_state();
    const std::string status = stored.is_object() && !stored.empty() ? read_text(stored, "status", "") : "";
    if (status == "running") {
        _show_resume(stored);
    } else if (status == "settlement") {
        _show_settlement(stored);
    } else {
        _show_home();
    }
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
    for (QObject* child : children()) {
        auto* layer = qobject_cast<QWidget*>(child);
        if (layer != nullptr && layer->property(FULL_LAYER_PROPERTY).toBool()) layer->setGeometry(rect());
    }
    if (following_size_) _on_viewport_size_changed();
}

void MainController::_add_layer(QWidget* layer) {
    if (layer == nullptr) return;
    layer->setParent(this);
    layer->setProperty(FULL_LAYER_PROPERTY, true);
    layer->setGeometry(rect());
    layer->raise();
    layer->show();
}

void MainController::_on_viewport_size_changed() {
    if (current_view == QLatin1String("home")) {
        // Every notification queues its own rebuild; they are not merged.
        if (services_.scheduler != nullptr) {
            services_.scheduler->at_idle(this, [this] { _refresh_home_layout(); });
        }
        return;
    }
    _queue_game_layout_refresh();
}

void MainController::_refresh_home_layout() {
    if (current_view == QLatin1String("home")) _show_home();
}

void MainController::_queue_game_layout_refresh() {
    if (current_view != QLatin1String("game") || game_state.empty()) return;
    const qint64 serial = ++layout_refresh_serial;
    if (services_.scheduler == nullptr) return;
    services_.scheduler->after(GAME_LAYOUT_SETTLE_SECONDS, this, [this, serial] {
        if (layout_refresh_serial != serial) return;  // a newer size change acts instead
        if (current_view != QLatin1String("game") || game_state.empty()) return;
        const QSizeF size = _viewport_size();
        const bool landscape = _is_landscape();
        const double dx = size.width() - last_game_viewport_size.width();
        const double dy = size.height() - last_game_viewport_size.height();
        if (landscape == last_game_landscape && std::sqrt(dx * dx + dy * dy) < GAME_LAYOUT_MIN_MOVE) return;
        const json state = game_state;  // _show_game takes its own copy
        _show_game(state);
    });
}

// ---- Storage ----

bool MainController::_save_state(json& state) { return save_state(folder_path(services_.data_dir), state); }

bool MainController::_save_state_during(json& state, const std::function<void()>& work) {
    BackgroundSave saving(folder_path(services_.data_dir), state);
    work();
    return saving.wait();
}

json MainController::_load_state() { return load_state(folder_path(services_.data_dir)); }

bool MainController::_delete_state() { return delete_state(folder_path(services_.data_dir)); }

bool MainController::_append_history(json& state) {
    return append_history(folder_path(services_.data_dir), state, _now().local_iso);
}

json MainController::_load_completed_history() { return load_completed_history(folder_path(services_.data_dir)); }

bool MainController::_clear_history() { return clear_history(folder_path(services_.data_dir)); }

json MainController::_load_settings() { return load_settings(folder_path(services_.data_dir)); }

bool MainController::_save_settings(json& cfg) { return save_settings(folder_path(services_.data_dir), cfg); }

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
