#pragma once
// Files the app writes for the user to keep, outside its data folder (a copy of the history,
// a table of the games): each one a new file in a folder of the user's, under a name that
// carries the local time of its writing, never in the place of a file already there.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "storage/atomic_file.h"

namespace zirk {

// "<stem>-YYYY-MM-DD-HHMMSS<extension>" for the local time `local_iso`
// ("YYYY-MM-DDTHH:MM:SS"); a later `attempt` (2, 3, ...) adds "-2", "-3", ... before the
// extension. A time of another form gives its letters and digits as they come.
std::string timestamped_name(std::string_view stem, std::string_view local_iso, std::string_view extension,
                             int attempt = 1);

// The local time ("YYYY-MM-DDTHH:MM:SS") in a name that timestamped_name made with this stem
// and extension (any attempt); nothing for any other name.
std::optional<std::string> time_in_timestamped_name(std::string_view name, std::string_view stem,
                                                    std::string_view extension);

// Puts `out`, a pending file made for a path in `folder`, in place under the first of the
// timestamped names that nothing in the folder has. The path it took, or nothing when it
// could not be put in place (then nothing in the folder has changed).
std::optional<std::filesystem::path> commit_timestamped(PendingFile& out, const std::filesystem::path& folder,
                                                        std::string_view stem, std::string_view local_iso,
                                                        std::string_view extension);

// Writes `bytes` crash-safely as a new file of `folder` (made when missing) under the first
// free timestamped name. The path, or nothing when it could not be written.
std::optional<std::filesystem::path> write_timestamped_file(const std::filesystem::path& folder, std::string_view stem,
                                                            std::string_view local_iso, std::string_view extension,
                                                            std::string_view bytes);

}  // namespace zirk
