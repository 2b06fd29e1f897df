// The C++ steps of sealing a request and opening a response, on the request
// texts of JobBench, without the JVM: where invokeJob's time goes.
//
//   job_parse/ours       ToolKit::ToJsonObject of the request text (its strict
//                        reader, which takes standard JSON)
//   job_parse/jsoncpp    the same text through ToolKit's jsoncpp road (the
//                        reader that defines the value, behind its stack check)
//   job_parse/reused     jsoncpp's read with one CharReader kept across calls
//   job_common/ours      CommMap::Snapshot (the sixteen members) set as "common"
//                        of an object (the same work at every size)
//   job_write/ours       ToolKit::ToJsonString of the request with "common"
//   job_write/reused     the same text from one StreamWriter kept across calls
//   job_seal/ours        AesUtils::Encrypt of the compact text
//   job_open/ours        AesUtils::Decrypt of the sealed text
//   job_open/utf16       the same opening from the text's UTF-16 units, as
//                        parseJob decodes the digits out of a Java string
//   job_text/utf8        the request's UTF-16 units to UTF-8, as invokeJob
//                        converts a Java string (Utf8FromUtf16)
//   job_text/ascii       the opened text's plain-ASCII scan, which lets a
//                        result go to NewStringUTF as it stands
//   job_invoke/ours      all of invokeJob's C++ steps with debug off: parse,
//                        "common", write, seal (no JNI)
//   job_road/jsoncpp     the jsoncpp road: parse, "common" set, write
//   job_road/ours        the request road: the text of "common" from the
//                        map's snapshot, then the request's compact text
//                        with it in one pass (no Json::Value tree)
//   job_road/alone       the request road alone, the text of "common" made
//                        before (what a call costs once that text is kept)
//   job_invoke/road      invokeJob's C++ steps on the request road: road, seal
// Throughput counts the request text's bytes (the sealed text's for open).
// The job_road and job_invoke rows also count heap allocations per call
// (the counter "allocs", alloc_count.h); the job_road rows run at 1 MiB too.
#include <benchmark/benchmark.h>
#include <json/json.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>

#include "alloc_count.h"
#include "bench_support.h"
#include "codec/hex_core.h"
#include "codec/utf_transcode.h"
#include "jsontext/compact_json.h"
#include "jsontext/compact_request.h"
#include "common/comm_map.h"
#include "crypto/aes_utils.h"
#include "crypto/sealed_text.h"
#include "host/lenient_json_reader.h"
#include "host/tool_kit.h"
#include "request_text.h"
#include "summary.h"

