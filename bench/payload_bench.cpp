// The C++ steps of sealing a request and opening a response, on the request
// texts of JobBench, without the JVM: where invokeJob's time goes, and what
// it allocates.
//
//   job_invoke/ours      invokeJob's C++ steps as it runs them (debug off):
//                        WriteRequestJson with room for the sealed form,
//                        into the buffer a thread keeps, then SealInPlace
//                        where the text was written
//   job_invoke/thread    the same as ours on a thread of its own (not the
//                        process's first), as the natives are called
//   job_invoke/capi      vandrel_seal (the C interface) of the same request,
//                        then vandrel_free: what native code pays
//   job_invoke/copy      the same as ours, sealed by AesUtils::Encrypt into a new
//                        buffer the text is copied to
//   job_invoke/jsoncpp   the steps before the request road: ToolKit::ToJsonObject,
//                        the map's copy set as "common", jsoncpp's writer,
//                        AesUtils::Encrypt
//   job_road/ours        WriteRequestJson: the map's text from the map, the
//                        request road
//   job_road/jsoncpp     the jsoncpp road: ToJsonObject, the map's copy set
//                        as "common", jsoncpp's writer
//   job_invoke_order/ours, job_road_order/ours, job_road_order/jsoncpp
//                        the same on the order-like request (nested items,
//                        CJK names, a real in every fourth item)
//   job_road_pretty/ours, /jsoncpp  the order-like request indented by
//                        jsoncpp's writer (whitespace between the tokens)
//   job_common/ours      the map's text, written from the map (AppendCommonText)
//   job_common/snapshot  the map's copy (CommMap::Snapshot) and its text:
//                        what the road was given before
//   job_parse/ours       ToolKit::ToJsonObject of the request text (its strict
//                        reader, which takes standard JSON)
//   job_parse/jsoncpp    the same text through ToolKit's jsoncpp road (the
//                        reader that defines the value, for what the strict
//                        one leaves)
//   job_write/ours       ToolKit::ToJsonString (the compact writer) of the
//                        request with "common"
//   job_write/jsoncpp    jsoncpp's StreamWriter, kept across calls, of the same
//   job_seal/inplace     SealInPlace of the compact text, in a buffer that
//                        has the room
//   job_seal/ours        AesUtils::Encrypt of the compact text
//   job_open/ours        AesUtils::Decrypt of the sealed text
//   job_open/utf16       the same opening from the text's UTF-16 units, as
//                        parseJob decodes the digits out of a Java string
//   job_text/utf8        the request's UTF-16 units to UTF-8, as invokeJob
//                        converts a Java string (Utf8FromUtf16)
//   job_text/ascii       the opened text's plain-ASCII scan, which lets a
//                        result go to NewStringUTF as it stands
//   json_real/write      WriteJsonReal of 0.85 (jsoncpp's "%.17g" text)
//   json_real/read_short, json_real/read_17_digits
//                        ReadJsonReal of "0.85" and of "0.84999999999999998"
// Throughput counts the request text's bytes (the sealed text's for open).
// The job_invoke, job_road and job_common rows also count heap allocations
// per call (the counter "allocs", alloc_count.h); job_invoke, job_road and
// job_seal run at 1 MiB and 16 MiB too, job_road_order at 1 MiB.
#include <benchmark/benchmark.h>
#include <json/json.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <sstream>
#include <string>
#include <thread>

#include "alloc_count.h"
#include "bench_support.h"
#include "capi/vandrel.h"
#include "codec/hex_core.h"
#include "codec/utf_transcode.h"
#include "common/comm_map.h"
#include "common/common_text.h"
#include "common/heap_text.h"
#include "common/request_json.h"
#include "common_map.h"
#include "crypto/aes_utils.h"
#include "crypto/sealed_text.h"
#include "host/tool_kit.h"
#include "jsoncpp_writer.h"
#include "jsontext/compact_json.h"
#include "jsontext/json_number.h"
#include "jsontext/lenient_json_reader.h"
#include "jsontext/result_text.h"
#include "jsontext/text_buffer.h"
#include "jsontext/thread_scratch.h"
#include "request_text.h"
#include "summary.h"

