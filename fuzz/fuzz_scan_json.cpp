// Appending to the archive trusts a fast scan of its text instead of parsing it; the scan
// must accept exactly the texts the parser accepts as an array, with the same count of
// entries. No files here, so this runs far more inputs than the loader targets.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz_support.h"
#include "storage/json_text.h"

using namespace zirk;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::optional<json> parsed = parse_file_text(text);
    const bool array = parsed.has_value() && parsed->is_array();
    const JsonArrayShape shape = scan_json_array(text);
    fuzz::check(shape.is_array == array, "the scan and the parser agree on what is an array");
    if (array) {
        fuzz::check(shape.elements == parsed->size(), "the scan counts the entries");
        fuzz::check(text[shape.open_bracket] == '[', "the scan finds the opening bracket");
    }
    return 0;
}
