// Reading a large file into memory of its own: the same bytes and the same refusals as the
// plain whole-file read, at every size around the large-page boundaries.
#include <string>

#include <sys/stat.h>

#include <gtest/gtest.h>
#include <cstddef>
#include <initializer_list>
#include <optional>
#include <utility>

#include "storage/atomic_file.h"
#include "storage/temp_folder.h"

namespace zirk {
namespace {

using testing::TempFolder;
using testing::write_bytes;

TEST(ReadLargeFile, ReadsFilesOnlyAndNeverBlocks) {
    TempFolder dir;
    EXPECT_FALSE(read_large_file(dir / "missing").has_value());
    EXPECT_FALSE(read_large_file(dir.path()).has_value());
    const auto fifo = dir / "pipe";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_FALSE(read_large_file(fifo).has_value());
}

TEST(ReadLargeFile, GivesEveryByteAtEverySize) {
    TempFolder dir;
    constexpr std::size_t PAGE = std::size_t(2) << 20;
    for (const std::size_t size : {std::size_t(0), std::size_t(1), PAGE - 2, PAGE - 1, PAGE, PAGE + 1, 5 * PAGE + 3}) {
        SCOPED_TRACE(size);
        std::string bytes(size, '\0');
        for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 131 + i / 4099) & 0xff);
        write_bytes(dir / "f", bytes);
        std::optional<LargeFileBytes> read = read_large_file(dir / "f");
        ASSERT_TRUE(read.has_value());
        EXPECT_TRUE(read->view() == bytes);
        // Moved, the bytes go along; the moved-from holds none.
        LargeFileBytes moved = std::move(*read);
        EXPECT_TRUE(moved.view() == bytes);
        EXPECT_TRUE(read->view().empty());
    }
}

}  // namespace
}  // namespace zirk