namespace bench {
namespace {

constexpr int64_t kSizes[] = {256, 4096, 65536};
constexpr int64_t kLargeSize = 1 << 20;
constexpr int64_t kHugeSize = 16 << 20;
constexpr unsigned char kKey[] = "0123456789abcdefXYZ";
// What invokeJob keeps of its result's buffer whatever the calls (job_natives.cpp).
constexpr size_t kKeptSealedText = 256 * 1024;

using vandrel::HeapText;

// jsoncpp's compact writer as ToolKit::ToJsonString ran it before the
// compact writer (the tests' oracle of it): one per thread, kept.
std::string JsoncppText(const Json::Value& value) {
  return vandrel::test_support::JsoncppCompactText(value);
}

Json::Value WithCommon(const std::string& request) {
  Json::Value value = ToolKit::ToJsonObject(request);
  value["common"] = CommMap::GetInstance()->Snapshot();
  return value;
}

// The jsoncpp road's text.
std::string JsoncppRoadText(const std::string& request) { return JsoncppText(WithCommon(request)); }

// Room for the sealed form, as invokeJob asks the road for it.
size_t RoomToSeal(size_t length) { return *vandrel::SealedTextLength(length); }

// The request's text with "common" as invokeJob writes it, with the room.
std::string RoadText(const std::string& request) {
  std::string json;
  vandrel::WriteRequestJson(request, &json, RoomToSeal);
  return json;
}

void Finish(benchmark::State& state, std::size_t n) {
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(n));
}

std::string Request(const benchmark::State& state) {
  FillCommonMap();
  return RequestText(static_cast<std::size_t>(state.range(0)));
}

std::string OrderRequest(const benchmark::State& state) {
  FillCommonMap();
  return RequestText(static_cast<std::size_t>(state.range(0)), true);
}

// Both roads write the same bytes, or the rows are not run.
bool RoadsAgree(benchmark::State& state, const std::string& request) {
  if (RoadText(request) == JsoncppRoadText(request)) return true;
  state.SkipWithError("the request road's text differs from the jsoncpp road's");
  return false;
}

// --- invokeJob between taking the request's bytes and making the Java string ---

void Invoke(benchmark::State& state, const std::string& request) {
  if (!RoadsAgree(state, request)) return;
  vandrel::TextBuffer sealed;  // the thread's buffer of the result, as invokeJob keeps it
  const AllocationCount allocations;
  for (auto _ : state) {
    const vandrel::ScratchUse<vandrel::TextBuffer> use(sealed, kKeptSealedText);
    vandrel::BufferResult result(&sealed);
    vandrel::WriteRequestJson(request, &result, RoomToSeal);  // no debug line: debug is off
    const size_t length = result.Size();
    result.SetSize(*vandrel::SealedTextLength(length));
    vandrel::SealInPlace(reinterpret_cast<uint8_t*>(result.Data()), length, kKey);
    benchmark::DoNotOptimize(result.Data());
  }
  allocations.Finish(state);
  Finish(state, request.size());
}

void InvokeCapi(benchmark::State& state) {
  const std::string request = Request(state);
  if (!RoadsAgree(state, request)) return;
  const char* const key = reinterpret_cast<const char*>(kKey);
  const AllocationCount allocations;
  for (auto _ : state) {
    char* sealed = nullptr;
    size_t length = 0;
    if (vandrel_seal(key, 16, request.data(), request.size(), &sealed, &length) != VANDREL_OK) {
      state.SkipWithError("vandrel_seal refused the request");
      break;
    }
    benchmark::DoNotOptimize(sealed);
    vandrel_free(sealed);
  }
  allocations.Finish(state);
  Finish(state, request.size());
}

void InvokeOurs(benchmark::State& state) { Invoke(state, Request(state)); }

// The same on a thread of its own, as the natives run on the app's threads:
// glibc serves such a thread from an arena of its own, which gives memory
// back to the system otherwise than the main heap does.
void InvokeOnThread(benchmark::State& state) {
  const std::string request = Request(state);
  std::thread([&] { Invoke(state, request); }).join();
}
void InvokeOrder(benchmark::State& state) { Invoke(state, OrderRequest(state)); }

void InvokeCopy(benchmark::State& state) {
  const std::string request = Request(state);
  if (!RoadsAgree(state, request)) return;
  const AllocationCount allocations;
  for (auto _ : state) {
    std::string json;
    vandrel::WriteRequestJson(request, &json);
    HeapText sealed(AesUtils::Encrypt(json.c_str(), kKey));
    benchmark::DoNotOptimize(sealed.get());
  }
  allocations.Finish(state);
  Finish(state, request.size());
}

void InvokeJsoncpp(benchmark::State& state) {
  const std::string request = Request(state);
  const AllocationCount allocations;
  for (auto _ : state) {
    const std::string json = JsoncppRoadText(request);
    HeapText sealed(AesUtils::Encrypt(json.c_str(), kKey));
    benchmark::DoNotOptimize(sealed.get());
  }
  allocations.Finish(state);
  Finish(state, request.size());
}

// --- The request's text with "common" ---

void Road(benchmark::State& state, const std::string& request) {
  if (!RoadsAgree(state, request)) return;
  const AllocationCount allocations;
  for (auto _ : state) {
    std::string json;
    vandrel::WriteRequestJson(request, &json);
    benchmark::DoNotOptimize(json.data());
  }
  allocations.Finish(state);
  Finish(state, request.size());
}

void RoadOurs(benchmark::State& state) { Road(state, Request(state)); }
void RoadOrder(benchmark::State& state) { Road(state, OrderRequest(state)); }

void RoadJsoncppOf(benchmark::State& state, const std::string& request) {
  const AllocationCount allocations;
  for (auto _ : state) benchmark::DoNotOptimize(JsoncppRoadText(request));
  allocations.Finish(state);
  Finish(state, request.size());
}

void RoadJsoncpp(benchmark::State& state) { RoadJsoncppOf(state, Request(state)); }
void RoadOrderJsoncpp(benchmark::State& state) { RoadJsoncppOf(state, OrderRequest(state)); }

// The order-like request as jsoncpp indents it: whitespace between the tokens.
std::string PrettyOrderRequest(const benchmark::State& state) {
  Json::StreamWriterBuilder builder;
  builder["indentation"] = "  ";
  return Json::writeString(builder, ToolKit::ToJsonObject(OrderRequest(state)));
}

void RoadPretty(benchmark::State& state) { Road(state, PrettyOrderRequest(state)); }
void RoadPrettyJsoncpp(benchmark::State& state) { RoadJsoncppOf(state, PrettyOrderRequest(state)); }

// The map's text: the same work at every size.
void CommonOurs(benchmark::State& state) {
  const std::string request = Request(state);
  vandrel::TextBuffer text;
  vandrel::AppendCommonText(&text);
  if (std::string(text.data(), text.size()) != JsoncppText(CommMap::GetInstance()->Snapshot())) {
    state.SkipWithError("the map's text differs from jsoncpp's text of its copy");
    return;
  }
  const AllocationCount allocations;
  for (auto _ : state) {
    text.clear();
    vandrel::AppendCommonText(&text);
    benchmark::DoNotOptimize(text.data());
  }
  allocations.Finish(state);
  Finish(state, request.size());
}

void CommonSnapshot(benchmark::State& state) {
  const std::string request = Request(state);
  const AllocationCount allocations;
  for (auto _ : state)
    benchmark::DoNotOptimize(vandrel::CompactJson(CommMap::GetInstance()->Snapshot()));
  allocations.Finish(state);
  Finish(state, request.size());
}

// --- The pieces of the jsoncpp road ---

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

void WriteOurs(benchmark::State& state) {
  const std::string request = Request(state);
  const Json::Value value = WithCommon(request);
  if (ToolKit::ToJsonString(value) != JsoncppText(value)) {
    state.SkipWithError("ToJsonString's text differs from jsoncpp's");
    return;
  }
  for (auto _ : state) benchmark::DoNotOptimize(ToolKit::ToJsonString(value));
  Finish(state, request.size());
}

void WriteJsoncpp(benchmark::State& state) {
  const std::string request = Request(state);
  const Json::Value value = WithCommon(request);
  for (auto _ : state) benchmark::DoNotOptimize(JsoncppText(value));
  Finish(state, request.size());
}

// --- Sealing and opening ---

void SealInPlace(benchmark::State& state) {
  const std::string request = Request(state);
  const std::string json = RoadText(request);
  const size_t sealed_length = *vandrel::SealedTextLength(json.size());
  std::string buffer;
  buffer.reserve(sealed_length);
  for (auto _ : state) {
    buffer.assign(json);  // the road's text, where the road would have left it
    buffer.resize(sealed_length);
    vandrel::SealInPlace(reinterpret_cast<uint8_t*>(buffer.data()), json.size(), kKey);
    benchmark::DoNotOptimize(buffer.data());
  }
  Finish(state, request.size());
}

void SealCopy(benchmark::State& state) {
  const std::string request = Request(state);
  const std::string json = RoadText(request);
  std::string buffer;
  buffer.reserve(json.size());
  for (auto _ : state) {
    buffer.assign(json);  // the same text written first, for the same work
    HeapText sealed(AesUtils::Encrypt(buffer.c_str(), kKey));
    benchmark::DoNotOptimize(sealed.get());
  }
  Finish(state, request.size());
}

void Open(benchmark::State& state) {
  const std::string request = Request(state);
  const std::string json = RoadText(request);
  const HeapText sealed(AesUtils::Encrypt(json.c_str(), kKey));
  {
    const HeapText plain(AesUtils::Decrypt(sealed.get(), kKey));
    if (!plain || json != plain.get()) {
      state.SkipWithError("opening the sealed text does not give the text back");
      return;
    }
  }
  for (auto _ : state) {
    HeapText plain(AesUtils::Decrypt(sealed.get(), kKey));
    benchmark::DoNotOptimize(plain.get());
  }
  Finish(state, std::strlen(sealed.get()));
}

std::u16string Units(const std::string& ascii) {
  return std::u16string(ascii.begin(), ascii.end());
}

bool ReadUnits(const void* source, size_t first, size_t count, uint8_t* out) {
  return vandrel::HexDecodeTo(static_cast<const char16_t*>(source) + first, count / 2, out);
}

void OpenUtf16(benchmark::State& state) {
  const std::string request = Request(state);
  const std::string json = RoadText(request);
  const HeapText sealed(AesUtils::Encrypt(json.c_str(), kKey));
  const std::u16string units = Units(sealed.get());
  {
    const HeapText plain(vandrel::OpenSealedText(units.size(), ReadUnits, units.data(), kKey));
    if (!plain || json != plain.get()) {
      state.SkipWithError("opening the UTF-16 text does not give the text back");
      return;
    }
  }
  for (auto _ : state) {
    HeapText plain(vandrel::OpenSealedText(units.size(), ReadUnits, units.data(), kKey));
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
  const std::string json = RoadText(Request(state));
  for (auto _ : state)
    benchmark::DoNotOptimize(vandrel::PlainAsciiLength(json.data(), json.size()));
  Finish(state, json.size());
}

// --- One real, as the road writes and reads it ---

void RealWrite(benchmark::State& state) {
  char text[vandrel::kMaxNumberText];
  double value = 0.85;
  for (auto _ : state) {
    benchmark::DoNotOptimize(vandrel::WriteJsonReal(value, text));
    benchmark::DoNotOptimize(value);
  }
}

template <size_t N>
void RealRead(benchmark::State& state, const char (&token)[N]) {
  double value = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(vandrel::ReadJsonReal(token, N - 1, &value));
    benchmark::DoNotOptimize(value);
  }
}

void RealReadShort(benchmark::State& state) { RealRead(state, "0.85"); }
void RealReadLong(benchmark::State& state) { RealRead(state, "0.84999999999999998"); }

void Register(const char* name, void (*fn)(benchmark::State&)) {
  benchmark::RegisterBenchmark(name, fn)->Arg(kSizes[0])->Arg(kSizes[1])->Arg(kSizes[2]);
}

// Also at 1 MiB and 16 MiB: cost per byte, and allocations per call, where
// the road's scratch is larger than what a thread keeps between calls of
// small requests.
benchmark::internal::Benchmark* RegisterLarge(const char* name, void (*fn)(benchmark::State&)) {
  return benchmark::RegisterBenchmark(name, fn)
      ->Arg(kSizes[0])
      ->Arg(kSizes[1])
      ->Arg(kSizes[2])
      ->Arg(kLargeSize)
      ->Arg(kHugeSize);
}

}  // namespace

