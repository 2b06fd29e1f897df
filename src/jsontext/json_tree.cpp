#include "jsontext/json_tree.h"

#include <cstddef>
#include <utility>
#include <vector>

namespace vandrel {
namespace {

// A non-empty array or object: destroying or copying it recurses.
bool IsNested(const Json::Value& value) {
  return (value.isArray() || value.isObject()) && !value.empty();
}

bool HasNestedMember(const Json::Value& value) {
  if (!IsNested(value)) return false;
  for (const Json::Value& member : value) {
    if (IsNested(member)) return true;
  }
  return false;
}

// An empty container of the source's kind, with its comments and offsets.
Json::Value Shell(const Json::Value& source) {
  Json::Value shell(source.type());
  for (const Json::CommentPlacement placement :
       {Json::commentBefore, Json::commentAfterOnSameLine, Json::commentAfter}) {
    if (source.hasComment(placement)) shell.setComment(source.getComment(placement), placement);
  }
  shell.setOffsetStart(source.getOffsetStart());
  shell.setOffsetLimit(source.getOffsetLimit());
  return shell;
}

// A member's place in a copy of its container.
Json::Value& SlotFor(Json::Value& copy, const Json::Value::const_iterator& member) {
  return copy.isArray() ? copy[member.index()] : copy[member.name()];
}

}  // namespace

Json::Value CopyJson(const Json::Value& source) {
  if (!HasNestedMember(source)) return Json::Value(source);
  Json::Value copy = Shell(source);
  DismantleOnExit on_failure(copy);
  // The source levels being copied, each with its next member and its copy.
  struct Level {
    const Json::Value* source;
    Json::Value::const_iterator next;
    Json::Value* copy;
  };
  std::vector<Level> path;
  path.push_back({&source, source.begin(), &copy});
  while (!path.empty()) {
    Level& top = path.back();
    if (top.next == top.source->end()) {
      path.pop_back();
      continue;
    }
    const Json::Value& member = *top.next;
    Json::Value& slot = SlotFor(*top.copy, top.next);
    ++top.next;
    if (HasNestedMember(member)) {
      slot = Shell(member);
      path.push_back({&member, member.begin(), &slot});
    } else {
      slot = Json::Value(member);
    }
  }
  on_failure.Dismiss();
  return copy;
}

void DismantleJson(Json::Value& value) noexcept {
  DismantleJsonRemembering(value, static_cast<std::size_t>(-1));
}

void DismantleJsonRemembering(Json::Value& value, std::size_t levels) noexcept {
  // The outer levels being emptied, each at the member it went into: coming
  // back, that member is looked at again, so a level that could not be
  // remembered (no memory to remember it) is found and finished from there.
  struct Level {
    Json::Value* node;
    Json::Value::iterator at;
  };
  std::vector<Level> path;
  Json::Value* node = &value;
  Json::Value::iterator next = value.begin();
  for (;;) {
    while (next != node->end() && !IsNested(*next)) ++next;
    if (next != node->end()) {
      try {
        if (path.size() < levels) path.push_back({node, next});
      } catch (...) {
        // Not remembered: searched again from an outer level (or the top)
        // once the branch below is done.
      }
      node = &*next;
      next = node->begin();
      continue;
    }
    *node = Json::Value();  // its members are all flat: one level of destruction
    if (node == &value) return;
    if (path.empty()) {
      node = &value;
      next = value.begin();
    } else {
      node = path.back().node;
      next = path.back().at;
      path.pop_back();
    }
  }
}

void ReplaceJson(Json::Value& slot, Json::Value replacement) noexcept {
  DismantleJson(slot);
  slot = std::move(replacement);
}

}  // namespace vandrel
