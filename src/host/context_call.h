// Host getters that hand the Android context to a static host method, with
// optional text arguments after it. A null context is reported like a
// missing member ("AppUtils.getAppName context is null") and the host is not
// called: its methods take the context for granted.
#ifndef VANDREL_HOST_CONTEXT_CALL_H
#define VANDREL_HOST_CONTEXT_CALL_H

#include <jni.h>

#include <initializer_list>
#include <optional>
#include <string>

#include "host/host_call.h"

namespace vandrel {

// member(context, texts...) for a method returning a Java string: its UTF-8
// text, "" for a null result or any failure (each reported).
std::string ContextText(JNIEnv* env, const HostMember& member, jobject context,
                        std::initializer_list<const char*> texts = {});

// member(context, texts...) for a method returning a boolean; empty on any
// failure (each reported), so the caller picks its own fallback.
std::optional<bool> ContextBoolean(JNIEnv* env, const HostMember& member, jobject context,
                                   std::initializer_list<const char*> texts = {});

}  // namespace vandrel

#endif  // VANDREL_HOST_CONTEXT_CALL_H
