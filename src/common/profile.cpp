// The start-up collection of the common parameters.
#include <json/json.h>

#include <array>
#include <mutex>
#include <utility>

#include "common/comm_map.h"
#include "host/params_kit.h"
#include "host/tool_kit.h"
#include "jsontext/json_tree.h"

namespace {

struct Collected {
  const char* key;
  Json::Value value;
};

}  // namespace

void CommMap::Init(JNIEnv* env, jobject context) {
  // The host is asked in this order (the elements of a braced list are
  // evaluated in order); its answers, and any lines its readers log, come in
  // the same order. No lock is held meanwhile.
  std::array<Collected, 16> profile{{
      {"gcp_code", ParamsKit::GetGcpCode(env, context)},
      {"game_code", ParamsKit::GetGameCode(env, context)},
      {"game_name", ToolKit::GetAppName(env, context)},
      {"package_name", ToolKit::GetPackageName(env, context)},
      {"server_version", ToolKit::GetServerVersion(env)},
      {"client_version", ToolKit::GetClientVersion(env)},
      {"game_version", ToolKit::GetVersionName(env, context)},
      {"simulator", ToolKit::IsEmulator(env, context) ? 1 : 0},
      {"aid", ""},
      {"android_id", ToolKit::GetAndroidDeviceId(env, context)},
      {"network", ToolKit::GetNetworkType(env, context)},
      {"os", 1},
      {"os_version", ToolKit::GetDeviceSoftwareVersion()},
      {"mobile_model", ToolKit::GetDeviceModel()},
      {"mobile_mfrs", ToolKit::GetDeviceManufacturer()},
      {"mobile_brand", ToolKit::GetMobileBrand()},
  }};

  // Assigned in one go, so a copy taken meanwhile sees either the whole
  // earlier profile or the whole new one. Other members stay as they are.
  // Swapped in, not copied: nothing can fail half-way for want of memory
  // once the sixteen members exist (only the first run adds them); what
  // native code had put under a collected key is dismantled.
  const std::lock_guard<std::mutex> lock(Mutex());
  for (Collected& member : profile)
    vandrel::ReplaceJson((*this)[member.key], std::move(member.value));
}
