// Any record the active game file can hold, played: every scoring action, undo, finishing
// and the settlement as the screens run them. No operation may crash or misbehave, a
// refused one changes nothing, an effective action keeps the money on the table whole and
// the log within its limit, and every text a view shows from the record is cut as it must be.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/actions.h"
#include "core/game.h"
#include "core/settlement.h"
#include "core/statistics.h"
#include "fuzz_support.h"
#include "storage/json_text.h"

using namespace zirk;

namespace {

// The bank and the balances added up, wide enough that no record's stored values overflow it
// (a value beyond 64 bits is read saturated, and an action refuses to touch it).
WideMoney money_on_the_table(const json& record) {
    WideMoney sum = read_int(record, "bank", 0);
    for (const json& p : read_array(record, "players")) sum += read_int(p, "balance", 0);
    return sum;
}

void check_shown(const json& obj, const char* key) {
    const std::string whole = read_text(obj, key, "");
    const std::string shown = read_shown_text(obj, key, "");
    if (shown == whole) return;
    fuzz::check(shown.size() >= 3 && shown.compare(shown.size() - 3, 3, "…") == 0, "a cut text ends in an ellipsis");
    const std::string_view kept(shown.data(), shown.size() - 3);
    fuzz::check(whole.compare(0, kept.size(), kept) == 0, "a cut text is the start of the whole");
    std::size_t characters = 0;
    for (const char c : kept) characters += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    fuzz::check(characters == SHOWN_TEXT_LIMIT, "a cut text keeps exactly the limit of characters");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    std::optional<json> parsed = parse_file_text(bytes);
    if (!parsed || !parsed->is_object()) return 0;
    const Now now{1714597200.5, "21:00:00", "2024-05-01T21:00:00"};

    check_shown(*parsed, "mode");
    for (const json& p : read_array(*parsed, "players")) check_shown(p, "name");
    for (const json& e : read_array(*parsed, "history")) check_shown(e, "text");
    for (const json& t : read_array(*parsed, "settlement")) check_shown(t, "from");

    const std::optional<json> shown = display_repair(*parsed);
    fuzz::check(shown.has_value() == !record_damaged(*parsed), "only a damaged record is refused");
    if (!shown) return 0;
    json record = *shown;

    // The presses come from the input's own bytes, so that the fuzzer steers them too.
    static constexpr const char* ACTIONS[] = {"plus", "zirk", "penalty", "next", "reverse", "color", "undo"};
    for (std::size_t k = 0; k < 40; ++k) {
        const unsigned char choice = size > 0 ? static_cast<unsigned char>(bytes[(k * 7919) % size]) : 0;
        const std::string_view action = ACTIONS[choice % 7];
        const json unchanged = record;
        if (action == "undo") {
            if (!undo_action(record).effective) fuzz::check(record == unchanged, "a refused undo changes nothing");
            continue;
        }
        const WideMoney before = money_on_the_table(record);
        const ActionResult r = apply_action(record, action, static_cast<Money>(choice / 7) - 2, now);
        if (!r.effective) {
            fuzz::check(record == unchanged, "a refused action changes nothing");
            continue;
        }
        fuzz::check(money_on_the_table(record) == before, "an action keeps the money on the table");
        fuzz::check(read_array(record, "history").size() <= LOG_LIMIT, "the log keeps at most twenty entries");
    }

    json finished = record;
    const FinishResult f = finish_game(finished);
    if (f.bank_left) fuzz::check(finished == record, "a refused finish changes nothing");
    std::vector<std::string> payments;
    for (const json& v : read_array(record, "payments")) payments.push_back(text_of(v));
    const SettlementResult s = calculate_settlement(finished, read_text(record, "table_cost", "0"), payments);
    if (s.ok) {
        store_settlement(finished, s);
        fuzz::check(s.nets.size() == static_cast<std::size_t>(player_count(finished)), "one net per player");
        for (const json& t : s.transfers) fuzz::check(read_int(t, "amount", 0) > 0, "every transfer moves money");
    }
    return 0;
}
