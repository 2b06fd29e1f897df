// The Android system log, for the few lines that cannot go through the
// host's logger: the logger itself is missing, or the host's cipher is.
#ifndef VANDREL_LOG_SYSTEM_LOG_H
#define VANDREL_LOG_SYSTEM_LOG_H

#include "vandrel_jni_fwd.h"

namespace vandrel {

// Writes the line at error priority under the library's tag. The
// environment is not used; the signature is a ReportLine's.
void ToSystemLog(JNIEnv* env, const char* line);

}  // namespace vandrel

#endif  // VANDREL_LOG_SYSTEM_LOG_H
