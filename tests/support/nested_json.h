// Deep JSON for the tests: texts nested to a depth in one of three shapes,
// and the same values built in code without recursion.
#ifndef VANDREL_TESTS_SUPPORT_NESTED_JSON_H
#define VANDREL_TESTS_SUPPORT_NESTED_JSON_H

#include <json/json.h>

#include <cstddef>
#include <string>
#include <utility>

namespace vandrel::test_support {

enum class Shape { kArrays, kObjects, kMixed };

inline const char* ShapeName(Shape shape) {
  switch (shape) {
    case Shape::kArrays:
      return "Arrays";
    case Shape::kObjects:
      return "Objects";
    case Shape::kMixed:
      return "Mixed";
  }
  return "";
}

// Level i (from the outside, 0 first) of a shape opens an object?
inline bool OpensObject(Shape shape, std::size_t i) {
  return shape == Shape::kObjects || (shape == Shape::kMixed && i % 2 == 1);
}

struct TextStyle {
  std::string leaf = "";  // inside the innermost container ("" leaves it empty)
  bool wide = false;      // other members beside the nested one at every level
  bool lenient = false;   // a comment and a trailing comma at every level
};

// `depth` containers, one inside the other, in compact JSON unless lenient.
inline std::string NestedText(Shape shape, std::size_t depth, const TextStyle& style = {}) {
  // Whether level i holds something besides the wide members.
  const auto filled = [&](std::size_t i) { return i + 1 < depth || !style.leaf.empty(); };
  std::string text;
  for (std::size_t i = 0; i < depth; ++i) {
    const bool object = OpensObject(shape, i);
    text += object ? "{" : "[";
    // jsoncpp takes no comment alone in an empty container.
    if (style.lenient && (filled(i) || style.wide)) text += i % 2 == 0 ? "/* [{ */" : "// ]}\n";
    if (style.wide) text += object ? "\"k0\":1,\"k1\":\"x\",\"k2\":[]" : "1,\"x\",[]";
    if (!filled(i)) continue;
    if (style.wide) text += ",";
    if (object) text += "\"a\":";
  }
  text += style.leaf;
  for (std::size_t i = depth; i-- > 0;) {
    if (style.lenient && (filled(i) || style.wide)) text += ",";
    text += OpensObject(shape, i) ? "}" : "]";
  }
  return text;
}

// The value NestedText describes (compact, not wide), built from the inside
// out: `depth` containers around `leaf` (none when it is null).
inline Json::Value NestedValue(Shape shape, std::size_t depth,
                               const Json::Value& leaf = Json::Value()) {
  Json::Value value = leaf;
  bool empty = leaf.isNull();
  for (std::size_t i = depth; i-- > 0;) {
    Json::Value outer(OpensObject(shape, i) ? Json::objectValue : Json::arrayValue);
    if (!empty) {
      if (outer.isObject()) {
        outer["a"].swap(value);
      } else {
        outer.append(Json::Value());
        outer[0].swap(value);
      }
    }
    empty = false;
    value.swap(outer);
  }
  return value;
}

}  // namespace vandrel::test_support

#endif  // VANDREL_TESTS_SUPPORT_NESTED_JSON_H
