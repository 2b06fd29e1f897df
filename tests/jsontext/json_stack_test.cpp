// The stack check before jsoncpp's reader: the stack left on a thread, the
// costs the check assumes against what a painted stack shows the reader
// really used (on every build the stages make: -O2, the sanitizers, arm64
// under qemu), and what deep texts and values do on small stacks.
#include "jsontext/json_stack.h"

#include <json/json.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

#include "host/tool_kit.h"
#include "jsontext/json_tree.h"
#include "jsontext/jsoncpp_limits.h"
#include "jsontext/lenient_json_reader.h"
#include "jsontext/thread_stack.h"
#include "nested_json.h"
#include "row_name.h"
#include "stack_probe.h"

namespace {

using vandrel::test_support::NestedText;
using vandrel::test_support::NestedValue;
using vandrel::test_support::RunOnStack;
using vandrel::test_support::Shape;
using vandrel::test_support::ShapeName;
using vandrel::test_support::StackUsedBy;
using vandrel::test_support::TextStyle;

constexpr std::size_t kKiB = 1024;
constexpr Shape kShapes[] = {Shape::kArrays, Shape::kObjects, Shape::kMixed};

// --- The stack left ---

struct LeftCase {
  const char* name;
  vandrel::StackBounds bounds;
  std::uintptr_t frame;
  std::size_t left;
};

constexpr std::size_t kPage = 4096;
constexpr std::size_t kKept = vandrel::kJvmGuardPages * kPage + vandrel::kStackSlack;
// A stack as high as 64-bit Linux places one, or high in a 32-bit space.
constexpr std::uintptr_t kLow = std::uintptr_t{0x7f000000}
                                << (sizeof(std::uintptr_t) == 8 ? 16 : 0);

class StackLeftBelowTest : public vandrel::test_support::RowTest<LeftCase> {};

TEST_P(StackLeftBelowTest, CountsDownToTheGuardZones) {
  EXPECT_EQ(vandrel::StackLeftBelow(GetParam().frame, GetParam().bounds, kPage), GetParam().left);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Bounds, StackLeftBelowTest,
    testing::Values(
        LeftCase{"HalfOfAMegabyteLeft", {kLow, kLow + (1u << 20)}, kLow + (512 * kKiB), 512 * kKiB - kKept},
        LeftCase{"JustAboveWhatIsKept", {kLow, kLow + (1u << 20)}, kLow + kKept + 1, 1},
        LeftCase{"InsideWhatIsKept", {kLow, kLow + (1u << 20)}, kLow + kKept - 1, 0},
        LeftCase{"AtTheTop", {kLow, kLow + (256 * kKiB)}, kLow + (256 * kKiB), 256 * kKiB - kKept},
        LeftCase{"UnknownBounds", {0, 0}, kLow, vandrel::kUnknownStackLeft},
        LeftCase{"FrameAboveTheStack", {kLow, kLow + (1u << 20)}, kLow + (2u << 20), vandrel::kUnknownStackLeft},
        LeftCase{"FrameBelowTheStack", {kLow, kLow + (1u << 20)}, kLow - 1, vandrel::kUnknownStackLeft},
        LeftCase{"EmptyBounds", {kLow, kLow}, kLow, vandrel::kUnknownStackLeft}),
    vandrel::test_support::RowName());
// clang-format on

// 16 frames of a kilobyte each, the last one asking for the stack left.
__attribute__((noinline)) std::size_t StackLeftBeneath(int frames) {
  volatile unsigned char frame[1024] = {};
  const std::size_t left = frames > 0 ? StackLeftBeneath(frames - 1) : vandrel::StackLeft();
  return left + frame[0];  // read after the call, so no frame is reused
}

TEST(StackLeftTest, FollowsTheThreadsStack) {
  for (const std::size_t size : {256 * kKiB, 1024 * kKiB, 8192 * kKiB}) {
    std::size_t left = 0;
    std::size_t deeper = 0;
    RunOnStack(size, [&] {
      left = vandrel::StackLeft();
      deeper = StackLeftBeneath(16);
    });
    const std::size_t kept =
        vandrel::kJvmGuardPages * static_cast<std::size_t>(sysconf(_SC_PAGESIZE)) +
        vandrel::kStackSlack;
    EXPECT_LT(left, size - kept) << size;
    // The C library keeps its thread descriptor and TLS at the top.
    EXPECT_GT(left, size - kept - 32 * kKiB) << size;
    EXPECT_LT(deeper, left - 16 * kKiB) << size;
  }
}

// --- The costs the check assumes, against a painted stack ---

struct Measured {
  std::size_t used;
  std::size_t estimate;
};

// jsoncpp's road itself: ToolKit::ToJsonObject reads strict text without it.
Measured MeasureRead(const std::string& text) {
  const std::size_t used = StackUsedBy([&] {
    try {
      Json::Value value = vandrel::ReadLenientJson(text);
      ToolKit::DismantleJson(value);
    } catch (const Json::RuntimeError&) {
      // The reader's own limit: its refusal is part of what is measured.
    }
  });
  return {used, vandrel::StackToRead(text)};
}

struct LeafCase {
  const char* name;
  TextStyle style;
};

std::vector<LeafCase> Leaves() {
  return {
      {"Empty", {}},
      {"Integer", {"-12345678901234"}},
      {"LargestReal", {"1.7976931348623157e308"}},
      {"SmallestReal", {"4.9406564584124654e-324"}},
      {"EscapedString", {R"("\u00e9\ud83d\ude00\n\"x\"")"}},
      {"Wide", {"true", true}},
      {"Lenient", {"null", false, true}},
  };
}

class StackCostTest : public testing::Test {
 protected:
  void SetUp() override {
    if (vandrel::test_support::UnderValgrind())
      GTEST_SKIP() << "painted stacks cannot be read under memcheck";
  }
};

// Every read, at every depth up to the reader's limit and past it, used no
// more stack below the call than the check asked for.
TEST_F(StackCostTest, ReadingNeverUsesMoreThanTheCheckAsks) {
  for (const Shape shape : kShapes) {
    for (const LeafCase& leaf : Leaves()) {
      for (const std::size_t depth : {1u, 100u, 999u, 1000u, 1001u, 5000u}) {
        const Measured read = MeasureRead(NestedText(shape, depth, leaf.style));
        EXPECT_LE(read.used, read.estimate) << ShapeName(shape) << " " << leaf.name << " " << depth;
      }
    }
  }
}

// The costs per level and the bases, measured apart: each below what the
// check assumes, so neither hides in the other's margin. Printed for
// docs/testing.md.
TEST_F(StackCostTest, EachLevelAndTheBaseCostLessThanAssumed) {
  constexpr std::size_t kShallow = 100;
  constexpr std::size_t kDeep = 1000;
  for (const Shape shape : kShapes) {
    const auto assumed = [&](vandrel::LevelCosts costs) {
      return shape == Shape::kArrays    ? costs.array
             : shape == Shape::kObjects ? costs.object
                                        : (costs.array + costs.object) / 2;
    };
    const std::size_t read_shallow = MeasureRead(NestedText(shape, kShallow)).used;
    const std::size_t read_deep = MeasureRead(NestedText(shape, kDeep)).used;
    const std::size_t read_level = (read_deep - read_shallow) / (kDeep - kShallow);
    EXPECT_LE(read_level, assumed(vandrel::kReadLevelCost)) << ShapeName(shape);
    std::printf("stack per level, %s: read %zu B\n", ShapeName(shape), read_level);

    // What is left when the levels are taken away, for every kind of leaf
    // and for the refusal past the limit.
    std::size_t read_base = 0;
    for (const LeafCase& leaf : Leaves()) {
      for (const std::size_t depth : {std::size_t{1}, kDeep, kDeep + 1}) {
        const std::size_t levels = std::min(depth, vandrel::jsoncpp::kMaxDepth);
        const std::size_t used = MeasureRead(NestedText(shape, depth, leaf.style)).used;
        read_base =
            std::max(read_base, used > levels * read_level ? used - levels * read_level : 0);
      }
    }
    EXPECT_LE(read_base, vandrel::kReadBase) << ShapeName(shape);
    std::printf("stack besides the levels, %s: read %zu B\n", ShapeName(shape), read_base);
  }
}

// --- Deep texts and values on small stacks ---

struct DeepCase {
  const char* name;
  Shape shape;
  std::size_t depth;
  bool lenient;
};

class SmallStackTest : public vandrel::test_support::RowTest<DeepCase> {};

// On every stack a text is either read exactly as on a big one or refused
// as too deep for the thread; nothing overflows.
TEST_P(SmallStackTest, ReadsAsOnABigStackOrRefuses) {
  const DeepCase& row = GetParam();
  TextStyle style;
  style.lenient = row.lenient;
  const std::string text = NestedText(row.shape, row.depth, style);
  // On the test's main thread (8 MiB) the reader decides alone.
  std::string expected;
  try {
    Json::Value value = ToolKit::ToJsonObject(text);
    expected = ToolKit::ToJsonString(value);
    ToolKit::DismantleJson(value);
  } catch (const JsonTooDeepError& error) {
    FAIL() << "refused on the main thread: " << error.what();
  } catch (const Json::RuntimeError& error) {
    expected = std::string("refused: ") + error.what();
  }
  for (const std::size_t size :
       {32 * kKiB, 64 * kKiB, 128 * kKiB, 256 * kKiB, 512 * kKiB, 1024 * kKiB}) {
    std::string got;
    RunOnStack(size, [&] {
      try {
        Json::Value value = ToolKit::ToJsonObject(text);
        // Read, the value may still be too deep to write here, and to destroy.
        const vandrel::DismantleOnExit dismantle(value);
        got = ToolKit::ToJsonString(value);
      } catch (const JsonTooDeepError& error) {
        got = std::string("too deep: ") + error.what();
      } catch (const Json::RuntimeError& error) {
        got = std::string("refused: ") + error.what();
      }
    });
    if (got.rfind("too deep: ", 0) == 0) {
      EXPECT_NE(got.find("nests too deeply for this thread"), std::string::npos) << got;
    } else {
      EXPECT_EQ(got, expected) << size / kKiB << " KiB";
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Texts, SmallStackTest,
    testing::Values(DeepCase{"Arrays10", Shape::kArrays, 10, false},
                    DeepCase{"Arrays999", Shape::kArrays, 999, false},
                    DeepCase{"Arrays1000", Shape::kArrays, 1000, false},
                    DeepCase{"Arrays1001", Shape::kArrays, 1001, false},
                    DeepCase{"Arrays100000", Shape::kArrays, 100000, false},
                    DeepCase{"Objects999", Shape::kObjects, 999, false},
                    DeepCase{"Objects1000", Shape::kObjects, 1000, false},
                    DeepCase{"Objects1001", Shape::kObjects, 1001, false},
                    DeepCase{"Objects100000", Shape::kObjects, 100000, false},
                    DeepCase{"Mixed1000", Shape::kMixed, 1000, false},
                    DeepCase{"Mixed1001", Shape::kMixed, 1001, false},
                    DeepCase{"LenientArrays1000", Shape::kArrays, 1000, true},
                    DeepCase{"LenientObjects1001", Shape::kObjects, 1001, true},
                    DeepCase{"LenientMixed100000", Shape::kMixed, 100000, true}),
    vandrel::test_support::RowName());

// What fits is never refused: the check costs what it must and no more than
// its margins. A megabyte holds the reader's every level; a quarter of one
// holds a hundred levels of any shape.
TEST(StackCheckTest, RefusesOnlyWhatCannotFit) {
  for (const Shape shape : kShapes) {
    RunOnStack(1024 * kKiB, [&] {
      Json::Value value = ToolKit::ToJsonObject(NestedText(shape, 1000));
      EXPECT_EQ(ToolKit::ToJsonString(value), NestedText(shape, 1000)) << ShapeName(shape);
      ToolKit::DismantleJson(value);
      EXPECT_THROW(ToolKit::ToJsonObject(NestedText(shape, 1001)), Json::RuntimeError);
      try {
        ToolKit::ToJsonObject(NestedText(shape, 1001));
      } catch (const JsonTooDeepError& error) {
        ADD_FAILURE() << ShapeName(shape) << ": " << error.what();
      } catch (const Json::RuntimeError& error) {
        EXPECT_STREQ(error.what(), vandrel::jsoncpp::kTooDeepMessage);
      }
    });
    RunOnStack(256 * kKiB, [&] {
      Json::Value value = ToolKit::ToJsonObject(NestedText(shape, 100));
      EXPECT_EQ(ToolKit::ToJsonString(value), NestedText(shape, 100)) << ShapeName(shape);
      ToolKit::DismantleJson(value);
    });
  }
}

// Writing needs no stack per level: a value built in code, deeper than any
// text the reader takes, is written whole on the smallest stacks.
TEST(StackCheckTest, WritesADeepValueOnAnyStack) {
  for (const Shape shape : kShapes) {
    Json::Value value = NestedValue(shape, 20000);
    const std::string text = NestedText(shape, 20000);
    for (const std::size_t size : {32 * kKiB, 64 * kKiB, 256 * kKiB}) {
      std::string written;
      RunOnStack(size, [&] { written = ToolKit::ToJsonString(value); });
      EXPECT_EQ(written, text) << ShapeName(shape) << " " << size / kKiB << " KiB";
    }
    ToolKit::DismantleJson(value);
  }
}

}  // namespace
