// A child process that settles games as the app does, to be killed at any moment: at its
// start it finishes the game left in its settlement (as the app's start-up does: a game the
// archive already holds only has its file removed), then it plays and archives games
// `from` to `to` one after the other, each first stored as the active game in its
// settlement (by the game file's writer, as the app stores it), then archived, then its
// file removed. With a fifth argument, the archive's summary is kept there as the app keeps
// it, and the start-up check is the app's.
#include <cstdlib>
#include <filesystem>
#include <string>

#include "core/record.h"
#include "storage/archive_reader.h"
#include "storage/archive_summary.h"
#include "storage/data_files.h"
#include "storage/state_writer.h"

namespace {

zirk::json settled_game(int n) {
    return zirk::json{{"version", 4},
                      {"mode", n % 2 ? "zirk" : "kolhoz"},
                      {"status", "settlement"},
                      {"created_at", "2024-05-01T10:00:" + std::to_string(10 + n % 50) + "." + std::to_string(n)},
                      {"players", zirk::json::array({{{"name", "Аня"}, {"balance", n}}, {{"name", "Боря"}, {"balance", -n}}})},
                      {"history", zirk::json::array()},
                      {"padding", std::string(static_cast<std::size_t>(2000 + n % 7 * 500), 'x')}};
}

// The completion of the settlement screen: archive, then finish the game file.
bool complete(const std::filesystem::path& dir, zirk::json game, const std::filesystem::path& summary) {
    game["status"] = "completed";
    game["completed_at"] = "2024-05-01T12:00:00";
    if (!zirk::add_to_history(dir, game, "2024-05-01T12:00:00", summary).ok) return false;
    return zirk::delete_state(dir);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4 && argc != 5) return 2;
    const std::filesystem::path dir = argv[1];
    const int from = std::atoi(argv[2]);
    const int to = std::atoi(argv[3]);
    const std::filesystem::path summary = argc == 5 ? std::filesystem::path(argv[4]) : std::filesystem::path();
    const zirk::json left = zirk::load_state(dir);
    if (zirk::read_text(left, "status", "") == "settlement") {
        const bool held = summary.empty()
                              ? zirk::history_holds_game(dir, left)
                              : zirk::archive_holds_identity(dir, summary, zirk::completion_identity(zirk::archive_entry_of(left)));
        if (held) {
            if (!zirk::delete_state(dir)) return 1;
        } else if (!complete(dir, left, summary)) {
            return 1;
        }
    }
    // The game file is written as the app writes it, by its writer, which the completion
    // waits for.
    zirk::StateWriter writer(dir);
    for (int n = from; n < to; ++n) {
        zirk::json game = settled_game(n);
        writer.submit(zirk::StateWriter::text_of(game));
        if (!writer.wait().ok) return 1;
        if (!complete(dir, game, summary)) return 1;
    }
    return 0;
}
