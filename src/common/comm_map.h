// The process-wide map of common parameters: facts about the game and the
// device that travel with every sealed request under the member "common".
//
// The instance is a Json::Value: null until its first member access, then an
// object of strings, integers and nulls whose members are kept (and written)
// in byte order of their keys. Member access by key inserts a missing key
// with the value null, also when only reading.
//
// Threads: the library holds Mutex() around every use of the map it makes;
// native code that touches the instance takes it too (std::lock_guard on
// CommMap::Mutex()). Snapshot() takes it for a copy.
#ifndef VANDREL_COMMON_COMM_MAP_H
#define VANDREL_COMMON_COMM_MAP_H

#include <jni.h>
#include <json/json.h>

#include <mutex>

#include "vandrel_export.h"

class VANDREL_API CommMap : public Json::Value {
 public:
  // The one instance, owned by the library (never delete it): created (as
  // null) by the first call from any thread, destroyed when the library is
  // unloaded or the process ends.
  static CommMap* GetInstance();

  // Guards the instance's value.
  static std::mutex& Mutex();

  // A deep copy of the whole map, taken under the mutex without recursion
  // (native code may have nested a value in it to any depth). Throws
  // std::bad_alloc.
  Json::Value Snapshot() const;

  // Start-up collection: sets the sixteen collected members (see profile.cpp)
  // from the host, in a fixed order. Takes the mutex itself; it is not held
  // while the host is called.
  void Init(JNIEnv* env, jobject context);

  CommMap();
  ~CommMap();
  CommMap(const CommMap&) = delete;
  CommMap& operator=(const CommMap&) = delete;
  using Json::Value::operator=;
};

#endif  // VANDREL_COMMON_COMM_MAP_H
