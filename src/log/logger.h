// The logging bridge: hands log lines to the host SDK's Java logger,
// cn/qbex/vandrel/base/utils/Logger, which decides where they go.
//
// Every operation takes the calling thread's JNI environment and a UTF-8
// message, adds nothing to it (no level letter, time or prefix) and returns
// nothing. The class and method are looked up on every call. When the host
// logger class is missing, the one line "Logger clz is null" goes to the
// Android system log instead and the message is dropped.
#ifndef VANDREL_LOG_LOGGER_H
#define VANDREL_LOG_LOGGER_H

#include <atomic>
#include <string>

#include "vandrel_export.h"
#include "vandrel_jni_fwd.h"

class VANDREL_API Logger {
 public:
  // Debug line, Logger.d(tag, message); only while is_debug is set.
  static void D(JNIEnv* env, const std::string& message);
  // Information line, Logger.i(tag, message).
  static void I(JNIEnv* env, const std::string& message);
  // Error line, Logger.e(tag, message).
  static void E(JNIEnv* env, const std::string& message);
  // Logger.logHandler(message): the message alone, without a tag.
  static void LogHandler(JNIEnv* env, const std::string& message);

  // True from load until initSdkDrive sets it to the host's debug switch.
  // One byte, read and written without tearing from any thread.
  static std::atomic<bool> is_debug;
};

#endif  // VANDREL_LOG_LOGGER_H
