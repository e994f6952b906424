// The stream libmdb reads pages through: the same bytes as the file at any position,
// across the blocks it reads ahead, and the end where the file ends.

#include "databases/jet_page_stream.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <string>

#include "support/process.h"

namespace mbc::db {
namespace {

TEST(PageStream, ReadsTheFileAtEveryPositionAndStopsAtItsEnd) {
  const test::TempDir dir("mbc-pages");
  const auto path = dir.path() / "file.mdb";
  std::string content(200'000, '\0');  // three blocks and a part
  for (std::size_t i = 0; i < content.size(); ++i) content[i] = static_cast<char>(i * 7 % 251);
  std::ofstream(path, std::ios::binary) << content;
  const int fd = ::open(path.c_str(), O_RDONLY);
  ASSERT_GE(fd, 0);
  std::FILE* stream = open_page_stream(fd);
  ::close(fd);  // the stream holds its own descriptor
  ASSERT_NE(stream, nullptr);

  ASSERT_EQ(fseeko(stream, 0, SEEK_END), 0);
  EXPECT_EQ(ftello(stream), static_cast<off_t>(content.size()));
  // Pages in the order libmdb asks for them: forwards, backwards, across a block's end.
  for (const long page : {0L, 1L, 15L, 16L, 3L, 47L, 48L, 2L}) {
    SCOPED_TRACE(page);
    std::string got(4096, 'x');
    ASSERT_EQ(fseeko(stream, page * 4096, SEEK_SET), 0);
    const std::size_t n = std::fread(got.data(), 1, got.size(), stream);
    const std::size_t expected = std::min<std::size_t>(4096, content.size() - page * 4096);
    ASSERT_EQ(n, expected);
    EXPECT_EQ(got.substr(0, n), content.substr(page * 4096, n));
  }
  std::string past(4096, 'x');
  ASSERT_EQ(fseeko(stream, 300'000, SEEK_SET), 0);
  EXPECT_EQ(std::fread(past.data(), 1, past.size(), stream), 0u);
  EXPECT_NE(fseeko(stream, -1, SEEK_SET), 0);
  EXPECT_EQ(std::fclose(stream), 0);
}

TEST(PageStream, NoStreamWithoutAnOpenFile) {
  EXPECT_EQ(open_page_stream(-1), nullptr);
}

}  // namespace
}  // namespace mbc::db
