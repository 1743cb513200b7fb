// Memory refused at any one allocation of a read or a write of the data files: nothing
// throws, the result is the documented failure, a file is left as it was or holds the whole
// new content, and a good file that could not be read for want of memory is never taken for
// a damaged one. This program counts the large allocations of its own operator new (a
// kibibyte or more: the texts of the files, the buffers) and refuses a chosen one. Small
// ones are never refused: the JSON library's destructor takes memory of its own, and a
// refusal there ends any process that uses it.
#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <functional>
#include <new>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "storage/data_files.h"
#include "storage/state_writer.h"
#include "storage/temp_folder.h"

namespace {

// How many large allocations succeed before the one refused; negative: none is refused.
constexpr std::size_t LARGE = 1024;
std::atomic<long> allocations_left{-1};
std::atomic<bool> refused{false};

void* allocate(std::size_t size) {
    long left = size >= LARGE ? allocations_left.load() : -1;
    while (left >= 0) {
        if (left == 0) {
            if (!allocations_left.compare_exchange_weak(left, -1)) continue;
            refused.store(true);
            throw std::bad_alloc();
        }
        if (allocations_left.compare_exchange_weak(left, left - 1)) break;
    }
    if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
    throw std::bad_alloc();
}

}  // namespace

void* operator new(std::size_t size) { return allocate(size); }
void* operator new[](std::size_t size) { return allocate(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return allocate(size);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept { return operator new(size, tag); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace zirk {
namespace {

using testing::read_bytes;
using testing::TempFolder;
using testing::write_bytes;

json game_of(const char* first, Money balance, const char* status) {
    return json{{"app_data_id", APP_DATA_ID},
                {"version", 4},
                {"mode", "zirk"},
                {"status", status},
                {"players", json::array({{{"name", first}, {"balance", balance}}, {{"name", "Пётр"}, {"balance", -balance}}})},
                {"bank", 0},
                {"current_index", 0},
                {"direction", 1},
                {"history", json::array()},
                {"created_at", std::string("2024-05-01T21:00:0") + first[0]},
                {"note", std::string(3000, first[0])}};  // of a size whose every copy is a large allocation
}

// Runs `step` with its n-th large allocation refused, for n = 0, 1, 2... until a run meets
// no refusal, and `check` after each run. Whatever `step`
// throws is a fault.
void under_every_shortage(const std::function<void()>& prepare, const std::function<bool()>& step,
                          const std::function<void(bool)>& check) {
    for (long n = 0;; ++n) {
        SCOPED_TRACE("allocation " + std::to_string(n) + " refused");
        prepare();
        bool result = false;
        bool threw = false;
        refused.store(false);
        allocations_left.store(n);
        try {
            result = step();
        } catch (...) {
            threw = true;
        }
        allocations_left.store(-1);
        EXPECT_FALSE(threw) << "an exception left the storage";
        check(result);
        if (!refused.load() || n > 100000) break;
    }
}

const std::string OLD = game_of("A", 100, "running").dump(2);

TEST(OutOfMemory, TheGameAndTheSettingsAreWrittenWholeOrNotAtAll) {
    TempFolder dir;
    const json fresh = game_of("B", 200, "running");
    const json fresh_settings = {{"ui_sounds", false}, {"game_sounds", true}, {"haptics", true}, {"confirm_finish", true}};
    struct Write {
        const char* what;
        const char* file;
        std::function<bool()> step;
        std::string written;  // what a good write leaves
    };
    json record;  // what a write is given, made before memory runs short
    json written = fresh;
    json written_settings = fresh_settings;
    (void)save_state(dir.path(), written);
    const std::string new_game = read_bytes(dir / SAVE_PATH);
    (void)save_settings(dir.path(), written_settings);
    const std::string new_settings = read_bytes(dir / SETTINGS_PATH);
    const Write writes[] = {
        {"the game", SAVE_PATH, [&] { return save_state(dir.path(), record); }, new_game},
        {"the game by the game file's writer", SAVE_PATH,
         [&] {
             StateWriter writer(dir.path());
             writer.submit(StateWriter::text_of(record));
             return writer.wait().ok;
         },
         new_game},
        {"the settings", SETTINGS_PATH, [&] { return save_settings(dir.path(), record); }, new_settings},
    };
    for (const Write& w : writes) {
        SCOPED_TRACE(w.what);
        const json& input = w.file == SAVE_PATH ? fresh : fresh_settings;
        under_every_shortage([&] { write_bytes(dir / w.file, OLD); record = input; }, w.step, [&](bool ok) {
            const std::string now = read_bytes(dir / w.file);
            EXPECT_EQ(now, ok ? w.written : OLD) << "the file is neither the old one nor the whole new one";
            EXPECT_EQ(dir.names().size(), 2u) << "a temporary file was left";
        });
    }
}

TEST(OutOfMemory, AGoodFileThatCouldNotBeReadIsNeverTakenForADamagedOne) {
    TempFolder dir;
    write_bytes(dir / SAVE_PATH, OLD);
    write_bytes(dir / SETTINGS_PATH, R"({"ui_sounds": false, "note": ")" + std::string(3000, 'n') + "\"}");
    const json expected = json::parse(OLD);
    LoadedState state;
    under_every_shortage([] {}, [&] { state = read_state(dir.path()); return state.condition == StoredState::game; },
                         [&](bool game) {
                             if (game) {
                                 EXPECT_EQ(state.record, expected);
                             } else {
                                 EXPECT_EQ(state.condition, StoredState::cannot_read);
                             }
                         });
    LoadedSettings settings;
    under_every_shortage([] {}, [&] { settings = read_settings(dir.path()); return !settings.cannot_read; },
                         [&](bool read) {
                             if (read) {
                                 EXPECT_FALSE(read_bool(settings.settings, "ui_sounds", true));
                             }
                         });
    EXPECT_EQ(read_bytes(dir / SAVE_PATH), OLD);
}

TEST(OutOfMemory, ACompletionReachesTheArchiveWholeOrLeavesItAsItWas) {
    TempFolder dir;
    json archive = json::array({game_of("C", 300, "completed"), game_of("D", 400, "completed")});
    const std::string old_archive = archive.dump(2);
    const json settled = game_of("E", 500, "completed");
    json s;  // what the completion is given, made before memory runs short
    const std::function<bool()> steps[] = {
        [&] { return append_history(dir.path(), s, "2024-05-01T23:00:00"); },
        [&] {
            bool told = false;
            BackgroundAppend append(dir.path(), s, "2024-05-01T23:00:00", [&told](bool) { told = true; });
            const bool ok = append.wait();
            return ok && told;
        },
    };
    for (const auto& step : steps) {
        under_every_shortage([&] { write_bytes(dir / HISTORY_PATH, old_archive); s = settled; }, step, [&](bool ok) {
            const json now = json::parse(read_bytes(dir / HISTORY_PATH), nullptr, false);
            ASSERT_TRUE(now.is_array()) << "the archive was damaged";
            EXPECT_EQ(now.size(), ok ? 3u : 2u);
            if (!ok) {
                EXPECT_EQ(read_bytes(dir / HISTORY_PATH), old_archive);
            }
            EXPECT_EQ(dir.names().size(), 1u) << "something was set aside or left";
        });
    }
}

}  // namespace
}  // namespace zirk
