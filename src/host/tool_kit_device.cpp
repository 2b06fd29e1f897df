// ToolKit: the device's attributes: identifier, network type, emulator state
// from the host, and four Android system properties.
#include <jni.h>
#include <sys/system_properties.h>

#include <array>
#include <cstdint>
#include <string>

#include "host/host_call.h"
#include "host/tool_kit.h"

namespace {

using vandrel::HostMethod;
using vandrel::kContextToBoolean;
using vandrel::kContextToString;

constexpr char kDeviceInfoUtils[] = "cn/qbex/support/device/DeviceInfoUtils";
constexpr char kDeviceInfoMissing[] = "DeviceInfoUtils clz is null";

// The device identifier's missing class is reported under its historical name.
constexpr auto kAndroidDeviceId =
    HostMethod(kDeviceInfoUtils, "getAndroidDeviceId", kContextToString, "UUIDUtils clz is null");
constexpr auto kNetworkType =
    HostMethod(kDeviceInfoUtils, "getNetworkType", kContextToString, kDeviceInfoMissing);
constexpr auto kIsEmulator =
    HostMethod(kDeviceInfoUtils, "isEmulator", kContextToBoolean, kDeviceInfoMissing);

// The value of a system property; "" when it is not set. The buffer is
// larger than the platform's longest value.
std::string SystemProperty(const char* name) {
  std::array<char, 128> value{};
  __system_property_get(name, value.data());
  value.back() = '\0';
  return std::string(value.data());
}

}  // namespace

std::string ToolKit::GetAndroidDeviceId(JNIEnv* env, jobject context) {
  return vandrel::ContextText(env, kAndroidDeviceId, context);
}

int32_t ToolKit::GetNetworkType(JNIEnv* env, jobject context) {
  return String2Int(vandrel::ContextText(env, kNetworkType, context));
}

bool ToolKit::IsEmulator(JNIEnv* env, jobject context) {
  // Unknown counts as an emulator.
  return vandrel::ContextBoolean(env, kIsEmulator, context).value_or(true);
}

std::string ToolKit::GetDeviceSoftwareVersion() {
  return SystemProperty("ro.build.version.release");
}

std::string ToolKit::GetDeviceModel() { return SystemProperty("ro.product.model"); }

std::string ToolKit::GetDeviceManufacturer() { return SystemProperty("ro.product.manufacturer"); }

std::string ToolKit::GetMobileBrand() { return SystemProperty("ro.product.brand"); }
