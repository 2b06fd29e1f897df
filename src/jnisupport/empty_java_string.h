// The safe result of a native that returns a string: an empty Java string,
// on every path. Normally a new one; when the JVM cannot make even that (its
// heap is used up), a reference to the one the load hook kept, so that no
// native returns null to Java.
#ifndef VANDREL_JNISUPPORT_EMPTY_JAVA_STRING_H
#define VANDREL_JNISUPPORT_EMPTY_JAVA_STRING_H

#include <jni.h>

namespace vandrel {

// Keeps an empty string (one global reference) for the JVM's worst hour;
// the load hook calls it, the unload hook drops it again.
void KeepEmptyJavaString(JNIEnv* env) noexcept;
void DropEmptyJavaString(JNIEnv* env) noexcept;

// A new local reference to an empty string, and no exception pending. Null
// only when the JVM cannot make one and none was kept (a library that other
// native code loaded without its load hook).
jstring EmptyJavaString(JNIEnv* env) noexcept;

}  // namespace vandrel

#endif  // VANDREL_JNISUPPORT_EMPTY_JAVA_STRING_H
