// CopyJson against jsoncpp's own copy (values, comments, offsets), and both
// CopyJson and DismantleJson on stacks far too small for jsoncpp's
// recursive copy and destructor.
#include "jsontext/json_tree.h"

#include <json/json.h>

#include <gtest/gtest.h>

#include <cstddef>
#include <functional>
#include <memory>
#include <ostream>
#include <sstream>
#include <string>

#include "host/tool_kit.h"
#include "nested_json.h"
#include "row_name.h"
#include "stack_probe.h"

namespace {

using vandrel::test_support::NestedValue;
using vandrel::test_support::RunOnStack;
using vandrel::test_support::Shape;
using vandrel::test_support::ShapeName;

// Far less than one level could spare: the deep tests nest 100000 levels in 65536 bytes, so even a
// single byte of stack per level would overflow.
constexpr std::size_t kSmallStack = 64 * 1024;
constexpr Shape kShapes[] = {Shape::kArrays, Shape::kObjects, Shape::kMixed};

// Read with jsoncpp's defaults, which keep comments and offsets.
Json::Value ReadKeepingComments(const std::string& text) {
  Json::CharReaderBuilder builder;
  const std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
  Json::Value value;
  std::string errors;
  // A failed parse is recorded but does not stop the caller, which goes on with whatever the
  // reader left in value.
  EXPECT_TRUE(reader->parse(text.data(), text.data() + text.size(), &value, &errors)) << errors;
  return value;
}

// An indented text with every comment, so comments show in a comparison.
std::string WithComments(const Json::Value& value) {
  Json::StreamWriterBuilder builder;
  builder["commentStyle"] = "All";
  builder["indentation"] = "\t";
  return Json::writeString(builder, value);
}

// Walks both trees in step and stops at the shorter one, so a missing member goes unnoticed here;
// the equality check before it catches that. It recurses per level, so it suits only shallow
// values.
void ExpectSameOffsets(const Json::Value& ours, const Json::Value& theirs) {
  EXPECT_EQ(ours.getOffsetStart(), theirs.getOffsetStart());
  EXPECT_EQ(ours.getOffsetLimit(), theirs.getOffsetLimit());
  if (!theirs.isArray() && !theirs.isObject()) return;
  auto mine = ours.begin();
  for (auto it = theirs.begin(); it != theirs.end() && mine != ours.end(); ++it, ++mine) {
    ExpectSameOffsets(*mine, *it);
  }
}

struct CopyCase {
  const char* name;
  // Called inside the running test rather than at registration, so a parse failure is reported
  // against its own row.
  std::function<Json::Value()> build;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// CopyCase.
void PrintTo(const CopyCase& row, std::ostream* out) { *out << row.name; }

class CopyJsonTest : public testing::TestWithParam<CopyCase> {};

TEST_P(CopyJsonTest, CopiesAsJsoncppDoes) {
  const Json::Value original = GetParam().build();
  const Json::Value theirs(original);
  const Json::Value ours = vandrel::CopyJson(original);
  // jsoncpp's equality looks at types and values only; comments and offsets need the two checks
  // that follow.
  EXPECT_EQ(ours, theirs);
  EXPECT_EQ(WithComments(ours), WithComments(theirs));
  ExpectSameOffsets(ours, theirs);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Values, CopyJsonTest,
    testing::Values(
        CopyCase{"Null", [] { return Json::Value(); }},
        CopyCase{"Real", [] { return Json::Value(0.1); }},
        CopyCase{"StringWithNul", [] { return Json::Value(std::string("a\0b", 3)); }},
        CopyCase{"Flat", [] { return ReadKeepingComments(R"({"b":1,"a":"x","c":null})"); }},
        CopyCase{"Nested",
                 [] { return ReadKeepingComments(R"({"a":[1,{"b":[null,true,"x",2.5]}],"c":{},"d":[]})"); }},
        CopyCase{"Comments",
                 [] {
                   return ReadKeepingComments(
                       "// top\n{ \"a\" : [ 1, // one\n 2, [3] ] /* after a */, \"b\" : { \"c\" : { \"d\" : 4 } }"
                       " // end\n}");
                 }},
        CopyCase{"KeyWithNul",
                 [] {
                   // The keys differ only past the NUL. A copy that took keys as C strings would
                   // see "a" twice and end with one member instead of two.
                   Json::Value value;
                   value[std::string("a\0b", 3)]["x"] = 1;
                   value["a"]["y"] = 2;
                   return value;
                 }},
        CopyCase{"SparseArray",
                 [] {
                   Json::Value value(Json::arrayValue);
                   // Only indexes 5 and 2 are stored, yet the size is 6. A copy that appended the
                   // stored elements would end with size 2.
                   value[5][0] = 1;
                   value[2] = "two";
                   return value;
                 }}),
    vandrel::test_support::RowName());
// clang-format on

// Texts of two deep values, written on a stack that holds them.
std::string DeepText(const Json::Value& value) {
  std::string text;
  RunOnStack(64u << 20, [&] { text = ToolKit::ToJsonString(value); });
  return text;
}

TEST(CopyJsonDeepTest, CopiesADeepValueOnASmallStack) {
  for (const Shape shape : kShapes) {
    Json::Value original(Json::objectValue);
    original["deep"] = NestedValue(shape, 100000, Json::Value("leaf"));
    // A sibling that sorts after the deep member, so a copy that lost its place on the way back up
    // would lack it.
    original["side"]["x"] = 1;
    Json::Value copy;
    // The result is moved into copy; a copying assignment would recurse through every level on
    // this stack.
    RunOnStack(kSmallStack, [&] { copy = vandrel::CopyJson(original); });
    // Compared as text because jsoncpp's equality recurses per level.
    EXPECT_EQ(DeepText(copy), DeepText(original)) << ShapeName(shape);
    // Both trees must be emptied before they leave scope, or their destructors would recurse
    // 100000 levels.
    vandrel::DismantleJson(copy);
    vandrel::DismantleJson(original);
  }
}

TEST(DismantleJsonTest, EmptiesADeepValueOnASmallStack) {
  for (const Shape shape : kShapes) {
    Json::Value value = NestedValue(shape, 100000, Json::Value(1));
    RunOnStack(kSmallStack, [&] { vandrel::DismantleJson(value); });
    EXPECT_TRUE(value.isNull()) << ShapeName(shape);
  }
}

// A deep value with nested members beside the deep one at every level.
Json::Value DeepAndBranching(std::size_t depth) {
  Json::Value value = Json::Value(Json::arrayValue);
  for (std::size_t i = 0; i < depth; ++i) {
    Json::Value outer(Json::objectValue);
    // Keys iterate in sorted order, so the small containers k0 and k1 come before the deep member
    // m, and z after it.
    outer["k0"][0] = 1;
    outer["k1"]["x"]["y"] = Json::Value(Json::arrayValue);
    // Swapping hands the tree over without copying it, and leaves outer null when the loop body
    // ends.
    outer["m"].swap(value);
    outer["z"] = "last";
    value.swap(outer);
  }
  return value;
}

// When the walk cannot remember its outer levels (no memory), it searches
// again from the top and still finishes.
TEST(DismantleJsonTest, FinishesWithoutMemoryToRememberLevels) {
  // Each limit is far below the 300 levels, and zero remembers none.
  for (const std::size_t remembered : {0u, 1u, 3u}) {
    Json::Value value = DeepAndBranching(300);
    RunOnStack(kSmallStack, [&] { vandrel::DismantleJsonRemembering(value, remembered); });
    EXPECT_TRUE(value.isNull()) << remembered;
  }
}

TEST(ReplaceJsonTest, DropsADeepMemberOnASmallStack) {
  Json::Value map(Json::objectValue);
  map["deep"] = NestedValue(Shape::kObjects, 100000);
  // The old member is dropped inside this call, on the small stack. Afterwards the map is flat and
  // its ordinary destructor is enough.
  RunOnStack(kSmallStack, [&] { vandrel::ReplaceJson(map["deep"], Json::Value("flat")); });
  EXPECT_EQ(map["deep"], Json::Value("flat"));
}

}  // namespace
