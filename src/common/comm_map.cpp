#include "common/comm_map.h"

#include "jsontext/json_tree.h"

CommMap::CommMap() : Json::Value(Json::nullValue) {}

// Native code may have put a value of any depth in the map; the exit-time
// destruction runs on whatever thread ends the process.
CommMap::~CommMap() { vandrel::DismantleJson(*this); }

CommMap* CommMap::GetInstance() {
  // Constructed once, even when several threads ask first at the same time;
  // its destruction is registered as an exit-time action of the library.
  static CommMap instance;
  return &instance;
}

std::mutex& CommMap::Mutex() {
  static std::mutex mutex;
  return mutex;
}

Json::Value CommMap::Snapshot() const {
  const std::lock_guard<std::mutex> lock(Mutex());
  return vandrel::CopyJson(*this);  // the map may be deep: jsoncpp's copy recurses
}
