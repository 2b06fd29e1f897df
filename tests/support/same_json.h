// Two Json::Value trees compared node by node, as a reader's result is held
// to jsoncpp's: the same type at every node (Int, UInt and real apart), the
// same scalar (a real bit for bit, a string byte for byte), the same members
// under the same keys and the same elements, and the same offsets
// (getOffsetStart, getOffsetLimit). Walked with a stack of its own, so any
// depth is compared on any thread.
#ifndef VANDREL_TESTS_SUPPORT_SAME_JSON_H
#define VANDREL_TESTS_SUPPORT_SAME_JSON_H

#include <json/json.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace vandrel::test_support {

// The first difference found, described with where it is ("" when none).
inline std::string JsonDifference(const Json::Value& got, const Json::Value& expected) {
  struct Pair {
    const Json::Value* got;
    const Json::Value* expected;
    std::string path;
  };
  std::vector<Pair> pending{{&got, &expected, "$"}};
  while (!pending.empty()) {
    const Pair pair = std::move(pending.back());
    pending.pop_back();
    const Json::Value& a = *pair.got;
    const Json::Value& b = *pair.expected;
    const auto differ = [&](const std::string& what) { return pair.path + ": " + what; };
    if (a.type() != b.type()) {
      return differ("type " + std::to_string(a.type()) + ", expected " + std::to_string(b.type()));
    }
    if (a.getOffsetStart() != b.getOffsetStart() || a.getOffsetLimit() != b.getOffsetLimit()) {
      return differ("offsets " + std::to_string(a.getOffsetStart()) + ".." +
                    std::to_string(a.getOffsetLimit()) + ", expected " +
                    std::to_string(b.getOffsetStart()) + ".." + std::to_string(b.getOffsetLimit()));
    }
    switch (a.type()) {
      case Json::nullValue:
        break;
      case Json::intValue:
        if (a.asInt64() != b.asInt64())
          return differ("integer " + a.asString() + ", expected " + b.asString());
        break;
      case Json::uintValue:
        if (a.asUInt64() != b.asUInt64())
          return differ("integer " + a.asString() + ", expected " + b.asString());
        break;
      case Json::realValue: {
        const double x = a.asDouble();
        const double y = b.asDouble();
        uint64_t bits_x = 0;
        uint64_t bits_y = 0;
        std::memcpy(&bits_x, &x, sizeof x);
        std::memcpy(&bits_y, &y, sizeof y);
        if (bits_x != bits_y)
          return differ("real " + std::to_string(x) + ", expected " + std::to_string(y));
        break;
      }
      case Json::stringValue: {
        const char* a_begin = nullptr;
        const char* a_end = nullptr;
        const char* b_begin = nullptr;
        const char* b_end = nullptr;
        a.getString(&a_begin, &a_end);
        b.getString(&b_begin, &b_end);
        if (std::string(a_begin, a_end) != std::string(b_begin, b_end))
          return differ("string bytes differ");
        break;
      }
      case Json::booleanValue:
        if (a.asBool() != b.asBool()) return differ("boolean differs");
        break;
      case Json::arrayValue:
      case Json::objectValue: {
        if (a.size() != b.size()) {
          return differ(std::to_string(a.size()) + " members, expected " +
                        std::to_string(b.size()));
        }
        // Pushed in reverse, so the first member is compared first.
        std::vector<Pair> members;
        auto x = a.begin();
        for (auto y = b.begin(); y != b.end(); ++x, ++y) {
          std::string step;
          if (a.isArray()) {
            if (x.index() != y.index()) return differ("element indexes differ");
            step = "[" + std::to_string(y.index()) + "]";
          } else {
            if (x.name() != y.name())
              return differ("key \"" + x.name() + "\", expected \"" + y.name() + "\"");
            step = "." + y.name();
          }
          members.push_back({&*x, &*y, pair.path.size() < 200 ? pair.path + step : pair.path});
        }
        for (auto member = members.rbegin(); member != members.rend(); ++member) {
          pending.push_back(std::move(*member));
        }
        break;
      }
    }
  }
  return std::string();
}

}  // namespace vandrel::test_support

#endif  // VANDREL_TESTS_SUPPORT_SAME_JSON_H
