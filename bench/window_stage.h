#pragma once
// A started controller as a window of its own, over fake platform services and a data
// folder, for the benchmarks that time what the user sees of a view.
#include <memory>

#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>
#include <QString>

#include "platform/fakes.h"
#include "shell/main_controller.h"

namespace zirk::bench {

struct WindowStage : public platform::FakePlatform {
    explicit WindowStage(const QString& data_dir, int w = 412, int h = 915) {
        services = services_of(*this, data_dir);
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
    // Until nothing is left to do: the scroll area fits its content in over a few rounds of
    // posted events (the list's height, then the scroll bar and the narrower width), and the
    // view is open only once that has settled and been painted.
    void settle_fully() {
        settle();
        QEventLoop loop;
        for (int round = 0; round < 50 && loop.processEvents(QEventLoop::AllEvents); ++round) {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }
    Services services;
    std::unique_ptr<MainController> controller;
};

}  // namespace zirk::bench
