// Any bytes in the archive: loading must neither crash nor hang, the fast scan used when
// appending must agree with the parser, and appending a game must keep every game that
// was readable and set aside whatever was not.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <optional>
#include <vector>

#include "core/record.h"
#include "fuzz_support.h"
#include "storage/archive_reader.h"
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

    // The archive is read entry by entry: appending puts the game first and keeps every
    // entry of a list byte for byte, read or not; a file that is no list, or is cut off, is
    // set aside whole and the new archive keeps the entries that ended before the cut.
    std::vector<std::string> before;
    const ArchiveWalk old_walk = walk_archive_text(bytes, [&](const ArchiveSlot& slot) {
        before.emplace_back(bytes.substr(slot.begin, slot.end - slot.begin));
        return true;
    });
    json game = {{"status", "completed"}, {"players", json::array({{{"name", "Иван"}, {"balance", 5}}})}};
    const HistoryAppend added = add_to_history(dir, game, "2024-05-01T21:30:05");
    fuzz::check(added.ok, "a game can always be archived");
    const auto written = read_whole_file(dir / HISTORY_PATH);
    fuzz::check(written.has_value(), "the archive is there after an append");
    if (added.already) return 0;
    std::vector<std::string> after;
    const ArchiveWalk new_walk = walk_archive_text(*written, [&](const ArchiveSlot& slot) {
        after.emplace_back(std::string_view(*written).substr(slot.begin, slot.end - slot.begin));
        return true;
    });
    fuzz::check(new_walk.condition == ArchiveCondition::list, "the new archive is a list");
    fuzz::check(!after.empty() && parse_archive_entry(after[0]) == std::optional<json>(game), "the new game is first");
    if (old_walk.condition == ArchiveCondition::list) {
        fuzz::check(after.size() == before.size() + 1, "no archived entry is lost");
        for (std::size_t i = 0; i < before.size(); ++i) {
            fuzz::check(after[i + 1] == before[i], "archived entries keep their order and bytes");
        }
    } else {
        const auto aside = read_whole_file(dir / (std::string(UNREADABLE_HISTORY_PREFIX) + "20240501-213005"));
        fuzz::check(aside.has_value() && *aside == bytes, "the damaged archive is kept aside whole");
    }
    return 0;
}
