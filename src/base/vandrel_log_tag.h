#ifndef VANDREL_BASE_VANDREL_LOG_TAG_H
#define VANDREL_BASE_VANDREL_LOG_TAG_H

namespace vandrel {

// Tag of every line, for the Android system log and for the Java logger.
inline constexpr char kLogTag[] = "vandrel_jni";

}  // namespace vandrel

#endif  // VANDREL_BASE_VANDREL_LOG_TAG_H
