// RequestKit: attaching the common parameters to a request and opening
// response envelopes, for native callers. Nothing here is logged.
//
// A response envelope is a JSON object whose member "p" is a sealed payload
// text (see AesUtils). Errors of the JSON model (a request that cannot take
// the member "common", an envelope without a string "p") reach the caller as
// Json::LogicError; whatever was taken from the JVM is released first.
#ifndef VANDREL_COMMON_REQUEST_KIT_H
#define VANDREL_COMMON_REQUEST_KIT_H

#include <jni.h>
#include <json/json.h>

#include <string>

#include "vandrel_export.h"

class VANDREL_API RequestKit {
 public:
  // The request (read as standard UTF-8; null or empty gives null) with its
  // member "common" set to a copy of the common map taken now.
  static Json::Value HandleRequest(JNIEnv* env, jstring request);
  // The envelope {"p":"<sealed>"} of the request's compact JSON (as
  // HandleRequest builds it) sealed under the key.
  static std::string EncryptRequest2(JNIEnv* env, jobject context, jstring key, jstring request);
  // The opened member "p" of a response envelope.
  static std::string DecryptResponse2(JNIEnv* env, jobject context, jstring key, jstring response);
};

#endif  // VANDREL_COMMON_REQUEST_KIT_H
