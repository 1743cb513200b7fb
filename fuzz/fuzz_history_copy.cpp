// Any bytes as a copy of the archive: restoring walks the copy and the archive without
// building them, so its result must be what the JSON reader makes of the same bytes. The
// bytes are tried both as the copy (into an archive of one game) and as the archive (with
// a copy of one game); the written archive must hold exactly the entries a plain reading
// predicts, in the predicted order, and the archive's own entries must keep their bytes.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/record.h"
#include "fuzz_support.h"
#include "storage/atomic_file.h"
#include "storage/data_files.h"
#include "storage/history_copy.h"
#include "storage/json_text.h"

using namespace zirk;

namespace {

bool is_game(const json& entry) {
    if (!entry.is_object()) return false;
    const auto status = entry.find("status");
    return status != entry.end() && status->is_string() && status->get_ref<const std::string&>() == "completed";
}

std::string part(const json& entry, const char* key) {
    const auto it = entry.find(key);
    return it == entry.end() ? std::string("absent") : "=" + it->dump();
}

// "created_at", "completed_at" and the players' names in order, from the parsed value: the
// players are the "players" entries that are objects, a name is read as any text of a record
// is, so that a list that is no list, or holds no player, names nobody.
std::string identity(const json& game) {
    std::string id = part(game, "created_at") + "|" + part(game, "completed_at") + "|";
    for (const json& player : read_array(game, "players")) {
        if (!player.is_object()) continue;
        const std::string name = read_text(player, "name", "");
        id += std::to_string(name.size()) + ":" + name;
    }
    return id;
}

const json* completed_at(const json& entry) {
    if (!entry.is_object()) return nullptr;
    const auto it = entry.find("completed_at");
    return it != entry.end() && it->is_string() ? &*it : nullptr;
}

// The archive a restore of `copy` into `own` should write, by the plain reading.
json predicted(const json& own, const json& copy, std::size_t& added) {
    std::vector<std::string> known;
    for (const json& entry : own) {
        if (is_game(entry)) known.push_back(identity(entry));
    }
    json all = own;
    added = 0;
    for (const json& entry : copy) {
        if (!is_game(entry)) continue;
        const std::string id = identity(entry);
        if (std::find(known.begin(), known.end(), id) != known.end()) continue;
        known.push_back(id);
        json game = entry;
        const auto tag = game.find("app_data_id");
        if (tag == game.end() || !tag->is_string() || tag->get_ref<const std::string&>() != APP_DATA_ID) {
            game["app_data_id"] = APP_DATA_ID;
        }
        all.push_back(std::move(game));
        ++added;
    }
    if (added == 0) return own;  // nothing is written
    std::vector<json> entries(all.begin(), all.end());
    const auto undated = std::stable_partition(entries.begin(), entries.end(),
                                               [](const json& e) { return completed_at(e) != nullptr; });
    std::stable_sort(entries.begin(), undated, [](const json& a, const json& b) {
        return completed_at(a)->get_ref<const std::string&>() > completed_at(b)->get_ref<const std::string&>();
    });
    return json(entries);
}

const char* const OWN_TEXT = R"([
  {
    "app_data_id": "ZIRK_DEDORA_LOCAL_V1",
    "completed_at": "2024-05-01T21:00:00",
    "created_at": "2024-05-01T20:00:00",
    "players": [
      {
        "balance": 100,
        "name": "Иван"
      },
      {
        "balance": -100,
        "name": "Пётр"
      }
    ],
    "status": "completed"
  }
])";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const std::optional<json> parsed = parse_file_text(bytes);
    const bool array = parsed.has_value() && parsed->is_array();
    const std::size_t games = array ? static_cast<std::size_t>(std::count_if(parsed->begin(), parsed->end(), is_game)) : 0;

    std::size_t counted = 0;
    fuzz::check(!array || (count_archived_games(bytes, counted) && counted == games),
                "the walk finds the games the parser finds in a JSON array");

    const auto& dir = fuzz::fresh_folder();
    const json own = json::parse(OWN_TEXT);

    // The bytes as the copy.
    fuzz::put_file(dir / "copy.json", data, size);
    fuzz::put_file(dir / HISTORY_PATH, reinterpret_cast<const std::uint8_t*>(OWN_TEXT), std::string_view(OWN_TEXT).size());
    HistoryRestored r = restore_history_copy(dir, dir / "copy.json", "2024-05-01T21:30:05");
    std::optional<std::string> after = read_whole_file(dir / HISTORY_PATH);
    fuzz::check(after.has_value(), "the archive is always there");
    if (r.outcome == HistoryRestored::Outcome::NotACopy) {
        fuzz::check(*after == OWN_TEXT, "a refused copy leaves the archive alone");
    }
    // Bytes that are not a JSON array may still give up the games that can be read.
    if (array && games == 0) {
        fuzz::check(r.outcome == HistoryRestored::Outcome::NotACopy, "a file without games is not a copy");
    } else if (array) {
        std::size_t added = 0;
        const json expected = predicted(own, *parsed, added);
        fuzz::check(r.added == added, "the games that join are the predicted ones");
        fuzz::check(r.outcome == (added > 0 ? HistoryRestored::Outcome::Restored : HistoryRestored::Outcome::NothingNew),
                    "the outcome follows from the games that join");
        const std::optional<json> written = parse_file_text(*after);
        fuzz::check(written.has_value() && *written == expected, "the archive holds the predicted entries in order");
        const std::string own_entry(std::string_view(OWN_TEXT).substr(4, std::string_view(OWN_TEXT).size() - 6));
        fuzz::check(after->find(own_entry) != std::string::npos, "the archive's own game keeps its bytes");
    }

    // The bytes as the archive.
    const std::string one_game =
        R"([{"status": "completed", "created_at": "c", "completed_at": "2024-05-02T00:00:00", "players": [{"name": "Анна"}]}])";
    fuzz::put_file(dir / "copy.json", reinterpret_cast<const std::uint8_t*>(one_game.data()), one_game.size());
    fuzz::put_file(dir / HISTORY_PATH, data, size);
    r = restore_history_copy(dir, dir / "copy.json", "2024-05-01T21:30:05");
    after = read_whole_file(dir / HISTORY_PATH);
    fuzz::check(after.has_value(), "the archive is always there");
    if (array) {
        const std::optional<json> written = parse_file_text(*after);
        std::size_t added = 0;
        const json expected = predicted(*parsed, json::parse(one_game), added);
        fuzz::check(written.has_value() && *written == expected, "the restored archive holds the predicted entries");
        fuzz::check(!r.set_aside, "a JSON array is never set aside");
    }
    if (r.set_aside) {
        const auto aside = read_whole_file(dir / (std::string(UNREADABLE_HISTORY_PREFIX) + "20240501-213005"));
        fuzz::check(aside.has_value() && *aside == bytes, "the damaged archive is kept aside");
    }
    return 0;
}
