#pragma once
// A real MainController over fake platform services and a temporary data folder, shown
// offscreen at a chosen window size, with finders and real presses for the tests of the
// screens. Header only: include it from any tests/screens/*_test.cpp.
//
//   class MyTest : public zirk::testing::ControllerTest {};
//   TEST_F(MyTest, Something) {
//       write_state(record);                 // files before start-up
//       start(412, 915);                     // make the controller, size it, run start-up
//       ASSERT_TRUE(click(u"ПРОДОЛЖИТЬ"));    // a real press through the window
//       EXPECT_EQ(c().current_view(), "game");
//   }
//
// Deferred work (idle calls, frame continuations, the 0.14 s relayout, the reveal waits)
// runs on a virtual time line: nothing happens until advance(seconds) or run_due().
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <QAbstractButton>
#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QVBoxLayout>
#include <QWindow>
#include <gtest/gtest.h>

#include "core/record.h"
#include "platform/fakes.h"
#include "screens/background_read.h"
#include "shell/main_controller.h"
#include "screens/stage_pictures.h"
#include "screens/stage_widgets.h"
#include "storage/data_files.h"

namespace zirk::testing {

// A ZIRK game of two players at its start, as the game file holds it.
inline json running_game() {
    return json{{"app_data_id", APP_DATA_ID},
                {"mode", "zirk"},
                {"status", "running"},
                {"players", json::array({{{"name", "Иван"}, {"balance", 0}}, {{"name", "Пётр"}, {"balance", 0}}})},
                {"ball_cost", 100},
                {"zirk_cost", 200},
                {"bank", 0},
                {"current_index", 0},
                {"direction", 1},
                {"history", json::array()},
                {"created_at", "2024-05-01T21:00:00"},
                {"version", 4}};
}

class ControllerHarness : public platform::FakePlatform {
public:
    QTemporaryDir dir;
    // The user's home folder, with the documents folder in it: the app keeps its copies of
    // the history there, never in the real user's folders.
    QTemporaryDir user_home;
    std::unique_ptr<MainController> controller;

    ControllerHarness() {
        folders.home_folder = user_home.path();
        folders.documents_folder = QDir(user_home.path()).filePath(QStringLiteral("Документы"));
    }
    ControllerHarness(const ControllerHarness&) = delete;
    ControllerHarness& operator=(const ControllerHarness&) = delete;
    virtual ~ControllerHarness() { destroy(); }

    // The cache folder the app is given: none unless a test names one, so that no test
    // writes into the user's own cache folder.
    QString cache_dir;

    QString data_dir() const { return dir.path(); }

    // Run on the services before the controller is made (a test that hands in a real
    // service in place of a fake).
    std::function<void(Services&)> adjust_services;

    Services services() {
        Services s = services_of(*this, dir.path());
        s.cache_dir = cache_dir;
        if (adjust_services) adjust_services(s);
        return s;
    }

    MainController& c() { return *controller; }

    // Makes the controller as the window's only content, W x H, shown and active; start-up
    // has not run yet.
    MainController& make(int w = 412, int h = 915) {
        destroy();
        controller = std::make_unique<MainController>(services());
        controller->setAttribute(Qt::WA_DontShowOnScreen, false);
        controller->resize(w, h);
        controller->show();
        (void)QTest::qWaitForWindowExposed(controller.get(), 2000);
        controller->activateWindow();
        if (!QTest::qWaitForWindowActive(controller.get(), 2000)) QApplication::setActiveWindow(controller.get());
        if (controller->size() != QSize(w, h)) resize(w, h);
        pump();
        return *controller;
    }

    // make() and then the start-up steps.
    MainController& start(int w = 412, int h = 915) {
        make(w, h);
        controller->start();
        pump();
        return *controller;
    }

    // Resizes the window; the size-change notification has been delivered on return.
    void resize(int w, int h) {
        controller->resize(w, h);
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        if (controller->size() != QSize(w, h)) {
            QResizeEvent event(QSize(w, h), controller->size());
            QCoreApplication::sendEvent(controller.get(), &event);
        }
        pump();
    }

