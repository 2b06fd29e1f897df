// RequestKit: attaching the common parameters to a request and opening
// response envelopes, for native callers. Nothing here is logged.
//
// A response envelope is a JSON object whose member "p" is a sealed payload
// text (see AesUtils). Errors of the JSON model (a request that cannot take
// the member "common", an envelope without a string "p") reach the caller as
// Json::LogicError, and text nested deeper than 1000 levels, or deeper than
// the calling thread's stack has room for (JsonTooDeepError, see ToolKit),
// as Json::RuntimeError, and a text that cannot be taken from the JVM or
// sealed or opened for want of memory as std::bad_alloc (never an empty or a
// smaller text); whatever was taken from the JVM is released first.
// The value HandleRequest returns is the caller's: a deep one is best freed
// with ToolKit::DismantleJson on a small stack.
// A null key, or one shorter than 16 bytes, gives an empty text.
#ifndef VANDREL_COMMON_REQUEST_KIT_H
#define VANDREL_COMMON_REQUEST_KIT_H

#include <jni.h>
#include <json/json.h>

#include <string>

#include "vandrel_export.h"

class VANDREL_API RequestKit {
 public:
  // The request (read as standard UTF-8; null, empty or non-JSON text gives
  // an empty object) with its member "common" set to a copy of the common
  // map taken now. Throws Json::LogicError for a top level that is not an
  // object.
  static Json::Value HandleRequest(JNIEnv* env, jstring request);
  // The envelope {"p":"<sealed>"} of the request's compact JSON (as
  // HandleRequest builds it) sealed under the key; "" for an unusable key.
  // The context is not read.
  static std::string EncryptRequest2(JNIEnv* env, jobject context, jstring key, jstring request);
  // The opened member "p" of a response envelope; "" for an unusable key,
  // whatever the response. Throws Json::LogicError when the response (a
  // null one too) is not an object with a string member "p". The context is
  // not read.
  static std::string DecryptResponse2(JNIEnv* env, jobject context, jstring key, jstring response);
};

#endif  // VANDREL_COMMON_REQUEST_KIT_H
