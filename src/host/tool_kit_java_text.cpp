// ToolKit: Java strings and native text.
#include <new>
#include <optional>
#include <string>
#include <utility>

#include "host/tool_kit.h"
#include "jnisupport/java_text.h"

jstring ToolKit::GetJString(JNIEnv* env, const char* text) {
  if (env == nullptr) return nullptr;
  return vandrel::NewJavaString(env, text).Release();
}

std::string ToolKit::JString2String(JNIEnv* env, jstring text) {
  if (env == nullptr) return {};
  std::optional<std::string> utf8 = vandrel::JavaStringUtf8(env, text);
  // Out of memory: an empty text would pass for the string's own.
  if (!utf8) throw std::bad_alloc();
  return std::move(*utf8);
}

jbyteArray ToolKit::GetJByteArray(JNIEnv*, const char*) { return nullptr; }