    // Delivers what is posted (layout requests, repaints) and destroys what was removed
    // from the stage ("the end of the frame").
    void pump() {
        // A view reading the archive on a thread of its own hands its result over as a
        // queued call: the end of the frame waits for the read.
        for (int spin = 0; BackgroundRead::running() > 0 && spin < 60000; ++spin) QThread::usleep(500);
        for (int i = 0; i < 3; ++i) {
            QCoreApplication::sendPostedEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        // The writes of the game end too; their news comes back as queued calls.
        if (controller) controller->files().wait_for_game_writes();
        QCoreApplication::processEvents();
        // A picture painted at a size it was not held at comes in and is painted again (a
        // layout settling over a few rounds may ask for more than one size).
        for (int round = 0; round < 8 && stage_pictures_in_making() > 0; ++round) {
            finish_stage_pictures();
            QCoreApplication::processEvents();
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Moves the virtual time line on, running the deferred calls that fall due, then pumps.
    void advance(double seconds) {
        scheduler.advance(seconds);
        pump();
    }
    void run_due() { advance(0.0); }

    void destroy() {
        if (controller) {
            controller.reset();
            pump();
        }
    }

    // ---- Files in the data folder ----

    QString path_of(const char* name) const { return QDir(dir.path()).filePath(QString::fromUtf8(name)); }
    void write_file(const char* name, const std::string& bytes) {
        QFile f(path_of(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes.data(), static_cast<qint64>(bytes.size()));
    }
    std::optional<std::string> read_file(const char* name) const {
        QFile f(path_of(name));
        if (!f.open(QIODevice::ReadOnly)) return std::nullopt;
        const QByteArray bytes = f.readAll();
        return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
    }
    bool file_exists(const char* name) const { return QFile::exists(path_of(name)); }
    json read_json(const char* name) const {
        const auto text = read_file(name);
        if (!text) return json();
        return json::parse(*text, nullptr, false);
    }
    // A stored game with the data tag (tag added when missing).
    void write_state(json record) {
        if (record.is_object() && !record.contains("app_data_id")) record["app_data_id"] = APP_DATA_ID;
        write_file(SAVE_PATH, record.dump(2));
    }
    void write_settings(const json& cfg) { write_file(SETTINGS_PATH, cfg.dump(2)); }

    // ---- Finders (visible widgets of the stage) ----

    template <class T = QWidget>
    QList<T*> all(bool only_visible = true) {
        QList<T*> found;
        if (!controller) return found;
        for (T* w : controller->findChildren<T*>()) {
            if (!only_visible || is_shown(w)) found.push_back(w);
        }
        return found;
    }

    // Every visible widget of type T with this object name, in tree order.
    template <class T = QWidget>
    QList<T*> all_named(const QString& object_name) {
        QList<T*> found;
        for (T* w : all<T>()) {
            if (w->objectName() == object_name) found.push_back(w);
        }
        return found;
    }

    template <class T = QWidget>
    T* by_name(const QString& object_name, bool only_visible = true) {
        for (T* w : all<T>(only_visible)) {
            if (w->objectName() == object_name) return w;
        }
        return nullptr;
    }

    // Buttons whose text or accessible name is `text`, top-most dialog first.
    QList<QAbstractButton*> buttons(const QString& text) {
        QList<QAbstractButton*> found;
        const QList<QAbstractButton*> every = all<QAbstractButton>();
        for (auto it = every.crbegin(); it != every.crend(); ++it) {
            if ((*it)->text() == text || (*it)->accessibleName() == text) found.push_back(*it);
        }
        return found;
    }
    QAbstractButton* button(const QString& text) {
        const auto found = buttons(text);
        return found.isEmpty() ? nullptr : found.front();
    }

    QLabel* label(const QString& text) {
        for (QLabel* l : all<QLabel>()) {
            if (l->text() == text) return l;
        }
        return nullptr;
    }
    // A label whose text contains `part`.
    QLabel* label_containing(const QString& part) {
        for (QLabel* l : all<QLabel>()) {
            if (l->text().contains(part)) return l;
        }
        return nullptr;
    }
    // Every visible text of labels and buttons, in tree order.
    QStringList texts() {
        QStringList out;
        for (QWidget* w : all<QWidget>()) {
            if (auto* l = qobject_cast<QLabel*>(w))
                out << l->text();
            else if (auto* b = qobject_cast<QAbstractButton*>(w))
                out << b->text();
        }
        return out;
    }
    bool shows_text(const QString& text) { return texts().contains(text); }

    // Text fields by placeholder or accessible name; all of them in tree order.
    QLineEdit* field(const QString& placeholder_or_name) {
        for (QLineEdit* e : all<QLineEdit>()) {
            if (e->placeholderText() == placeholder_or_name || e->accessibleName() == placeholder_or_name) return e;
        }
        return nullptr;
    }
    QList<QLineEdit*> fields() { return all<QLineEdit>(); }

    // Open dialogs (their overlays), bottom to top; closing ones are not counted.
    QList<DialogOverlay*> dialogs() {
        QList<DialogOverlay*> out;
        if (!controller) return out;
        for (QObject* child : controller->children()) {
            auto* o = qobject_cast<DialogOverlay*>(child);
            if (o != nullptr && o->isVisible() && !o->closing()) out.push_back(o);
        }
        return out;
    }
    DialogOverlay* top_dialog() {
        const auto open = dialogs();
        return open.isEmpty() ? nullptr : open.back();
    }
    // The message text of a dialog (its "DialogMessage" label).
    static QString dialog_message(QWidget* overlay) {
        if (overlay == nullptr) return {};
        auto* l = overlay->findChild<QLabel*>(QStringLiteral("DialogMessage"));
        return l ? l->text() : QString();
    }
    static QString dialog_title(QWidget* overlay) {
        if (overlay == nullptr) return {};
        auto* l = overlay->findChild<QLabel*>(QStringLiteral("DialogTitle"));
        return l ? l->text() : QString();
    }
    // The message of the toast on top, after which it is closed; empty when none is up.
    QString toast_and_close() {
        DialogOverlay* top = top_dialog();
        if (top == nullptr) return {};
        const QString message = dialog_message(top);
        EXPECT_TRUE(click(QStringLiteral("ПОНЯТНО")));
        return message;
    }

    // ---- Input, as a user gives it ----

    // A press and release at a point of the stage, routed through the window: whatever lies
    // on top there gets it (an overlay, a button, nothing).
    void click_at(QPoint stage_pos) {
        QWindow* window = controller->window()->windowHandle();
        const QPoint pos = controller->mapTo(controller->window(), stage_pos);
        QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, pos);
        pump();
    }
    // A real press at the centre of the widget (the widget itself need not be on top).
    void click(QWidget* w) {
        ASSERT_NE(w, nullptr);
        click_at(w->mapTo(controller.get(), w->rect().center()));
    }
    // Presses the top-most visible button with this text or accessible name; false if none.
    bool click(const QString& text) {
        QAbstractButton* b = button(text);
        if (b == nullptr) return false;
        click(b);
        return true;
    }

    // Gives the widget the keyboard focus (as a tap on it would).
    void focus(QWidget* w) {
        ASSERT_NE(w, nullptr);
        w->setFocus(Qt::MouseFocusReason);
        pump();
    }
    // Takes the focus away from whatever has it.
    void unfocus() {
        if (QWidget* f = QApplication::focusWidget()) f->clearFocus();
        pump();
    }
    // Focuses the field and types the text at the caret.
    void type(QLineEdit* field, const QString& text) {
        ASSERT_NE(field, nullptr);
        if (!field->hasFocus()) focus(field);
        QTest::keyClicks(field, text);
        pump();
    }
    // Types any text (Cyrillic too) at the caret, one key event per character.
    void type_text(QLineEdit* field, const QString& text) {
        ASSERT_NE(field, nullptr);
        if (!field->hasFocus()) focus(field);
        for (QChar ch : text) {
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
            QCoreApplication::sendEvent(field, &press);
        }
        pump();
    }
    // Replaces the whole text as a user selecting all and typing would.
    void retype(QLineEdit* field, const QString& text) {
        ASSERT_NE(field, nullptr);
        if (!field->hasFocus()) focus(field);
        field->selectAll();
        if (text.isEmpty())
            QTest::keyClick(field, Qt::Key_Backspace);
        else
            QTest::keyClicks(field, text);
        pump();
    }

    // ---- Pictures ----

    QImage grab() {
        pump();
        return controller->grab().toImage();
    }
    bool save_png(const QString& path) { return grab().save(path, "PNG"); }

private:
    bool is_shown(const QWidget* w) const { return w->isVisible(); }
};

// The harness as a GoogleTest fixture.
class ControllerTest : public ::testing::Test, public ControllerHarness {
protected:
    void TearDown() override { destroy(); }
};

}  // namespace zirk::testing
