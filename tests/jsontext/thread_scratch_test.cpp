// What a thread keeps of its scratch from one call to the next: calls of
// given needs in turn, and the room held after each.
#include "jsontext/thread_scratch.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <thread>
#include <vector>

#include "jsontext/compact_request.h"
#include "jsontext/request_layout.h"
#include "row_name.h"

namespace {

using vandrel::ScratchUse;
using vandrel::TextBuffer;
using vandrel::test_support::RowName;
using vandrel::test_support::RowTest;

constexpr size_t kKiB = 1024;
constexpr size_t kMiB = 1024 * kKiB;
constexpr size_t kMost = vandrel::kMostKeptScratch;

// A call: `need` bytes written into the scratch, and the room the scratch
// holds when the call has ended.
struct Call {
  size_t need;
  size_t held_after;
};

struct SequenceCase {
  const char* name;
  size_t kept;
  std::vector<Call> calls;
};

class TextScratchTest : public RowTest<SequenceCase> {};

// An empty buffer grows to exactly what a call asks for at once; a held one
// to the larger of that and twice its room. The bytes are not written, so
// a room of hundreds of MiB costs no memory.
TEST_P(TextScratchTest, HoldsWhatTheRuleKeeps) {
  TextBuffer text;
  size_t index = 0;
  for (const Call& call : GetParam().calls) {
    {
      const ScratchUse<TextBuffer> use(text, GetParam().kept);
      EXPECT_EQ(text.size(), 0u) << "call " << index;
      text.Commit(text.Room(call.need) + call.need);
    }
    EXPECT_EQ(text.capacity(), call.held_after)
        << "after call " << index << " of " << call.need << " bytes";
    ++index;
  }
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Cases, TextScratchTest,
    testing::Values(
        SequenceCase{"UpToKeptAlwaysKept", kMiB, {{64 * kKiB, 64 * kKiB}, {kMiB, kMiB}, {100, kMiB}, {0, kMiB}}},
        SequenceCase{"CallsOfOneLargeSizeKeepTheirs", kMiB, {{8 * kMiB, 8 * kMiB}, {8 * kMiB, 8 * kMiB}, {8 * kMiB, 8 * kMiB}}},
        SequenceCase{"SmallerButMoreThanAnEighthKeeps", kMiB, {{8 * kMiB, 8 * kMiB}, {kMiB + 1, 8 * kMiB}}},
        SequenceCase{"AnEighthOrLessGivesBack", kMiB, {{8 * kMiB, 8 * kMiB}, {kMiB, 0}, {4 * kKiB, 4 * kKiB}}},
        SequenceCase{"GivenBackByASmallCallAfterALargeOne", kMiB, {{64 * kMiB, 64 * kMiB}, {10, 0}}},
        SequenceCase{"GrowingCallsDoubleTheRoom", kMiB, {{2 * kMiB, 2 * kMiB}, {3 * kMiB, 4 * kMiB}, {12 * kMiB, 12 * kMiB}}},
        SequenceCase{"AtTheBoundKept", kMiB, {{kMost, kMost}, {kMost, kMost}}},
        SequenceCase{"PastTheBoundGivenBackEveryCall", kMiB, {{kMost + 1, 0}, {kMost + 1, 0}, {kMiB, kMiB}}},
        SequenceCase{"NothingKeptGivesBackAnyGrownRoom", 0, {{8 * kMiB, 8 * kMiB}, {512 * kKiB, 0}}}),
    RowName());
// clang-format on

// A vector's need is the elements it holds at the end: a stack, empty by
// then, keeps only up to its kept size.
TEST(VectorScratchTest, KeepsWhatItHoldsAndGivesBackAnEmptyStack) {
  std::vector<int> items;
  const size_t kept = 1000;
  {
    const ScratchUse<std::vector<int>> use(items, kept);
    items.resize(100000);
  }
  EXPECT_GE(items.capacity(), 100000u);
  {
    const ScratchUse<std::vector<int>> use(items, kept);
    EXPECT_TRUE(items.empty());
    items.resize(100000);
    items.clear();  // a stack, popped to its end
  }
  EXPECT_EQ(items.capacity(), 0u);
  {
    const ScratchUse<std::vector<int>> use(items, kept);
    items.resize(kept);
    items.clear();
  }
  EXPECT_EQ(items.capacity(), kept);
}

// The request road's Layout, counted as one scratch: its parts that passed
// Layout::kKeptBytes stay while the requests are about as large and go at
// the end of a much smaller one. Each row runs on a thread of its own, whose
// scratch starts empty.
struct LayoutCase {
  const char* name;
  std::vector<size_t> request_sizes;
  std::vector<bool> kept_after;  // whether the parts past kKeptBytes are still held
};

class LayoutScratchTest : public RowTest<LayoutCase> {};

// An object whose items have their members out of order, of about `size`
// bytes.
std::string Request(size_t size) {
  std::string text = "{\"items\":[";
  for (size_t i = 0; text.size() < size; ++i) {
    if (i > 0) text += ',';
    text +=
        "{\"sku\":\"s-" + std::to_string(i) + "\",\"id\":" + std::to_string(i) + ",\"n\":[1,2]}";
  }
  return text + "]}";
}

TEST_P(LayoutScratchTest, KeepsGrownPartsWhileRequestsAreLarge) {
  std::thread([] {
    using vandrel::request_layout::Layout;
    const Layout& layout = vandrel::ThreadScratch<Layout>();
    const LayoutCase& row = GetParam();
    size_t held_before = 0;
    for (size_t i = 0; i < row.request_sizes.size(); ++i) {
      const std::string request = Request(row.request_sizes[i]);
      std::string out;
      ASSERT_EQ(vandrel::WriteCompactRequest(request, "{}", &out),
                vandrel::CompactRequest::kWritten);
      ASSERT_EQ(out.size(), request.size() + std::string(",\"common\":{}").size()) << "call " << i;
      const size_t held = layout.HeldBytes();
      if (row.kept_after[i]) {
        // The request's text is held, and a request no larger than the one
        // before grows nothing.
        EXPECT_GE(layout.text.capacity(), request.size()) << "call " << i;
        if (i > 0 && row.kept_after[i - 1] && row.request_sizes[i] <= row.request_sizes[i - 1]) {
          EXPECT_EQ(held, held_before) << "call " << i;
        }
      } else {
        EXPECT_LE(layout.text.capacity(), Layout::kKeptBytes) << "call " << i;
        EXPECT_LE(layout.members.capacity() * sizeof(layout.members[0]), Layout::kKeptBytes)
            << "call " << i;
      }
      held_before = held;
    }
  }).join();
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Cases, LayoutScratchTest,
    testing::Values(LayoutCase{"LargeRequestsOfOneSize", {16 * kMiB, 16 * kMiB, 16 * kMiB}, {true, true, true}},
                    LayoutCase{"HalfAsLargeKeeps", {16 * kMiB, 8 * kMiB, 16 * kMiB}, {true, true, true}},
                    LayoutCase{"ASmallRequestGivesBack", {16 * kMiB, 64 * kKiB, 64 * kKiB}, {true, false, false}},
                    LayoutCase{"AMiBAfterSixteenGivesBack", {16 * kMiB, kMiB}, {true, false}}),
    RowName());
// clang-format on

}  // namespace
