// Host-build stand-in for the Android system log: the priorities and the one
// call the library uses. Lines go to the process's standard error.
#ifndef VANDREL_PLATFORM_ANDROID_LOG_H
#define VANDREL_PLATFORM_ANDROID_LOG_H

#ifdef __cplusplus
extern "C" {
#endif

typedef enum android_LogPriority {
  ANDROID_LOG_UNKNOWN = 0,
  ANDROID_LOG_DEFAULT,
  ANDROID_LOG_VERBOSE,
  ANDROID_LOG_DEBUG,
  ANDROID_LOG_INFO,
  ANDROID_LOG_WARN,
  ANDROID_LOG_ERROR,
  ANDROID_LOG_FATAL,
  ANDROID_LOG_SILENT,
} android_LogPriority;

// Writes "<letter>/<tag>: <text>\n" as one write, letter V D I W E F for
// priorities 2 to 7. Returns the number of bytes written, or a negative value.
int __android_log_print(int prio, const char* tag, const char* fmt, ...)
    __attribute__((format(printf, 3, 4)));

#ifdef __cplusplus
}
#endif

#endif  // VANDREL_PLATFORM_ANDROID_LOG_H
