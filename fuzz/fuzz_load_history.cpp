// Any bytes in the archive: loading must neither crash nor hang, the fast scan used when
// appending must agree with the parser, and appending a game must keep every game that
// was readable and set aside whatever was not.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/record.h"
#include "fuzz_support.h"
#include "storage/atomic_file.h"
#include "storage/data_files.h"
#include "storage/json_text.h"

using namespace zirk;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const auto& dir = fuzz::fresh_folder();
    fuzz::put_file(dir / HISTORY_PATH, data, size);

    const json archive = load_completed_history(dir);
    fuzz::check(archive.is_array(), "the loader returns an array");
    for (const json& entry : archive) {
        volatile std::uint64_t sink = static_cast<std::uint64_t>(read_int(entry, "table_cost", 0)) ^
                                      read_text(entry, "completed_at", "").size();
        (void)sink;
    }

    const std::optional<json> parsed = parse_file_text(bytes);
    const bool readable = parsed.has_value() && parsed->is_array();
    const JsonArrayShape shape = scan_json_array(bytes);
    fuzz::check(shape.is_array == readable, "the scan and the parser agree on what is an array");
    if (readable) {
        fuzz::check(shape.elements == parsed->size(), "the scan counts the entries");
        fuzz::check(*parsed == archive, "the loader returns the array as parsed");
    }

    json game = {{"status", "completed"}, {"players", json::array({{{"name", "Иван"}, {"balance", 5}}})}};
    fuzz::check(append_history(dir, game, "2024-05-01T21:30:05"), "a game can always be archived");
    const json after = load_completed_history(dir);
    fuzz::check(!after.empty() && after[0] == game, "the new game is first");
    if (readable) {
        fuzz::check(after.size() == archive.size() + 1, "no archived game is lost");
        for (std::size_t i = 0; i < archive.size(); ++i) {
            fuzz::check(after[i + 1] == archive[i], "archived games keep their order and content");
        }
    } else {
        fuzz::check(after.size() == 1, "an unreadable archive is replaced by a new one");
        const auto aside = read_whole_file(dir / (std::string(UNREADABLE_HISTORY_PREFIX) + "20240501-213005"));
        fuzz::check(aside.has_value() && *aside == bytes, "the unreadable archive is kept aside");
    }
    return 0;
}
