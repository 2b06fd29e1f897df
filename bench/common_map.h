// The sixteen members the start-up profile collects, with the stand-in
// host's answers: the map the job benchmarks' requests get as "common".
#ifndef VANDREL_BENCH_COMMON_MAP_H
#define VANDREL_BENCH_COMMON_MAP_H

#include <mutex>

#include "common/comm_map.h"

namespace bench {

inline void FillCommonMap() {
  static std::once_flag once;
  std::call_once(once, [] {
    const std::lock_guard<std::mutex> lock(CommMap::Mutex());
    CommMap& map = *CommMap::GetInstance();
    map["gcp_code"] = "gcp-100";
    map["game_code"] = "game-200";
    map["game_name"] = "Demo Game";
    map["package_name"] = "cn.qbex.demo";
    map["server_version"] = "5.0.2";
    map["client_version"] = "5.0.2.13";
    map["game_version"] = "2.3.1";
    map["simulator"] = 0;
    map["aid"] = "";
    map["android_id"] = "a1b2c3d4e5f60718";
    map["network"] = 4;
    map["os"] = 1;
    map["os_version"] = "13";
    map["mobile_model"] = "Pixel 7";
    map["mobile_mfrs"] = "Google";
    map["mobile_brand"] = "google";
  });
}

}  // namespace bench

#endif  // VANDREL_BENCH_COMMON_MAP_H
