// Host-build stand-in for Android's system properties, read from the file
// named by VANDREL_BUILD_PROP (lines "key=value", '#' starts a comment line).
#ifndef VANDREL_PLATFORM_SYSTEM_PROPERTIES_H
#define VANDREL_PLATFORM_SYSTEM_PROPERTIES_H

#ifdef __cplusplus
extern "C" {
#endif

#define PROP_NAME_MAX 32
#define PROP_VALUE_MAX 92

// Copies the value of `name` into `value` (at most PROP_VALUE_MAX bytes with
// its zero byte) and returns its length; an unknown name gives "" and 0.
int __system_property_get(const char* name, char* value);

#ifdef __cplusplus
}
#endif

#endif  // VANDREL_PLATFORM_SYSTEM_PROPERTIES_H
