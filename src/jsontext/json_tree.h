// Copying and destroying Json::Value trees without recursion. jsoncpp's copy
// constructor and destructor recurse once per nesting level (and, inside a
// level, once per level of the member tree), so a deep value the library
// owns is copied and dismantled here instead: the machine stack they need
// does not grow with the depth.
#ifndef VANDREL_JSONTEXT_JSON_TREE_H
#define VANDREL_JSONTEXT_JSON_TREE_H

#include <json/json.h>

#include <cstddef>

namespace vandrel {

// A deep copy: members, elements, comments and offsets. A level whose
// members are all flat is copied by jsoncpp itself. Throws std::bad_alloc,
// having dismantled what it had built.
Json::Value CopyJson(const Json::Value& source);

// Empties `value` to null, innermost levels first, so no destructor ever
// recurses more than one level. When its own bookkeeping cannot grow it
// goes on more slowly, searching again from an outer level: it never fails.
void DismantleJson(Json::Value& value) noexcept;

// DismantleJson remembering at most `levels` outer levels, as it does when
// memory runs out: the road the tests take to show that it still finishes.
void DismantleJsonRemembering(Json::Value& value, std::size_t levels) noexcept;

// Puts `replacement` in `slot`, dismantling what was there.
void ReplaceJson(Json::Value& slot, Json::Value replacement) noexcept;

// Dismantles a value when the scope ends, on every path, unless the value
// is handed on first (Dismiss).
class DismantleOnExit {
 public:
  explicit DismantleOnExit(Json::Value& value) noexcept : value_(&value) {}
  ~DismantleOnExit() {
    if (value_ != nullptr) DismantleJson(*value_);
  }
  DismantleOnExit(const DismantleOnExit&) = delete;
  DismantleOnExit& operator=(const DismantleOnExit&) = delete;

  void Dismiss() noexcept { value_ = nullptr; }

 private:
  Json::Value* value_;
};

}  // namespace vandrel

#endif  // VANDREL_JSONTEXT_JSON_TREE_H