namespace bench {
namespace {

constexpr int64_t kSizes[] = {256, 4096, 65536};
constexpr int64_t kLargeSize = 1 << 20;
constexpr unsigned char kKey[] = "0123456789abcdefXYZ";

// The sixteen members the start-up profile collects, with the stand-in
// host's answers.
void FillCommonMap() {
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

Json::Value WithCommon(const std::string& request) {
  Json::Value value = ToolKit::ToJsonObject(request);
  value["common"] = CommMap::GetInstance()->Snapshot();
  return value;
}

using HeapText = std::unique_ptr<char, decltype(&std::free)>;

void Finish(benchmark::State& state, std::size_t n) {
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(n));
}

std::string Request(const benchmark::State& state) {
  FillCommonMap();
  return RequestText(static_cast<std::size_t>(state.range(0)));
}

void Parse(benchmark::State& state) {
  const std::string request = Request(state);
  for (auto _ : state) benchmark::DoNotOptimize(ToolKit::ToJsonObject(request));
  Finish(state, request.size());
}

void ParseJsoncpp(benchmark::State& state) {
  const std::string request = Request(state);
  for (auto _ : state) benchmark::DoNotOptimize(vandrel::ReadLenientJson(request));
  Finish(state, request.size());
}

void ParseReused(benchmark::State& state) {
  const std::string request = Request(state);
  Json::CharReaderBuilder builder;
  builder["collectComments"] = false;
  const std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
  for (auto _ : state) {
    Json::Value value;
    reader->parse(request.data(), request.data() + request.size(), &value, nullptr);
    benchmark::DoNotOptimize(value);
  }
  Finish(state, request.size());
}

// The copy of the map set on an object, and that object's end: the same at
// every size.
void Common(benchmark::State& state) {
  const std::string request = Request(state);
  for (auto _ : state) {
    Json::Value value(Json::objectValue);
    value["common"] = CommMap::GetInstance()->Snapshot();
    benchmark::DoNotOptimize(value);
  }
  Finish(state, request.size());
}

void Write(benchmark::State& state) {
  const std::string request = Request(state);
  const Json::Value value = WithCommon(request);
  for (auto _ : state) benchmark::DoNotOptimize(ToolKit::ToJsonString(value));
  Finish(state, request.size());
}

void WriteReused(benchmark::State& state) {
  const std::string request = Request(state);
  const Json::Value value = WithCommon(request);
  Json::StreamWriterBuilder builder;
  builder["indentation"] = "";
  builder["commentStyle"] = "None";
  const std::unique_ptr<Json::StreamWriter> writer(builder.newStreamWriter());
  if (ToolKit::ToJsonString(value) != [&] {
        std::ostringstream out;
        writer->write(value, &out);
        return out.str();
      }()) {
    state.SkipWithError("the reused writer's text differs from ToJsonString's");
    return;
  }
  for (auto _ : state) {
    std::ostringstream out;
    writer->write(value, &out);
    benchmark::DoNotOptimize(out.str());
  }
  Finish(state, request.size());
}

void Seal(benchmark::State& state) {
  const std::string request = Request(state);
  const std::string json = ToolKit::ToJsonString(WithCommon(request));
  for (auto _ : state) {
    HeapText sealed(AesUtils::Encrypt(json.c_str(), kKey), &std::free);
    benchmark::DoNotOptimize(sealed.get());
  }
  Finish(state, request.size());
}

void Open(benchmark::State& state) {
  const std::string request = Request(state);
  const std::string json = ToolKit::ToJsonString(WithCommon(request));
  const HeapText sealed(AesUtils::Encrypt(json.c_str(), kKey), &std::free);
  {
    const HeapText plain(AesUtils::Decrypt(sealed.get(), kKey), &std::free);
    if (!plain || json != plain.get()) {
      state.SkipWithError("opening the sealed text does not give the text back");
      return;
    }
  }
  for (auto _ : state) {
    HeapText plain(AesUtils::Decrypt(sealed.get(), kKey), &std::free);
    benchmark::DoNotOptimize(plain.get());
  }
  Finish(state, std::strlen(sealed.get()));
}

std::u16string Units(const std::string& ascii) { return std::u16string(ascii.begin(), ascii.end()); }

bool ReadUnits(const void* source, size_t first, size_t count, uint8_t* out) {
  return vandrel::HexDecodeTo(static_cast<const char16_t*>(source) + first, count / 2, out);
}

void OpenUtf16(benchmark::State& state) {
  const std::string request = Request(state);
  const std::string json = ToolKit::ToJsonString(WithCommon(request));
  const HeapText sealed(AesUtils::Encrypt(json.c_str(), kKey), &std::free);
  const std::u16string units = Units(sealed.get());
  {
    const HeapText plain(vandrel::OpenSealedText(units.size(), ReadUnits, units.data(), kKey),
                         &std::free);
    if (!plain || json != plain.get()) {
      state.SkipWithError("opening the UTF-16 text does not give the text back");
      return;
    }
  }
  for (auto _ : state) {
    HeapText plain(vandrel::OpenSealedText(units.size(), ReadUnits, units.data(), kKey), &std::free);
    benchmark::DoNotOptimize(plain.get());
  }
  Finish(state, units.size());
}

void TextToUtf8(benchmark::State& state) {
  const std::u16string units = Units(Request(state));
  std::string out(3 * units.size(), '\0');
  for (auto _ : state) {
    benchmark::DoNotOptimize(vandrel::Utf8FromUtf16(units.data(), units.size(), out.data()));
    benchmark::ClobberMemory();
  }
  Finish(state, units.size());
}

void TextAsciiScan(benchmark::State& state) {
  const std::string json = ToolKit::ToJsonString(WithCommon(Request(state)));
  for (auto _ : state) benchmark::DoNotOptimize(vandrel::PlainAsciiLength(json.data(), json.size()));
  Finish(state, json.size());
}

// invokeJob between taking the request's bytes and making the Java string.
void Invoke(benchmark::State& state) {
  const std::string request = Request(state);
  const AllocationCount allocations;
  for (auto _ : state) {
    Json::Value value = ToolKit::ToJsonObject(request);
    value["common"] = CommMap::GetInstance()->Snapshot();
    const std::string json = ToolKit::ToJsonString(value);  // no debug line: debug is off
    HeapText sealed(AesUtils::Encrypt(json.c_str(), kKey), &std::free);
    benchmark::DoNotOptimize(sealed.get());
  }
  allocations.Finish(state);
  Finish(state, request.size());
}

void RoadJsoncpp(benchmark::State& state) {
  const std::string request = Request(state);
  const AllocationCount allocations;
  for (auto _ : state) {
    Json::Value value = ToolKit::ToJsonObject(request);
    value["common"] = CommMap::GetInstance()->Snapshot();
    benchmark::DoNotOptimize(ToolKit::ToJsonString(value));
  }
  allocations.Finish(state);
  Finish(state, request.size());
}

// The road's text of a request with "common", or empty where it leaves the
// request to jsoncpp.
std::string RoadText(const std::string& request) {
  const std::string common = vandrel::CompactJson(CommMap::GetInstance()->Snapshot());
  std::string json;
  if (vandrel::WriteCompactRequest(request, common, &json) != vandrel::CompactRequest::kWritten) {
    json.clear();
  }
  return json;
}

bool RoadWritesJsoncppText(benchmark::State& state, const std::string& request) {
  if (RoadText(request) == ToolKit::ToJsonString(WithCommon(request))) return true;
  state.SkipWithError("the road's text differs from the jsoncpp road's");
  return false;
}

void RoadOurs(benchmark::State& state) {
  const std::string request = Request(state);
  if (!RoadWritesJsoncppText(state, request)) return;
  const AllocationCount allocations;
  for (auto _ : state) benchmark::DoNotOptimize(RoadText(request));
  allocations.Finish(state);
  Finish(state, request.size());
}

void RoadAlone(benchmark::State& state) {
  const std::string request = Request(state);
  if (!RoadWritesJsoncppText(state, request)) return;
  const std::string common = vandrel::CompactJson(CommMap::GetInstance()->Snapshot());
  const AllocationCount allocations;
  for (auto _ : state) {
    std::string json;
    vandrel::WriteCompactRequest(request, common, &json);
    benchmark::DoNotOptimize(json);
  }
  allocations.Finish(state);
  Finish(state, request.size());
}

void InvokeRoad(benchmark::State& state) {
  const std::string request = Request(state);
  if (!RoadWritesJsoncppText(state, request)) return;
  const AllocationCount allocations;
  for (auto _ : state) {
    const std::string json = RoadText(request);
    HeapText sealed(AesUtils::Encrypt(json.c_str(), kKey), &std::free);
    benchmark::DoNotOptimize(sealed.get());
  }
  allocations.Finish(state);
  Finish(state, request.size());
}

void Register(const char* name, void (*fn)(benchmark::State&)) {
  benchmark::RegisterBenchmark(name, fn)->Arg(kSizes[0])->Arg(kSizes[1])->Arg(kSizes[2]);
}

// The road's rows also at 1 MiB: cost per byte and allocations per call
// where a thread no longer keeps its scratch.
void RegisterRoad(const char* name, void (*fn)(benchmark::State&)) {
  benchmark::RegisterBenchmark(name, fn)
      ->Arg(kSizes[0])->Arg(kSizes[1])->Arg(kSizes[2])->Arg(kLargeSize);
}

}  // namespace

void RegisterPayload() {
  Register("job_parse/ours", Parse);
  Register("job_parse/jsoncpp", ParseJsoncpp);
  Register("job_parse/reused", ParseReused);
  Register("job_common/ours", Common);
  Register("job_write/ours", Write);
  Register("job_write/reused", WriteReused);
  Register("job_seal/ours", Seal);
  Register("job_open/ours", Open);
  Register("job_open/utf16", OpenUtf16);
  Register("job_text/utf8", TextToUtf8);
  Register("job_text/ascii", TextAsciiScan);
  Register("job_invoke/ours", Invoke);
  RegisterRoad("job_road/jsoncpp", RoadJsoncpp);
  RegisterRoad("job_road/ours", RoadOurs);
  RegisterRoad("job_road/alone", RoadAlone);
  Register("job_invoke/road", InvokeRoad);
  for (const char* group : {"job_parse", "job_common", "job_write", "job_seal", "job_open",
                            "job_invoke"}) {
    AddSolo({group, "ours"});
  }
  AddSolo({"job_open", "utf16"});
  AddSolo({"job_text", "utf8"});
  AddSolo({"job_text", "ascii"});
  AddSolo({"job_parse", "reused"});
  AddSolo({"job_write", "reused"});
  AddSolo({"job_road", "alone"});
  AddPair({"job_parse", "reused", "ours"});
  AddPair({"job_parse", "ours", "jsoncpp"});
  AddPair({"job_write", "reused", "ours"});
  AddPair({"job_road", "ours", "jsoncpp"});
  AddPair({"job_invoke", "road", "ours"});
}

}  // namespace bench
