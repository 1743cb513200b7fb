// A completion over an archive whose summary is the archive's own takes what the walk of
// the whole file would tell from the summary: it must write the very bytes, and tell the
// very result, that the walk gives, over every archive it trusts the summary for, and fall
// back to the walk where the summary is not the archive's.
#include <cctype>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "storage/archive_games.h"
#include "storage/archive_summary.h"
#include "storage/data_files.h"
#include "storage/temp_folder.h"

namespace zirk {
namespace {

using testing::read_bytes;
using testing::TempFolder;
using testing::write_bytes;

json game(const std::string& first, const std::string& created) {
    return json{{"mode", "zirk"},
                {"players", json::array({{{"name", first}, {"balance", 30}}, {{"name", "Пётр"}, {"balance", -30}}})},
                {"history", json::array()},
                {"created_at", created},
                {"completed_at", created + "Z"},
                {"status", "completed"},
                {"app_data_id", APP_DATA_ID}};
}

std::string list_of(int count) {
    json list = json::array();
    for (int i = 0; i < count; ++i) list.push_back(game("Иван" + std::to_string(i), "2024-05-0" + std::to_string(1 + i)));
    return list.dump(2);
}

struct Case {
    const char* what;
    std::string archive;
    bool already;  // the game completed is in it
};

class CompletionBySummary : public ::testing::TestWithParam<Case> {};

std::string case_name(const ::testing::TestParamInfo<Case>& param) {
    std::string name;
    for (const char* p = param.param.what; *p != '\0'; ++p) name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
    return name;
}

// The same completion twice, over the same archive: with no summary, and with the summary
// a view made of it.
TEST_P(CompletionBySummary, WritesAndTellsWhatTheWalkDoes) {
    const Case& c = GetParam();
    TempFolder walked, summed, cache;
    write_bytes(walked / HISTORY_PATH, c.archive);
    write_bytes(summed / HISTORY_PATH, c.archive);
    const std::filesystem::path summary = cache.path() / ARCHIVE_SUMMARY_NAME;
    (void)load_archived_games(ArchiveSource(summed.path(), summary));  // the view's read makes the summary
    ASSERT_TRUE(std::filesystem::exists(summary));

    json by_walk = game("Иван2", "2024-05-03"), by_summary = by_walk;
    const HistoryAppend a = add_to_history(walked.path(), by_walk, "2024-06-01T22:00:00");
    const HistoryAppend b = add_to_history(summed.path(), by_summary, "2024-06-01T22:00:00", summary);
    EXPECT_EQ(b.ok, a.ok);
    EXPECT_EQ(b.already, a.already);
    EXPECT_EQ(b.already, c.already);
    EXPECT_EQ(b.unread, a.unread);
    EXPECT_EQ(b.set_aside, a.set_aside);
    EXPECT_EQ(read_bytes(summed / HISTORY_PATH), read_bytes(walked / HISTORY_PATH));
}

INSTANTIATE_TEST_SUITE_P(
    Archives, CompletionBySummary,
    ::testing::Values(
        Case{"a list as the app writes it", list_of(2), false},
        Case{"the game already there, not first", list_of(4), true},
        Case{"damaged entries among the games", "[\n  7,\n  {\"players\": \"x\"}," + list_of(2).substr(1), false},
        Case{"spaces and a byte order mark before the list, bytes after it",
             "\xEF\xBB\xBF \n\t" + list_of(2) + "\n  trailing words", false},
        Case{"entries on one line", json::array({game("Анна", "2024-04-01"), game("Борис", "2024-04-02")}).dump(), false},
        Case{"an empty list", "[ ]", false},
        Case{"cut off", list_of(3).substr(0, list_of(3).size() - 20), false}),
    case_name);

// A summary made before the archive was edited by hand is not the archive's: the game the
// summary holds, gone from the file, is archived again.
TEST(CompletionBySummaryOfAnother, AGameRemovedByHandIsArchivedAgain) {
    TempFolder data, cache;
    const std::filesystem::path summary = cache.path() / ARCHIVE_SUMMARY_NAME;
    write_bytes(data / HISTORY_PATH, list_of(4));
    (void)load_archived_games(ArchiveSource(data.path(), summary));
    write_bytes(data / HISTORY_PATH, list_of(2));  // the game of 2024-05-03 taken out
    json state = game("Иван2", "2024-05-03");
    const HistoryAppend added = add_to_history(data.path(), state, "2024-06-01T22:00:00", summary);
    EXPECT_TRUE(added.ok);
    EXPECT_FALSE(added.already);
    EXPECT_EQ(load_archived_games(data.path()).games.size(), 3u);
}

}  // namespace
}  // namespace zirk
