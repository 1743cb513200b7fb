// A press never waits for the disk: its frame is painted before its record goes to the
// game file's writer, and whatever then says the game was saved, or ends the game or the
// app, first waits for the writes still on their way. Through the real controller over a
// slow disk, with presses that do not wait for the writes themselves.
#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <thread>

#include <QEvent>
#include <QObject>

#include "screens/game_test_support.h"
#include "screens/support/controller_fixture.h"
#include "storage/atomic_file.h"

namespace zirk::testing {
namespace {

// Counts the frames of a window: each delivery of its update request paints what changed
// into its backing store. With `linger` set, the next frame is held back a while before it
// is counted: a writer that had the record already would begin meanwhile.
class FrameCount : public QObject {
public:
    explicit FrameCount(QObject* window) : window_(window) {}
    std::atomic<int> frames{0};
    std::atomic<bool> linger{false};
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == window_ && event->type() == QEvent::UpdateRequest) {
            if (linger.exchange(false)) std::this_thread::sleep_for(std::chrono::milliseconds(50));
            ++frames;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QObject* window_;
};

// A disk whose every write takes `delay`; while `held` the writes wait to begin, and from
// the `fail_from`-th write on they fail. It notes how many writes began and how many frames
// had been painted when the last one began.
struct SlowDisk {
    std::chrono::milliseconds delay{0};
    std::atomic<bool> held{false};
    std::atomic<int> fail_from{1 << 30};
    std::atomic<int> begun{0};
    std::atomic<int> frames_at_last_start{-1};
    FrameCount* frames = nullptr;
    std::function<bool(const std::filesystem::path&, std::string_view)> put() {
        return [this](const std::filesystem::path& file, std::string_view text) {
            if (frames != nullptr) frames_at_last_start = frames->frames.load();
            const int nth = ++begun;
            while (held) std::this_thread::sleep_for(std::chrono::milliseconds(1));
            std::this_thread::sleep_for(delay);
            return nth < fail_from && write_file_atomically(file, text);
        };
    }
    void wait_until_begun(int n) const {
        for (int spin = 0; begun < n && spin < 10000; ++spin) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
};

class GameWrites : public ControllerTest {
protected:
    SlowDisk disk;
    void start_game(std::chrono::milliseconds delay) {
        disk.delay = delay;
        adjust_services = [this](Services& s) { s.game_file_put = disk.put(); };
        write_state(new_game("zirk", first_names(2)));
        start(412, 915);
        ASSERT_TRUE(click(QStringLiteral("ПРОДОЛЖИТЬ")));
    }
    // A real press whose events (the frame, the hand-over to the writer) are delivered, but
    // which does not wait for the writes as click() does.
    void press_without_waiting(const QString& text) {
        QAbstractButton* b = button(text);
        ASSERT_NE(b, nullptr) << text.toStdString();
        QWindow* window = controller->window()->windowHandle();
        QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, b->mapTo(controller->window(), b->rect().center()));
        QCoreApplication::sendPostedEvents();
    }
    // A press handled at once, before anything the writer has told is delivered.
    void press_at_once(const QString& text) {
        QAbstractButton* b = button(text);
        ASSERT_NE(b, nullptr) << text.toStdString();
        QTest::mouseClick(b, Qt::LeftButton);
    }
};

TEST_F(GameWrites, APressIsPaintedBeforeItsWriteBegins) {
    start_game(std::chrono::milliseconds(0));
    FrameCount frames(controller->window());
    disk.frames = &frames;
    controller->window()->installEventFilter(&frames);
    const int writes_before = disk.begun;
    QAbstractButton* plus = button(QStringLiteral("ПЛЮС"));
    ASSERT_NE(plus, nullptr);
    QTest::mouseClick(plus, Qt::LeftButton);  // delivered, with nothing posted delivered yet
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_EQ(disk.begun, writes_before) << "the write began before the press's frame";
    const int frames_before = frames.frames;
    frames.linger = true;
    pump();
    controller->window()->removeEventFilter(&frames);
    EXPECT_EQ(disk.begun, writes_before + 1);
    EXPECT_GT(disk.frames_at_last_start, frames_before) << "the write began before the frame was painted";
    EXPECT_EQ(read_json(SAVE_PATH), c().game_state());
}

enum class Ending { leaving, leaving_after_a_failed_write, finishing, closing, quitting };

class GameWritesBefore : public GameWrites, public ::testing::WithParamInterface<Ending> {};

// Three presses over a disk that takes 40 ms a write, the first write held back until all
// three are made, then the step that must find them written (or the last one failed) first.
TEST_P(GameWritesBefore, EveryWriteOnItsWayEndsFirst) {
    start_game(std::chrono::milliseconds(40));
    const Ending ending = GetParam();
    const int before = disk.begun;
    if (ending == Ending::leaving_after_a_failed_write) disk.fail_from = before + 2;
    disk.held = true;
    press_without_waiting(QStringLiteral("ПЛЮС"));
    const json after_first = c().game_state();
    disk.wait_until_begun(before + 1);
    press_without_waiting(QStringLiteral("ПЛЮС"));
    press_without_waiting(QStringLiteral("ПЛЮС"));
    json expected = ending == Ending::leaving_after_a_failed_write ? after_first : c().game_state();
    disk.held = false;
    switch (ending) {
        case Ending::leaving:
        case Ending::leaving_after_a_failed_write:
            press_at_once(QStringLiteral("‹"));
            ASSERT_NE(top_dialog(), nullptr);
            EXPECT_EQ(dialog_message(top_dialog()),
                      ending == Ending::leaving
                          ? QStringLiteral("Текущее состояние сохранено автоматически. Выйти в главное меню?")
                          : QStringLiteral("Последние изменения не удалось сохранить. Выйти в главное меню?"));
            break;
        case Ending::finishing:
            write_settings(json{{"confirm_finish", false}});
            press_at_once(QStringLiteral("ЗАВЕРШИТЬ ИГРУ"));
            ASSERT_EQ(c().current_view(), QStringLiteral("settlement"));
            expected = c().game_state();
            EXPECT_EQ(read_text(expected, "status", ""), "settlement");
            break;
        case Ending::closing:
            controller->close();
            break;
        case Ending::quitting:
            controller.reset();
            break;
    }
    EXPECT_EQ(read_json(SAVE_PATH), expected) << "a write on its way was not waited for";
    EXPECT_EQ(disk.begun - before, 2) << "the first press's write, then only the newest record that waited behind it";
}

std::string ending_name(const ::testing::TestParamInfo<Ending>& info) {
    static const char* const NAMES[] = {"leaving", "leaving_after_a_failed_write", "finishing", "closing", "quitting"};
    return NAMES[static_cast<int>(info.param)];
}

INSTANTIATE_TEST_SUITE_P(Endings, GameWritesBefore,
                         ::testing::Values(Ending::leaving, Ending::leaving_after_a_failed_write, Ending::finishing,
                                           Ending::closing, Ending::quitting),
                         ending_name);

}  // namespace
}  // namespace zirk::testing
