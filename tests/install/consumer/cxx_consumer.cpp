// A C++ program of another project: the payload cipher, the codecs and the
// digest of the installed libvandrel.so, included the <vandrel/...> way.
// Sealed texts were made with `openssl enc -aes-128-cbc`; the digests are
// those of RFC 1321. The C interface's results are held to jsoncpp's own
// reading and writing of the request.
#include <json/json.h>
#include <vandrel/codec/hex_utils.h>
#include <vandrel/codec/md5.h>
#include <vandrel/codec/url_utils.h>
#include <vandrel/crypto/aes_utils.h>
#include <vandrel/log/logger.h>
#include <vandrel/vandrel.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <sstream>
#include <string>

namespace {

// Counts mismatches over the whole run and decides the exit status at the end.
int failures = 0;

// Reports a mismatch and carries on, so one run lists every failing check.
void Expect(const char* name, const std::string& got, const std::string& want) {
  if (got != want) {
    std::fprintf(stderr, "FAIL %s: got \"%s\", want \"%s\"\n", name, got.c_str(), want.c_str());
    ++failures;
  }
}

// Takes a malloc'd text from the library, as its headers say.
std::string Take(char* text) {
  // Frees the library's buffer on return, after the std::string copy has been made.
  const std::unique_ptr<char, decltype(&std::free)> owned(text, &std::free);
  // Null becomes a visible "(null)", so checks that want "" also prove that the pointer was not
  // null.
  return owned ? std::string(owned.get()) : std::string("(null)");
}

// Changes only the pointer type; no length goes along with the key.
const unsigned char* Key(const char* text) { return reinterpret_cast<const unsigned char*>(text); }

// The result of a call of the C interface, freed with vandrel_free.
template <typename Call>
std::string TakeC(Call call) {
  char* text = nullptr;
  size_t length = 0;
  const int status = call(&text, &length);
  const std::unique_ptr<char, decltype(&vandrel_free)> owned(text, &vandrel_free);
  if (status != VANDREL_OK) return std::string("status: ") + vandrel_status_text(status);
  return std::string(owned.get(), length);
}

Json::Value Read(const std::string& text) {
  Json::Value value;
  std::istringstream in(text);
  in >> value;
  return value;
}

// jsoncpp's compact text: no indentation, no comments.
std::string Compact(const Json::Value& value) {
  Json::StreamWriterBuilder builder;
  builder["indentation"] = "";
  builder["commentStyle"] = "None";
  return Json::writeString(builder, value);
}

// The request sealed and opened through the C interface is jsoncpp's text
// of the request with "common" set to the map getComm's text holds.
void CInterface(const char* key) {
  const std::string request = "{\"uid\":\"42\", \"n\":[1,2.5,\"\u00e9\"], \"common\":7}";
  const std::string common =
      TakeC([](char** text, size_t* length) { return vandrel_get_common(text, length); });
  Json::Value expected = Read(request);
  expected["common"] = Read(common)["common"];
  const std::string sealed = TakeC([&](char** text, size_t* length) {
    return vandrel_seal(key, 16, request.data(), request.size(), text, length);
  });
  Expect("C interface: sealed, opened", TakeC([&](char** text, size_t* length) {
           return vandrel_open(key, 16, sealed.data(), sealed.size(), text, length);
         }),
         Compact(expected));
  Expect("C interface: sealed as the payload cipher seals", sealed,
         Take(AesUtils::Encrypt(Compact(expected).c_str(), Key(key))));
}

}  // namespace

int main() {
  const char* key = "0123456789abcdef";
  Expect("seal", Take(AesUtils::Encrypt("{\"a\":1}", Key(key))),
         "9d5688b6f68336e76bd62aaf309ecfbb");
  Expect("seal the empty text", Take(AesUtils::Encrypt("", Key(key))),
         "3c492cedd954cc383f3d3ee93e728484");
  Expect("open", Take(AesUtils::Decrypt("9d5688b6f68336e76bd62aaf309ecfbb", Key(key))),
         "{\"a\":1}");
  Expect("open keeps a line feed",
         Take(AesUtils::Decrypt("ef933f7eb5e7ae23908f0cedca8fb483", Key(key))), "ab\ncd");
  Expect("open, not hex", Take(AesUtils::Decrypt("9d56zz", Key(key))), "");
  Expect("seal, short key", Take(AesUtils::Encrypt("{}", Key("short"))), "");

  const unsigned char bytes[] = {0x00, 0xff, 0x1a};
  Expect("hex encode", Take(HexUtils::HexEncode(bytes, 3)), "00ff1a");
  {
    const std::unique_ptr<unsigned char, decltype(&std::free)> decoded(HexUtils::HexDecode("0A"),
                                                                       &std::free);
    Expect("hex decode",
           decoded && decoded.get()[0] == 0x0a && decoded.get()[1] == 0 ? "ok" : "wrong", "ok");
  }
  Expect("hex decode, not hex", HexUtils::HexDecode("0g") == nullptr ? "null" : "not null", "null");

  Expect("md5 of the empty text", md5(""), "d41d8cd98f00b204e9800998ecf8427e");
  Expect("md5 of abc", md5("abc"), "900150983cd24fb0d6963f7d28e17f72");
  MD5 digest;
  digest.update("message ", 8);
  digest.update("digest", 6);
  Expect("md5 in two parts", digest.finalize().HexDigest(), "f96b697d7cb7938d525a2f31aaf161d0");

  Expect("url encode", UrlUtils::UrlEncode("a b&c"), "a+b%26c");
  Expect("debug flag at load", Logger::is_debug.load() ? "on" : "off", "on");

  CInterface(key);

  if (failures == 0) std::printf("c++ consumer: ok\n");
  return failures == 0 ? 0 : 1;
}
