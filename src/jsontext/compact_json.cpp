#include "jsontext/compact_json.h"

#include <vector>

#include "jsontext/json_number.h"
#include "jsontext/json_quote.h"

namespace vandrel {
namespace {

// An array or object being written: the next element or member and the
// end, and the index written next (of an array, whose elements the map
// lacks are nulls; of an object, the members written so far).
struct Frame {
  const Json::Value* container;
  Json::Value::const_iterator next;
  Json::Value::const_iterator end;
  Json::ArrayIndex index;
  bool object;
};

// A thread's frames and text between calls, unless a call made them huge.
constexpr size_t kKeptFrames = 1024;
constexpr size_t kKeptText = 64 * 1024;

void AppendLiteral(const char* text, size_t size, TextBuffer* out) { out->Append(text, size); }

// A scalar, or the opening of a container (pushed onto the stack).
void Begin(const Json::Value& value, std::vector<Frame>* stack, TextBuffer* out) {
  switch (value.type()) {
    case Json::nullValue:
      AppendLiteral("null", 4, out);
      return;
    case Json::intValue:
      out->Commit(WriteJsonInt(value.asLargestInt(), out->Room(kMaxNumberText)));
      return;
    case Json::uintValue:
      out->Commit(WriteJsonUInt(value.asLargestUInt(), out->Room(kMaxNumberText)));
      return;
    case Json::realValue:
      out->Commit(WriteJsonReal(value.asDouble(), out->Room(kMaxNumberText)));
      return;
    case Json::booleanValue:
      if (value.asBool()) {
        AppendLiteral("true", 4, out);
      } else {
        AppendLiteral("false", 5, out);
      }
      return;
    case Json::stringValue: {
      const char* begin = nullptr;
      const char* end = nullptr;
      // A string value without storage writes nothing at all in jsoncpp.
      if (value.getString(&begin, &end)) {
        AppendQuotedJson(begin, static_cast<size_t>(end - begin), out);
      }
      return;
    }
    case Json::arrayValue:
    case Json::objectValue: {
      const bool object = value.type() == Json::objectValue;
      out->Put(object ? '{' : '[');
      stack->push_back(Frame{&value, value.begin(), value.end(), 0, object});
      return;
    }
  }
}

// The thread's frames and text, each reached through one call: in a shared
// library every use of a thread_local's address the compiler recomputes is
// a call of __tls_get_addr (of __emutls_get_address below Android API level
// 29). Each address leaves as a value the compiler cannot see through, or
// clang would carry the thread_local into the caller and look it up there.
__attribute__((noinline)) std::vector<Frame>& ThreadFrames() {
  thread_local std::vector<Frame> frames;
  std::vector<Frame>* address = &frames;
  asm("" : "+r"(address));
  return *address;
}

__attribute__((noinline)) TextBuffer& ThreadText() {
  thread_local TextBuffer text;
  TextBuffer* address = &text;
  asm("" : "+r"(address));
  return *address;
}

}  // namespace

void AppendCompactJson(const Json::Value& value, TextBuffer* out) {
  std::vector<Frame>& stack = ThreadFrames();
  stack.clear();
  struct Trim {
    std::vector<Frame>& stack;
    ~Trim() {
      if (stack.capacity() > kKeptFrames) std::vector<Frame>().swap(stack);
    }
  } trim{stack};

  Begin(value, &stack, out);
  while (!stack.empty()) {
    Frame& frame = stack.back();
    if (frame.next == frame.end) {
      out->Put(frame.object ? '}' : ']');
      stack.pop_back();
      continue;
    }
    const Json::Value::const_iterator at = frame.next++;
    if (frame.object) {
      if (frame.index++ > 0) out->Put(',');
      const char* key_end = nullptr;
      const char* key = at.memberName(&key_end);
      AppendQuotedJson(key, static_cast<size_t>(key_end - key), out);
      out->Put(':');
    } else {
      for (const Json::ArrayIndex index = at.index(); frame.index < index; ++frame.index) {
        if (frame.index > 0) out->Put(',');
        AppendLiteral("null", 4, out);
      }
      if (frame.index > 0) out->Put(',');
      ++frame.index;
    }
    Begin(*at, &stack, out);  // may move the frames: `frame` is not used after it
  }
}

std::string CompactJson(const Json::Value& value) {
  TextBuffer& text = ThreadText();
  text.clear();
  struct Trim {
    TextBuffer& text;
    ~Trim() {
      if (text.capacity() > kKeptText) text.Release();
    }
  } trim{text};
  AppendCompactJson(value, &text);
  return text.size() == 0 ? std::string() : std::string(text.data(), text.size());
}

}  // namespace vandrel
