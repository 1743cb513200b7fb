#pragma once
// A started controller as a window of its own, over fake platform services and a data
// folder, for the benchmarks that time what the user sees of a view.
#include <cstddef>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <utility>

#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QEventLoop>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include "platform/fakes.h"
#include "screens/background_read.h"
#include "shell/main_controller.h"
#include "storage/data_files.h"

namespace zirk::bench {

struct WindowStage : public platform::FakePlatform {
    // `cache_dir`: the folder of the pictures' copies, as the app has one (none when empty).
    explicit WindowStage(const QString& data_dir, int w = 412, int h = 915, const QString& cache_dir = QString()) {
        services = services_of(*this, data_dir);
        services.cache_dir = cache_dir;
        controller = std::make_unique<MainController>(services);
        controller->resize(w, h);
        controller->show();
        settle();
        controller->start();
        settle();
    }
    ~WindowStage() {
        controller.reset();
        settle();
    }
    // Layouts, the panels made as they come into view, deletions of the old view.
    void settle() {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
    // Until nothing is left to do: the archive a view reads on a thread of its own has come
    // back, the scroll area fits its content in over a few rounds of posted events (the
    // list's height, then the scroll bar and the narrower width), and the view is open only
    // once that has settled and been painted.
    void settle_fully() {
        settle();
        QEventLoop loop;
        while (BackgroundRead::running() > 0) {
            loop.processEvents(QEventLoop::AllEvents);
            std::this_thread::yield();
        }
        for (int round = 0; round < 50 && loop.processEvents(QEventLoop::AllEvents); ++round) {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }
    Services services;
    std::unique_ptr<MainController> controller;
};

// A data folder whose archive holds `text`.
class ArchiveFolder {
public:
    explicit ArchiveFolder(const std::string& text) : bytes(text.size()) {
        QFile f(QDir(dir.path()).filePath(QString::fromUtf8(HISTORY_PATH)));
        if (f.open(QIODevice::WriteOnly)) f.write(text.data(), static_cast<qint64>(text.size()));
    }
    std::filesystem::path path() const { return std::filesystem::path(dir.path().toStdString()); }
    QTemporaryDir dir;
    std::size_t bytes = 0;
};

// The folder of the archive `text_of(games)` makes, made once per size and kept for the run.
inline ArchiveFolder& archive_folder(int games, std::string (*text_of)(int)) {
    static std::map<std::pair<std::string (*)(int), int>, std::unique_ptr<ArchiveFolder>> folders;
    auto& slot = folders[{text_of, games}];
    if (!slot) slot = std::make_unique<ArchiveFolder>(text_of(games));
    return *slot;
}

}  // namespace zirk::bench
