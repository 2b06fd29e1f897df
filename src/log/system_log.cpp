/*
 * Passes one line to the Android log, percent signs kept literal.
 */
#include "log/system_log.h"

#include <android/log.h>

#include "vandrel_log_tag.h"

namespace vandrel {

void ToSystemLog(JNIEnv*, const char* line) {
  __android_log_print(ANDROID_LOG_ERROR, kLogTag, "%s", line);
}

}  // namespace vandrel
