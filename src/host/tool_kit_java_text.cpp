// ToolKit: Java strings and native text.
#include <string>

#include "host/tool_kit.h"
#include "jnisupport/java_text.h"

jstring ToolKit::GetJString(JNIEnv* env, const char* text) {
  if (env == nullptr) return nullptr;
  return vandrel::NewJavaString(env, text).Release();
}

std::string ToolKit::JString2String(JNIEnv* env, jstring text) {
  if (env == nullptr) return {};
  return vandrel::JavaStringUtf8(env, text).value_or(std::string());
}

jbyteArray ToolKit::GetJByteArray(JNIEnv*, const char*) { return nullptr; }
