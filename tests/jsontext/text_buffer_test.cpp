#include "jsontext/text_buffer.h"

#include <gtest/gtest.h>

#include <string>

#include "guarded_bytes.h"

namespace {

// Every length a writer copies, from a source that ends at an inaccessible
// page: the bytes arrive, nothing past the source is read, nothing past the
// copy is written.
TEST(CopyBytesTest, EveryShortLengthExactly) {
  for (size_t count = 0; count <= 70; ++count) {
    std::string source;
    for (size_t i = 0; i < count; ++i) source += static_cast<char>('a' + i % 26);
    const vandrel::test_support::GuardedBytes guarded(source);
    std::string target(count + 8, '#');
    vandrel::CopyBytes(&target[4], guarded.data(), count);
    EXPECT_EQ(target, "####" + source + "####") << count;
  }
}

TEST(TextBufferTest, KeepsItsTextAsItGrows) {
  vandrel::TextBuffer buffer;
  std::string expected;
  for (int i = 0; i < 5000; ++i) {
    const std::string piece = std::to_string(i) + (i % 7 == 0 ? std::string(100, 'x') : "");
    buffer.Append(piece.data(), piece.size());
    buffer.Put(',');
    expected += piece + ",";
  }
  char* room = buffer.Room(3);
  room[0] = 'e';
  room[1] = 'n';
  room[2] = 'd';
  buffer.Commit(room + 3);
  expected += "end";
  ASSERT_EQ(std::string(buffer.data(), buffer.size()), expected);
  buffer.Reserve(buffer.size() + 1000000);
  EXPECT_GE(buffer.capacity(), expected.size() + 1000000);
  EXPECT_EQ(std::string(buffer.data(), buffer.size()), expected);
  buffer.Release();
  EXPECT_EQ(buffer.size(), 0u);
  EXPECT_EQ(buffer.capacity(), 0u);
  buffer.Append("again", 5);
  EXPECT_EQ(std::string(buffer.data(), buffer.size()), "again");
}

}  // namespace
