// Any bytes in the settings file: the loader must neither crash nor hang and always give
// the three switches as true or false with the app's tag.
#include <cstddef>
#include <cstdint>

#include "core/record.h"
#include "fuzz_support.h"
#include "storage/data_files.h"

using namespace zirk;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto& dir = fuzz::fresh_folder();
    fuzz::put_file(dir / SETTINGS_PATH, data, size);

    json cfg = load_settings(dir);
    fuzz::check(cfg.is_object() && cfg.size() == 5, "settings hold exactly five keys");
    for (const char* key : {"ui_sounds", "game_sounds", "confirm_finish", "haptics"}) {
        fuzz::check(cfg.contains(key) && cfg[key].is_boolean(), "each switch is true or false");
    }
    fuzz::check(cfg["app_data_id"] == APP_DATA_ID, "the tag is the app's own");

    const json loaded = cfg;
    fuzz::check(save_settings(dir, cfg), "settings can be saved");
    fuzz::check(load_settings(dir) == loaded, "saved settings load back unchanged");
    return 0;
}
