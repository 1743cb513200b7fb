// Any bytes in the active game file: the loader must neither crash nor hang, and what it
// accepts must survive the readers of the engine and a save and load unchanged.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "core/game.h"
#include "core/record.h"
#include "fuzz_support.h"
#include "storage/atomic_file.h"
#include "storage/data_files.h"
#include "storage/json_text.h"

using namespace zirk;

namespace {

// Reads every field the way the engine and the views do. The values are only folded into a
// checksum so that no read can be left out; they are mixed as unsigned numbers, which wrap
// around by definition (stored numbers reach the ends of the 64-bit range).
std::uint64_t touch_record(const json& s) {
    std::uint64_t sum = 0;
    const auto mix = [&sum](Money v) { sum = sum * 31 + static_cast<std::uint64_t>(v); };
    mix(static_cast<Money>(read_text(s, "mode", "zirk").size()));
    mix(static_cast<Money>(read_text(s, "status", "").size()));
    mix(static_cast<Money>(read_text(s, "created_at", "").size()));
    for (const char* key : {"ball_cost", "zirk_cost", "bank", "current_index", "direction", "table_cost", "version"}) {
        mix(read_int(s, key, 0));
    }
    for (const json& p : read_array(s, "players")) {
        mix(static_cast<Money>(read_text(p, "name", "").size()));
        mix(read_int(p, "balance", 0));
    }
    for (const json& e : read_array(s, "history")) {
        mix(static_cast<Money>(read_text(e, "type", "").size() + read_text(e, "text", "").size()));
        mix(read_int(e, "timestamp", 0));
        const json& before = read_object(e, "before");
        mix(read_int(before, "bank", 0));
        mix(read_int(before, "current_index", 0));
        mix(read_int(before, "direction", 1));
        for (const json& p : read_array(before, "players")) mix(read_int(p, "balance", 0));
    }
    for (const json& b : read_array(s, "color_balls")) {
        mix(static_cast<Money>(read_text(b, "name", "").size() + read_text(b, "hex", "").size()));
        mix(read_int(b, "cost", 0));
    }
    for (const json& v : read_array(s, "payments")) mix(to_whole(v, 0));
    for (const json& t : read_array(s, "settlement")) {
        mix(static_cast<Money>(read_text(t, "from", "").size() + read_text(t, "to", "").size()));
        mix(read_int(t, "amount", 0));
    }
    mix(read_bool(s, "flag", false) ? 1 : 0);
    mix(static_cast<Money>(money_text(static_cast<Money>(sum)).size()));
    return sum;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto& dir = fuzz::fresh_folder();
    fuzz::put_file(dir / SAVE_PATH, data, size);

    const LoadedState loaded = read_state(dir);
    json state = loaded.record;
    fuzz::check(state.is_object(), "the loader returns an object");
    fuzz::check(state == load_state(dir), "both loaders agree");
    fuzz::check(loaded.condition == (!state.empty() && !record_damaged(state) ? StoredState::game : StoredState::unreadable),
                "a file is either a game or set aside");
    if (loaded.condition == StoredState::unreadable) {
        // Whatever it holds, it is kept whole under another name before anything replaces it.
        fuzz::check(set_aside_state(dir, "2024-05-01T21:30:05"), "a damaged file can be set aside");
        const auto aside = read_whole_file(dir / (std::string(UNREADABLE_STATE_PREFIX) + "20240501-213005"));
        fuzz::check(aside.has_value() && aside->size() == size &&
                        (size == 0 || std::memcmp(aside->data(), data, size) == 0),
                    "the damaged file is kept aside byte for byte");
        fuzz::check(read_state(dir).condition == StoredState::none, "nothing is left in its place");
    }
    if (state.empty()) return 0;
    fuzz::check(text_of(state["app_data_id"]) == APP_DATA_ID, "an accepted game carries the tag");

    volatile std::uint64_t sink = touch_record(state);
    (void)sink;

    const json accepted = state;
    fuzz::check(save_state(dir, state), "an accepted game can be saved again");
    fuzz::check(state["app_data_id"] == APP_DATA_ID, "saving stamps the tag");
    const json again = load_state(dir);
    json expected = accepted;
    expected["app_data_id"] = APP_DATA_ID;
    // (A record of several MiB written out with indentation can outgrow the size limit.)
    if (to_file_text(expected).size() <= MAX_STATE_BYTES) fuzz::check(again == expected, "a saved game loads back unchanged");
    return 0;
}
