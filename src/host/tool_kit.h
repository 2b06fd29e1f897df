// ToolKit: conversions between Java strings, native text and JSON, and the
// readers of the application and device attributes of the common profile.
//
// Native text is a std::string of UTF-8 bytes. All operations are static and
// keep no state; those taking a JNIEnv* run on the thread that owns it and
// leave no Java exception pending.
#ifndef VANDREL_HOST_TOOL_KIT_H
#define VANDREL_HOST_TOOL_KIT_H

#include <jni.h>
#include <json/json.h>

#include <cstdint>
#include <string>

#include "jsontext/json_too_deep_error.h"  // JsonTooDeepError, which ToJsonObject throws
#include "vandrel_export.h"

class VANDREL_API ToolKit {
 public:
  // --- Java strings and native text ---

  // A new Java string (local reference) decoded as UTF-8 from the text up to
  // its first zero byte, exactly as new String(bytes, UTF_8) decodes it; a
  // null text gives an empty string. Null only when the JVM cannot allocate
  // it; no exception is left pending.
  static jstring GetJString(JNIEnv* env, const char* text);
  // The standard UTF-8 bytes of a Java string, exactly as
  // String.getBytes(UTF_8) gives them, up to its first U+0000. A null
  // environment or string gives an empty text. Throws std::bad_alloc when
  // the text cannot be made, rather than give an empty one.
  static std::string JString2String(JNIEnv* env, jstring text);
  // Always a null array reference; kept for callers that link against it.
  static jbyteArray GetJByteArray(JNIEnv* env, const char* text);

  // --- Text and JSON ---

  // The leading decimal integer of a text (blanks, optional sign, digits),
  // 0 when there is none, clamped to the 32-bit range.
  static int32_t String2Int(const std::string& text);
  // The compact JSON text of a value: no whitespace, members in byte order of
  // their keys, every non-ASCII character escaped, no comments. Written
  // without recursion, so a value nested however deep needs no more stack
  // than a flat one. Throws std::bad_alloc.
  static std::string ToJsonString(const Json::Value& value);
  // The value a lenient read of the text builds (comments and trailing commas
  // accepted, any top-level value, text after it ignored): null when the text
  // holds no value, the part read so far when it breaks off. Throws
  // Json::RuntimeError when the text nests deeper than 1000 levels, and
  // JsonTooDeepError (also a Json::RuntimeError) when the stack this thread
  // has left cannot hold the levels it nests; strict JSON is read without
  // stack per level, so only other text (comments, trailing commas, ...)
  // can meet that.
  static Json::Value ToJsonObject(const std::string& text);
  // Empties a value to null without recursion, innermost levels first.
  // Destroying a deep value the usual way recurses once per level (and may
  // need more stack than reading it did); this needs no stack per level.
  static void DismantleJson(Json::Value& value) noexcept;
  // The bytes of a text in reverse order, in a new array that the caller
  // releases with delete[]; a null text gives an empty text.
  static char* StrReverse(const char* text);

  // --- Application and device attributes ---
  // Each reads afresh on every call. A missing host class is logged through
  // Logger::E with its fixed line and gives the fallback named here; so does
  // a missing method or field, a host method that throws and a null context.

  static std::string GetAppName(JNIEnv* env, jobject context);          // ""
  static std::string GetPackageName(JNIEnv* env, jobject context);      // ""
  static std::string GetServerVersion(JNIEnv* env);                     // ""
  static std::string GetClientVersion(JNIEnv* env);                     // ""
  static std::string GetVersionName(JNIEnv* env, jobject context);      // ""
  static std::string GetVersionCode(JNIEnv* env, jobject context);      // ""
  static std::string GetAndroidDeviceId(JNIEnv* env, jobject context);  // ""
  static int32_t GetNetworkType(JNIEnv* env, jobject context);          // 0
  static bool IsEmulator(JNIEnv* env, jobject context);                 // true

  // Android system properties; an unset property gives "".
  static std::string GetDeviceSoftwareVersion();  // ro.build.version.release
  static std::string GetDeviceModel();            // ro.product.model
  static std::string GetDeviceManufacturer();     // ro.product.manufacturer
  static std::string GetMobileBrand();            // ro.product.brand
};

#endif  // VANDREL_HOST_TOOL_KIT_H
