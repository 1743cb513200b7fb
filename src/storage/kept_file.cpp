/*
 * Builds file names that carry a time, reads that time back out of them, and puts a finished
 * pending file in place under the first such name not yet taken. Writing goes from the bytes into
 * a PendingFile, then through numbered attempts at a name until one is committed. Reading a name
 * back undoes the same layout, so a change to the format on one side must be made on the other
 * too.
 */
#include "storage/kept_file.h"

#include <cctype>
#include <cstddef>

namespace zirk {

namespace fs = std::filesystem;

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// "YYYY-MM-DD-HHMMSS" of "YYYY-MM-DDTHH:MM:SS"; of any other text, its letters, digits and
// dashes (never a separator of folders).
std::string name_time(std::string_view iso) {
    // The length is tested first, so every index here and every cut below stays inside the text.
    // Only the separators are checked, not the digits, and whatever follows the 19th character is
    // dropped.
    const bool standard = iso.size() >= 19 && iso[4] == '-' && iso[7] == '-' && iso[10] == 'T' && iso[13] == ':' &&
                          iso[16] == ':';
    if (standard) {
        // The date keeps its dashes while the time loses its colons: "T07:08:09" becomes
        // "-070809", 10 + 1 + 6 = 17 characters in all.
        std::string out(iso.substr(0, 10));
        out += '-';
        out += iso.substr(11, 2);
        out += iso.substr(14, 2);
        out += iso.substr(17, 2);
        return out;
    }
    std::string out;
    for (const char c : iso) {
        // The cast matters: isalnum is undefined for a negative char, which a non-ASCII byte can
        // be.
        if (std::isalnum(static_cast<unsigned char>(c)) || c == '-') out += c;
    }
    return out;
}

}  // namespace

std::string timestamped_name(std::string_view stem, std::string_view local_iso, std::string_view extension,
                             int attempt) {
    std::string name(stem);
    name += '-';
    name += name_time(local_iso);
    if (attempt > 1) name += "-" + std::to_string(attempt);
    name += extension;
    return name;
}

std::optional<std::string> time_in_timestamped_name(std::string_view name, std::string_view stem,
                                                    std::string_view extension) {
    // stem "-" YYYY-MM-DD "-" HHMMSS ["-" n] extension
    if (name.size() < stem.size() + 1 + 17 + extension.size()) return std::nullopt;
    if (name.substr(0, stem.size()) != stem || name[stem.size()] != '-') return std::nullopt;
    if (name.substr(name.size() - extension.size()) != extension) return std::nullopt;
    // The length check above leaves at least 17 characters here, so the pattern loop cannot index
    // past the end.
    const std::string_view t = name.substr(stem.size() + 1, name.size() - stem.size() - 1 - extension.size());
    static constexpr std::string_view PATTERN = "dddd-dd-dd-dddddd";
    for (std::size_t i = 0; i < PATTERN.size(); ++i) {
        if (PATTERN[i] == 'd' ? !is_digit(t[i]) : t[i] != '-') return std::nullopt;
    }
    // What is left is empty for a first attempt or, say, "-2" for a second; a dash with no digit
    // after it is refused.
    const std::string_view rest = t.substr(PATTERN.size());
    if (!rest.empty()) {
        if (rest.size() < 2 || rest[0] != '-') return std::nullopt;
        for (const char c : rest.substr(1)) {
            if (!is_digit(c)) return std::nullopt;
        }
    }
    std::string iso(t.substr(0, 10));
    iso += 'T';
    // Offset 11 skips the dash after the date; hours, minutes and seconds then sit at 11, 13 and
    // 15.
    iso += t.substr(11, 2);
    iso += ':';
    iso += t.substr(13, 2);
    iso += ':';
    iso += t.substr(15, 2);
    return iso;
}

std::optional<fs::path> commit_timestamped(PendingFile& out, const fs::path& folder, std::string_view stem,
                                           std::string_view local_iso, std::string_view extension) {
    try {
        // Far more tries than copies saved within one second ever need, and an end.
        for (int attempt = 1; attempt <= 1000; ++attempt) {
            const std::string name = timestamped_name(stem, local_iso, extension, attempt);
            switch (out.commit_new(name)) {
                case PendingFile::NewName::Committed: return folder / name;
                case PendingFile::NewName::Taken: continue;
                case PendingFile::NewName::Failed: return std::nullopt;
            }
        }
        // Reached only when all 1000 names were taken.
        out.abandon();
        return std::nullopt;
    } catch (...) {
        out.abandon();  // out of memory
        return std::nullopt;
    }
}

std::optional<fs::path> write_timestamped_file(const fs::path& folder, std::string_view stem,
                                               std::string_view local_iso, std::string_view extension,
                                               std::string_view bytes) {
    try {
        // This is the name of attempt 1; the commit below may settle on a later one.
        PendingFile out(folder / timestamped_name(stem, local_iso, extension));
        if (!out.write(bytes)) return std::nullopt;
        return commit_timestamped(out, folder, stem, local_iso, extension);
    } catch (...) {
        return std::nullopt;  // out of memory
    }
}

}  // namespace zirk
