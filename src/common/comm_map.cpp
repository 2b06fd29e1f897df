#include "common/comm_map.h"

CommMap::CommMap() : Json::Value(Json::nullValue) {}

CommMap::~CommMap() = default;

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
  return Json::Value(static_cast<const Json::Value&>(*this));
}
