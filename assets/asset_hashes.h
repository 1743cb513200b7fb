#pragma once
// The SHA-256 of each picture compiled into the program (see asset_hashes.cpp.in).
#include <span>
#include <string_view>

namespace zirk {

// The hash of the picture at `resource_path` (":/assets/ui/home_reference.png") as 64
// lowercase hex digits, or null when no picture is compiled in under that path.
const char* asset_sha256(const char* resource_path);

// Every picture compiled in, with its hash, in a fixed order.
struct AssetHash {
    const char* path;
    const char* sha256;
};
std::span<const AssetHash> asset_hashes();

}  // namespace zirk
