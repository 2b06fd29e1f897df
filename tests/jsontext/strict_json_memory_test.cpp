// ToolKit's strict reader when memory runs out: every allocation of a read
// fails in turn (the test's own operator new, failing_allocation.h), and
// each time the read throws std::bad_alloc with nothing left built.
#include <json/json.h>

#include <gtest/gtest.h>

#include <new>
#include <string>

#include "failing_allocation.h"
#include "jsontext/json_tree.h"
#include "jsontext/strict_json_reader.h"
#include "nested_json.h"
#include "same_json.h"

namespace {

using vandrel::StrictJson;
using vandrel::test_support::FailAllocationsAfter;
using vandrel::test_support::JsonDifference;
using vandrel::test_support::NestedText;
using vandrel::test_support::Shape;

std::string Repeat(const std::string& piece, std::size_t times) {
  std::string text;
  for (std::size_t i = 0; i < times; ++i) text += piece;
  return text;
}

// Every allocation of a read fails in turn: the read throws std::bad_alloc
// with the value left null (what it had built dismantled, nothing leaked, as
// the sanitizer and memcheck stages check), and then reads as before.
TEST(StrictMemoryTest, AFailedAllocationAtEveryStepLeavesNothing) {
  bool injected = false;
  try {
    const FailAllocationsAfter failing(0);
    ::operator delete(::operator new(16));  // called, not a new-expression: never elided
  } catch (const std::bad_alloc&) {
    injected = true;
  }
  if (!injected) GTEST_SKIP() << "operator new is not the test's own here (memcheck replaces it)";
  const std::string text = "{\"a\":[1,\"" + Repeat("long string ", 4) +
                           "\",{\"b\\n\":" + NestedText(Shape::kMixed, 40) +
                           "}],\"a\":{\"c\":\"\\u00e9\"},\"d\":0.5}";
  Json::Value expected;
  ASSERT_EQ(vandrel::ReadStrictJson(text, &expected), StrictJson::kRead);
  long failed = 0;
  for (long before = 0;; ++before) {
    Json::Value value;
    bool threw = false;
    StrictJson result = StrictJson::kLeftToJsoncpp;
    try {
      const FailAllocationsAfter failing(before);
      result = vandrel::ReadStrictJson(text, &value);
    } catch (const std::bad_alloc&) {
      threw = true;
    }
    if (!threw) {  // every allocation of the read made
      EXPECT_EQ(result, StrictJson::kRead);
      EXPECT_EQ(JsonDifference(value, expected), "");
      vandrel::DismantleJson(value);
      break;
    }
    ++failed;
    EXPECT_TRUE(value.isNull()) << before;
  }
  EXPECT_GT(failed, 50);
  Json::Value again;
  EXPECT_EQ(vandrel::ReadStrictJson(text, &again), StrictJson::kRead);
  EXPECT_EQ(JsonDifference(again, expected), "");
  vandrel::DismantleJson(expected);
  vandrel::DismantleJson(again);
}

}  // namespace