void RegisterPayload() {
  RegisterLarge("job_invoke/ours", InvokeOurs);
  RegisterLarge("job_invoke/thread", InvokeOnThread)->UseRealTime();
  RegisterLarge("job_invoke/capi", InvokeCapi);
  RegisterLarge("job_invoke/copy", InvokeCopy);
  RegisterLarge("job_invoke/jsoncpp", InvokeJsoncpp);
  RegisterLarge("job_road/ours", RoadOurs);
  RegisterLarge("job_road/jsoncpp", RoadJsoncpp);
  Register("job_invoke_order/ours", InvokeOrder);
  RegisterLarge("job_road_order/ours", RoadOrder);
  RegisterLarge("job_road_order/jsoncpp", RoadOrderJsoncpp);
  Register("job_road_pretty/ours", RoadPretty);
  Register("job_road_pretty/jsoncpp", RoadPrettyJsoncpp);
  benchmark::RegisterBenchmark("job_common/ours", CommonOurs)->Arg(kSizes[0]);
  benchmark::RegisterBenchmark("job_common/snapshot", CommonSnapshot)->Arg(kSizes[0]);
  Register("job_parse/ours", Parse);
  Register("job_parse/jsoncpp", ParseJsoncpp);
  Register("job_write/ours", WriteOurs);
  Register("job_write/jsoncpp", WriteJsoncpp);
  RegisterLarge("job_seal/inplace", SealInPlace);
  RegisterLarge("job_seal/ours", SealCopy);
  Register("job_open/ours", Open);
  Register("job_open/utf16", OpenUtf16);
  Register("job_text/utf8", TextToUtf8);
  Register("job_text/ascii", TextAsciiScan);
  benchmark::RegisterBenchmark("json_real/write", RealWrite);
  benchmark::RegisterBenchmark("json_real/read_short", RealReadShort);
  benchmark::RegisterBenchmark("json_real/read_17_digits", RealReadLong);
  AddPair({"job_invoke", "ours", "copy"});
  AddPair({"job_invoke", "ours", "jsoncpp"});
  AddPair({"job_road", "ours", "jsoncpp"});
  AddPair({"job_road_order", "ours", "jsoncpp"});
  AddPair({"job_road_pretty", "ours", "jsoncpp"});
  AddPair({"job_common", "ours", "snapshot"});
  AddPair({"job_write", "ours", "jsoncpp"});
  AddPair({"job_parse", "ours", "jsoncpp"});
  AddPair({"job_seal", "inplace", "ours"});
  for (const char* group : {"job_invoke", "job_invoke_order", "job_road", "job_road_order",
                            "job_common", "job_parse", "job_write", "job_open"}) {
    AddSolo({group, "ours"});
  }
  AddSolo({"job_invoke", "thread"});
  AddSolo({"job_seal", "inplace"});
  AddSolo({"job_open", "utf16"});
  AddSolo({"job_text", "utf8"});
  AddSolo({"job_text", "ascii"});
  AddSteadyAllocations({"job_invoke", "ours"});
  AddSteadyAllocations({"job_invoke", "thread"});
}

}  // namespace bench
