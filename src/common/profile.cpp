#include "common/comm_map.h"

// Filled in with the start-up collection.
void CommMap::Init(JNIEnv*, jobject) {}
