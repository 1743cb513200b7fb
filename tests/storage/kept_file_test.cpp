// Files kept for the user: the names carrying the time of writing, and new files that never
// take the place of one already there.
#include "storage/kept_file.h"

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <initializer_list>

#include "storage/temp_folder.h"

namespace zirk {
namespace {

using testing::read_bytes;
using testing::TempFolder;
using testing::write_bytes;
using Names = std::vector<std::string>;

Names names_in(const std::filesystem::path& folder) {
    Names out;
    for (const auto& e : std::filesystem::directory_iterator(folder)) out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
}

TEST(KeptFile, NamesCarryTheLocalTimeAndReadBack) {
    const struct {
        const char* iso;
        int attempt;
        const char* name;
    } cases[] = {
        {"2024-05-01T21:30:05", 1, "zirk-dedora-history-2024-05-01-213005.json"},
        {"2024-05-01T21:30:05", 2, "zirk-dedora-history-2024-05-01-213005-2.json"},
        {"2025-12-31T23:59:59", 14, "zirk-dedora-history-2025-12-31-235959-14.json"},
        // A clock text of another form never puts a folder separator into the name.
        {"../x y/z", 1, "zirk-dedora-history-xyz.json"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(timestamped_name("zirk-dedora-history", c.iso, ".json", c.attempt), c.name);
    }
    EXPECT_EQ(time_in_timestamped_name("zirk-dedora-history-2024-05-01-213005.json", "zirk-dedora-history", ".json"),
              "2024-05-01T21:30:05");
    EXPECT_EQ(time_in_timestamped_name("zirk-dedora-history-2024-05-01-213005-12.json", "zirk-dedora-history", ".json"),
              "2024-05-01T21:30:05");
    for (const char* other : {"zirk-dedora-history.json", "zirk-dedora-history-2024-05-01.json",
                              "zirk-dedora-history-2024-05-01-2130.json", "zirk-dedora-history-2024-05-01-213005-.json",
                              "zirk-dedora-history-2024-05-01-213005-x.json", "zirk-dedora-history-2024-05-01-213005.csv",
                              "zirk-dedora-table-2024-05-01-213005.json", "zirk-dedora-history-2024-5-01-213005.json",
                              "zirk-dedora-history-2024-05-01-213005.json.bak", ""}) {
        EXPECT_EQ(time_in_timestamped_name(other, "zirk-dedora-history", ".json"), std::nullopt) << other;
    }
}

TEST(KeptFile, ANewFileNeverReplacesOneThere) {
    TempFolder dir;
    const auto folder = dir / "Документы" / "ZIRK Dedora";  // made when missing
    const auto first = write_timestamped_file(folder, "t", "2024-05-01T21:30:05", ".csv", "один");
    ASSERT_TRUE(first);
    EXPECT_EQ(*first, folder / "t-2024-05-01-213005.csv");
    // The next free name, past a name taken by someone else.
    write_bytes(folder / "t-2024-05-01-213005-2.csv", "чужой");
    const auto second = write_timestamped_file(folder, "t", "2024-05-01T21:30:05", ".csv", "два");
    ASSERT_TRUE(second);
    EXPECT_EQ(*second, folder / "t-2024-05-01-213005-3.csv");
    EXPECT_EQ(read_bytes(folder / "t-2024-05-01-213005.csv"), "один");
    EXPECT_EQ(read_bytes(folder / "t-2024-05-01-213005-2.csv"), "чужой");
    EXPECT_EQ(read_bytes(*second), "два");
    // A name taken by a folder, or a dangling link, is passed over just the same.
    std::filesystem::create_directory(folder / "t-2024-05-01-213006.csv");
    std::filesystem::create_symlink(dir / "nowhere", folder / "t-2024-05-01-213006-2.csv");
    const auto third = write_timestamped_file(folder, "t", "2024-05-01T21:30:06", ".csv", "три");
    ASSERT_TRUE(third);
    EXPECT_EQ(*third, folder / "t-2024-05-01-213006-3.csv");
    EXPECT_FALSE(std::filesystem::exists(dir / "nowhere")) << "the link was followed";

    // Nothing where the folder cannot be: no file is left anywhere.
    write_bytes(dir / "plain", "x");
    EXPECT_EQ(write_timestamped_file(dir / "plain", "t", "2024-05-01T21:30:05", ".csv", "x"), std::nullopt);
    EXPECT_EQ(read_bytes(dir / "plain"), "x");
    EXPECT_EQ(dir.names(), (Names{"plain", "Документы"}));
    EXPECT_EQ(names_in(folder), (Names{"t-2024-05-01-213005-2.csv", "t-2024-05-01-213005-3.csv",
                                                   "t-2024-05-01-213005.csv", "t-2024-05-01-213006-2.csv",
                                                   "t-2024-05-01-213006-3.csv", "t-2024-05-01-213006.csv"}))
        << "a temporary file was left behind";
}

}  // namespace
}  // namespace zirk
