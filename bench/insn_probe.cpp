// Runs one C++ step of the job natives a given number of times, for
// counting instructions where no machine can time them: under
// qemu-aarch64 or qemu-arm with one instruction per block
// (scripts/insn-count.sh), where the count of a run with N + 10 calls less
// that of a run with N calls, over ten, is one call's instructions.
//
//   vandrel_insn_probe STEP BYTES CALLS [order|ascii]
//
// STEP: invoke (the request road with room, then sealing in place: what
// invokeJob does between taking the request's bytes and making the Java
// string), road (the request road alone), text (the request's UTF-16 units
// to UTF-8), open (opening the sealed text from its UTF-16 units, as
// parseJob does); on the order-like request of about BYTES bytes, or on
// the ASCII one.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "codec/hex_core.h"
#include "codec/utf_transcode.h"
#include "common/request_json.h"
#include "common_map.h"
#include "crypto/aes_utils.h"
#include "crypto/sealed_text.h"
#include "request_text.h"

namespace {

constexpr unsigned char kKey[] = "0123456789abcdefXYZ";

size_t RoomToSeal(size_t length) { return *vandrel::SealedTextLength(length); }

bool ReadUnits(const void* source, size_t first, size_t count, uint8_t* out) {
  return vandrel::HexDecodeTo(static_cast<const char16_t*>(source) + first, count / 2, out);
}

// The request's UTF-16 units, as a Java string holds it.
std::u16string Units(const std::string& utf8) {
  std::u16string units(utf8.size(), u'\0');
  units.resize(vandrel::Utf16FromUtf8(utf8.data(), utf8.size(), units.data()));
  return units;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string kind = argc == 5 ? argv[4] : "order";
  if ((argc != 4 && argc != 5) || (kind != "order" && kind != "ascii")) {
    std::fprintf(stderr,
                 "usage: vandrel_insn_probe invoke|road|text|open BYTES CALLS [order|ascii]\n");
    return 2;
  }
  const std::string step = argv[1];
  const std::string request =
      bench::RequestText(std::strtoul(argv[2], nullptr, 10), kind == "order");
  const unsigned long calls = std::strtoul(argv[3], nullptr, 10);
  bench::FillCommonMap();
  size_t sink = 0;
  if (step == "invoke" || step == "road") {
    for (unsigned long i = 0; i < calls; ++i) {
      std::string json;
      vandrel::WriteRequestJson(request, &json, RoomToSeal);
      if (step == "invoke") {
        const size_t length = json.size();
        json.resize(*vandrel::SealedTextLength(length));
        vandrel::SealInPlace(reinterpret_cast<uint8_t*>(json.data()), length, kKey);
      }
      sink += json.size();
    }
  } else if (step == "text") {
    const std::u16string units = Units(request);
    std::string out(3 * units.size(), '\0');
    for (unsigned long i = 0; i < calls; ++i)
      sink += vandrel::Utf8FromUtf16(units.data(), units.size(), out.data());
  } else if (step == "open") {
    std::string json;
    vandrel::WriteRequestJson(request, &json);
    const std::unique_ptr<char, decltype(&std::free)> sealed(AesUtils::Encrypt(json.c_str(), kKey),
                                                             &std::free);
    const std::string hex = sealed.get();
    const std::u16string units(hex.begin(), hex.end());
    for (unsigned long i = 0; i < calls; ++i) {
      const std::unique_ptr<char, decltype(&std::free)> plain(
          vandrel::OpenSealedText(units.size(), ReadUnits, units.data(), kKey), &std::free);
      sink += std::strlen(plain.get());
    }
  } else {
    std::fprintf(stderr, "vandrel_insn_probe: no step %s\n", step.c_str());
    return 2;
  }
  std::printf("%zu\n", sink);
  return 0;
}
