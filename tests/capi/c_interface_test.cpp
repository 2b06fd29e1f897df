// The C interface (vandrel.h): every bad input gets its status and no part
// of a result; what it seals opens with OpenSSL to exactly the jsoncpp
// road's text; what OpenSSL seals it opens; the parameters are the common
// map's; many threads on small stacks at once.
#include "capi/vandrel.h"

#include <json/json.h>
#include <openssl/evp.h>

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "common/comm_map.h"
#include "jsoncpp_road.h"
#include "jsoncpp_writer.h"
#include "jsontext/json_tree.h"
#include "nested_json.h"
#include "row_name.h"
#include "stack_probe.h"

// Checks the C interface by rows and single tests, with OpenSSL and a jsoncpp reference as
// independent judges of the bytes. Small wrappers turn strings into pointer and length pairs and
// keep the returned text in a Result, while the OpenSSL helpers seal and open the same format
// without the library. Sealed text carries the process-wide common map, so tests that compare
// whole texts build on a fixture that refills the map first, and the expected text must be
// computed while the map is still unchanged. Failures inside worker threads are collected as
// strings and checked after the join.
extern "C" int vandrel_c_header_check(void);

namespace {

using vandrel::test_support::JsoncppCompactText;
using vandrel::test_support::NestedText;
using vandrel::test_support::RowName;
using vandrel::test_support::RowTest;
using vandrel::test_support::RunJsoncppRoad;
using vandrel::test_support::Shape;

// Exactly 16 characters, the length the key needs; rows that pass a shorter length or a longer
// text vary from this one.
constexpr char kKey[] = "0123456789abcdef";
// 2147483648, one more than the greatest length a Java string can have (2^31 - 1), so it is the
// smallest length that must give VANDREL_TOO_LARGE.
constexpr size_t kPastJavaString = size_t{0x7FFFFFFF} + 1;

// A result of the C interface, freed with vandrel_free.
struct Result {
  // Not a status of the interface: vandrel_status_text calls -1 unknown, so a call that was never
  // made cannot pass for VANDREL_OK.
  int status = -1;
  char* text = reinterpret_cast<char*>(1);  // set by every call, also on failure
  size_t length = 1;
  // The starting value 1 is no real address, so it is swapped for null when no call has replaced
  // it. Null itself is fine to pass on, as a failed call leaves it there.
  ~Result() { vandrel_free(text == reinterpret_cast<char*>(1) ? nullptr : text); }
  // Reads by length, so a zero byte inside the text would show up in a comparison instead of
  // cutting it short. A null result becomes a visible marker, distinct from an empty text.
  std::string str() const { return text != nullptr ? std::string(text, length) : "<null>"; }
};

// The strings supply pointer and length together, so this wrapper cannot express a null pointer or
// a false length; the rows of bad input use SealWith for that.
Result Seal(const std::string& request, const std::string& key = kKey) {
  Result r;
  r.status =
      vandrel_seal(key.data(), key.size(), request.data(), request.size(), &r.text, &r.length);
  return r;
}

Result Open(const std::string& sealed, const std::string& key = kKey) {
  Result r;
  r.status = vandrel_open(key.data(), key.size(), sealed.data(), sealed.size(), &r.text, &r.length);
  return r;
}

// The response is JSON text whose member "p" holds the sealed hex digits; Open takes those digits
// bare.
Result OpenEnvelope(const std::string& response, const std::string& key = kKey) {
  Result r;
  r.status = vandrel_open_envelope(key.data(), key.size(), response.data(), response.size(),
                                   &r.text, &r.length);
  return r;
}

// OpenSSL's AES-128-CBC with PKCS#7 under bytes 0 to 15 of the key text,
// the IV those bytes reversed.
std::string OpenSslCbc(bool encrypt, const std::string& input, const std::string& key_text = kKey) {
  // The key text must hold at least 16 bytes, since 16 are copied whatever its size. For kKey the
  // IV begins with 'f', its byte 15, and ends with '0', its byte 0.
  unsigned char key[16];
  unsigned char iv[16];
  std::memcpy(key, key_text.data(), 16);
  for (int i = 0; i < 16; ++i) iv[i] = key[15 - i];
  std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> ctx(EVP_CIPHER_CTX_new(),
                                                                      &EVP_CIPHER_CTX_free);
  EXPECT_EQ(EVP_CipherInit_ex(ctx.get(), EVP_aes_128_cbc(), nullptr, key, iv, encrypt ? 1 : 0), 1);
  // Padding adds 1 to 16 bytes and OpenSSL may hand out up to one block more than it was given, so
  // 32 spare bytes cover both directions. The surplus is cut off once the real count is known.
  std::string output(input.size() + 32, '\0');
  int written = 0;
  int last = 0;
  auto* out = reinterpret_cast<unsigned char*>(output.data());
  EXPECT_EQ(EVP_CipherUpdate(ctx.get(), out, &written,
                             reinterpret_cast<const unsigned char*>(input.data()),
                             static_cast<int>(input.size())),
            1);
  // When decrypting, this step checks the padding. A wrong key or damaged text mostly ends here,
  // and the marker returned then differs from any JSON text expected.
  if (EVP_CipherFinal_ex(ctx.get(), out + written, &last) != 1) return "<bad padding>";
  // Both steps count: 16 plain bytes give 16 from the update and 16 more of padding from the final
  // step, 32 together.
  output.resize(static_cast<size_t>(written + last));
  return output;
}

std::string ToHex(const std::string& bytes) {
  static const char kDigits[] = "0123456789abcdef";
  std::string hex;
  for (const char c : bytes) {
    // The cast comes first because char may be signed: byte 0xC3 must give indexes 12 and 3, "c3",
    // where a negative char would index before the table.
    hex += kDigits[static_cast<unsigned char>(c) >> 4];
    hex += kDigits[static_cast<unsigned char>(c) & 15];
  }
  return hex;
}

std::string FromHex(const std::string& hex) {
  std::string bytes;
  // Takes two digits a step and drops a lone last one; an empty text gives no bytes. Text that is
  // not hex makes std::stoi throw, so callers check the status of a seal before they open its text
  // here.
  for (size_t i = 0; i + 1 < hex.size(); i += 2) {
    bytes += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
  }
  return bytes;
}

// Lower-case digits matter here: one test compares this text directly with what Seal returns.
std::string OpenSslSeal(const std::string& plain, const std::string& key = kKey) {
  return ToHex(OpenSslCbc(true, plain, key));
}
std::string OpenSslOpen(const std::string& sealed, const std::string& key = kKey) {
  return OpenSslCbc(false, FromHex(sealed), key);
}

// What the jsoncpp road writes of a request with the map as it is now.
std::string JsoncppText(const std::string& request) {
  // Takes the map at the moment of this call, so a parameter set between the sealing and this call
  // would make the two texts differ.
  const auto road = RunJsoncppRoad(request, CommMap::GetInstance()->Snapshot());
  EXPECT_EQ(road.outcome, vandrel::test_support::JsoncppRoad::kWritten);
  return road.text;
}

class CInterfaceTest : public testing::Test {
 protected:
  void SetUp() override {
    // The map is one object for the whole process, and an earlier test may have left members in
    // it. It is emptied and refilled under its mutex, which is free again when SetUp returns and
    // the test starts calling the library.
    const std::lock_guard<std::mutex> lock(CommMap::Mutex());
    Json::Value& map = *CommMap::GetInstance();
    vandrel::DismantleJson(map);
    map["game_name"] = "Demo";
    map["network"] = 1;
    map["os"] = 1;
  }
};

// --- Bad input: a status, and no part of a result ---

struct BadInput {
  const char* name;
  // Receives the places for text and length from the test, so that a row can withhold one of them
  // or pass them on as they are.
  std::function<int(char**, size_t*)> call;
  int status;
};

class CInterfaceBadInputTest : public RowTest<BadInput> {};

// 32 hex digits, one block of 16 bytes: an empty text still gets a whole block of padding. Rows
// damage this valid text in one spot each, so that their status has a single cause.
const std::string kSealedEmpty = "3c492cedd954cc383f3d3ee93e728484";  // "" under kKey

// A buffer far shorter than the lengths some rows claim: it must never be read.
const char kShort[] = "{}";

// The object around the nested value is a level of its own: Deep(999) makes 1000 levels, still
// accepted, and Deep(1000) makes 1001. A comment as the tail makes the text no longer strict JSON,
// which sends it to the lenient reader.
std::string Deep(size_t levels, const std::string& tail = "") {
  return "{\"a\":" + NestedText(Shape::kMixed, levels) + "}" + tail;
}

// Both places start with values no failed call may leave behind, so a call that returns the right
// status but forgets to clear them fails here.
TEST_P(CInterfaceBadInputTest, GetsItsStatusAndNoResult) {
  char* text = reinterpret_cast<char*>(1);
  size_t length = 7;
  EXPECT_EQ(GetParam().call(&text, &length), GetParam().status)
      << vandrel_status_text(GetParam().status);
  EXPECT_EQ(text, nullptr);
  EXPECT_EQ(length, 0u);
}

// Passes pointers and lengths on unchecked, so a row can claim 16 bytes at null or 2^31 bytes at a
// two-character text.
int SealWith(const char* key, size_t key_len, const char* request, size_t request_len, char** out,
             size_t* out_len) {
  return vandrel_seal(key, key_len, request, request_len, out, out_len);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Rows, CInterfaceBadInputTest,
    testing::Values(
        BadInput{"SealNullKeyWithLength",
                 [](char** o, size_t* n) { return SealWith(nullptr, 16, "{}", 2, o, n); },
                 VANDREL_BAD_ARGUMENT},
        BadInput{"SealNullRequestWithLength",
                 [](char** o, size_t* n) { return SealWith(kKey, 16, nullptr, 2, o, n); },
                 VANDREL_BAD_ARGUMENT},
        BadInput{"SealNoKey", [](char** o, size_t* n) { return SealWith(nullptr, 0, "{}", 2, o, n); },
                 VANDREL_BAD_KEY},
        BadInput{"SealKeyOf15Bytes",
                 [](char** o, size_t* n) { return SealWith(kKey, 15, "{}", 2, o, n); },
                 VANDREL_BAD_KEY},
        BadInput{"SealKeyWithAZeroByte",
                 [](char** o, size_t* n) { return SealWith("0123\0" "56789abcdef", 16, "{}", 2, o, n); },
                 VANDREL_BAD_KEY},
        BadInput{"SealRequestPastAJavaString",
                 [](char** o, size_t* n) { return SealWith(kKey, 16, kShort, kPastJavaString, o, n); },
                 VANDREL_TOO_LARGE},
        BadInput{"SealArray", [](char** o, size_t* n) { return SealWith(kKey, 16, "[1]", 3, o, n); },
                 VANDREL_NOT_AN_OBJECT},
        BadInput{"SealString",
                 [](char** o, size_t* n) { return SealWith(kKey, 16, "\"s\"", 3, o, n); },
                 VANDREL_NOT_AN_OBJECT},
        BadInput{"SealNumberAfterSpace",
                 [](char** o, size_t* n) { return SealWith(kKey, 16, "  12 ", 5, o, n); },
                 VANDREL_NOT_AN_OBJECT},
        BadInput{"SealStrictPast1000Levels",
                 [](char** o, size_t* n) {
                   const std::string deep = Deep(1000);
                   return SealWith(kKey, 16, deep.data(), deep.size(), o, n);
                 },
                 VANDREL_TOO_DEEP},
        BadInput{"SealLenientPast1000Levels",
                 [](char** o, size_t* n) {
                   const std::string deep = Deep(1000, " /* c */");
                   return SealWith(kKey, 16, deep.data(), deep.size(), o, n);
                 },
                 VANDREL_TOO_DEEP},
        BadInput{"SealNoResultPlace",
                 [](char** o, size_t* n) {
                   *o = nullptr;
                   *n = 0;
                   // A valid length place of its own leaves the missing result place as the one
                   // fault. The row clears the test's two places itself, since the call never sees
                   // them.
                   size_t length = 0;
                   return vandrel_seal(kKey, 16, "{}", 2, nullptr, &length);
                 },
                 VANDREL_BAD_ARGUMENT},
        BadInput{"SealNoLengthPlace",
                 [](char** o, size_t* n) {
                   *n = 0;
                   // The length is cleared by the row, but the text pointer is not: the call must
                   // set it to null even though it refuses the missing length place.
                   return vandrel_seal(kKey, 16, "{}", 2, o, nullptr);
                 },
                 VANDREL_BAD_ARGUMENT},
        BadInput{"OpenEmpty",
                 [](char** o, size_t* n) { return vandrel_open(kKey, 16, "", 0, o, n); },
                 VANDREL_BAD_SEALED_TEXT},
        BadInput{"OpenOddLength",
                 [](char** o, size_t* n) {
                   // 33 digits: the first 32 are a valid block, so it is the odd count alone that
                   // is refused.
                   const std::string odd = kSealedEmpty + "0";
                   return vandrel_open(kKey, 16, odd.data(), odd.size(), o, n);
                 },
                 VANDREL_BAD_SEALED_TEXT},
        BadInput{"OpenShorterThanABlock",
                 [](char** o, size_t* n) { return vandrel_open(kKey, 16, kSealedEmpty.data(), 30, o, n); },
                 VANDREL_BAD_SEALED_TEXT},
        BadInput{"OpenNotHex",
                 [](char** o, size_t* n) {
                   std::string bad = kSealedEmpty;
                   // 'g' is the first letter past the hex digits, placed inside the one block.
                   bad[7] = 'g';
                   return vandrel_open(kKey, 16, bad.data(), bad.size(), o, n);
                 },
                 VANDREL_BAD_SEALED_TEXT},
        BadInput{"OpenNotHexAfterTheLastBlock",
                 [](char** o, size_t* n) {
                   // The count, 34, is even and the first block is valid. Surplus characters are
                   // ignored when they are digits, as a later test shows, but they must still be
                   // digits.
                   const std::string bad = kSealedEmpty + "zz";
                   return vandrel_open(kKey, 16, bad.data(), bad.size(), o, n);
                 },
                 VANDREL_BAD_SEALED_TEXT},
        BadInput{"OpenZeroByteInIt",
                 [](char** o, size_t* n) {
                   std::string bad = kSealedEmpty;
                   // Replaces the last digit while the length passed stays 32, so the zero byte
                   // has to be found as a bad character and not taken as the end of the text.
                   bad[31] = '\0';
                   return vandrel_open(kKey, 16, bad.data(), bad.size(), o, n);
                 },
                 VANDREL_BAD_SEALED_TEXT},
        BadInput{"OpenPastAJavaString",
                 [](char** o, size_t* n) { return vandrel_open(kKey, 16, kShort, kPastJavaString, o, n); },
                 VANDREL_TOO_LARGE},
        BadInput{"OpenNullTextWithLength",
                 [](char** o, size_t* n) { return vandrel_open(kKey, 16, nullptr, 32, o, n); },
                 VANDREL_BAD_ARGUMENT},
        BadInput{"OpenShortKey",
                 [](char** o, size_t* n) { return vandrel_open("abc", 3, kSealedEmpty.data(), 32, o, n); },
                 VANDREL_BAD_KEY},
        BadInput{"EnvelopeNotJson",
                 [](char** o, size_t* n) { return vandrel_open_envelope(kKey, 16, "x", 1, o, n); },
                 VANDREL_BAD_ENVELOPE},
        BadInput{"EnvelopeArray",
                 [](char** o, size_t* n) { return vandrel_open_envelope(kKey, 16, "[\"p\"]", 5, o, n); },
                 VANDREL_BAD_ENVELOPE},
        BadInput{"EnvelopeNumberP",
                 [](char** o, size_t* n) { return vandrel_open_envelope(kKey, 16, "{\"p\":1}", 7, o, n); },
                 VANDREL_BAD_ENVELOPE},
        BadInput{"EnvelopeWithoutP",
                 [](char** o, size_t* n) {
                   // The sealed text is good and only the member's name is wrong, so the status
                   // comes from the search for "p".
                   const std::string e = "{\"q\":\"" + kSealedEmpty + "\"}";
                   return vandrel_open_envelope(kKey, 16, e.data(), e.size(), o, n);
                 },
                 VANDREL_BAD_ENVELOPE},
        BadInput{"EnvelopeBadSealedText",
                 [](char** o, size_t* n) {
                   // The envelope itself is well formed; the status is that of the sealed text
                   // inside it.
                   return vandrel_open_envelope(kKey, 16, "{\"p\":\"zz\"}", 10, o, n);
                 },
                 VANDREL_BAD_SEALED_TEXT},
        BadInput{"EnvelopePast1000Levels",
                 [](char** o, size_t* n) {
                   // This text has no "p" either, so the row also settles which status wins: the
                   // depth is reported, not the bad envelope.
                   const std::string deep = Deep(1000);
                   return vandrel_open_envelope(kKey, 16, deep.data(), deep.size(), o, n);
                 },
                 VANDREL_TOO_DEEP},
        BadInput{"EnvelopeShortKey",
                 [](char** o, size_t* n) {
                   // An empty "p" would be a bad sealed text too; the row expects the key to be
                   // reported ahead of it.
                   return vandrel_open_envelope(kKey, 15, "{\"p\":\"\"}", 8, o, n);
                 },
                 VANDREL_BAD_KEY},
        BadInput{"EnvelopePastAJavaString",
                 [](char** o, size_t* n) {
                   return vandrel_open_envelope(kKey, 16, kShort, kPastJavaString, o, n);
                 },
                 VANDREL_TOO_LARGE},
        BadInput{"GetParamNullNameWithLength",
                 [](char** o, size_t* n) { return vandrel_get_param(nullptr, 3, o, n); },
                 VANDREL_BAD_ARGUMENT},
        BadInput{"GetParamPastAJavaString",
                 [](char** o, size_t* n) { return vandrel_get_param(kShort, kPastJavaString, o, n); },
                 VANDREL_TOO_LARGE},
        BadInput{"GetCommonNoLengthPlace",
                 [](char** o, size_t* n) {
                   *n = 0;
                   return vandrel_get_common(o, nullptr);
                 },
                 VANDREL_BAD_ARGUMENT}),
    RowName());
// clang-format on

struct BadParam {
  const char* name;
  const char* key;
  size_t key_len;
  const char* value;
  size_t value_len;
  int status;
};

class CInterfaceBadParamTest : public RowTest<BadParam> {};

// The fixture does not refill the map, so the test makes no assumption about its contents: it
// compares the whole common text before and after. A name or value stored in spite of the refusal
// would show there.
TEST_P(CInterfaceBadParamTest, IsRefusedAndLeavesTheMap) {
  char* before = nullptr;
  size_t before_len = 0;
  ASSERT_EQ(vandrel_get_common(&before, &before_len), VANDREL_OK);
  const BadParam& row = GetParam();
  EXPECT_EQ(vandrel_set_param(row.key, row.key_len, row.value, row.value_len), row.status);
  char* after = nullptr;
  size_t after_len = 0;
  ASSERT_EQ(vandrel_get_common(&after, &after_len), VANDREL_OK);
  EXPECT_EQ(std::string(after, after_len), std::string(before, before_len));
  vandrel_free(before);
  vandrel_free(after);
}

// One fault a row: where the name is bad the value is good, and the other way round.
INSTANTIATE_TEST_SUITE_P(
    Rows, CInterfaceBadParamTest,
    testing::Values(
        BadParam{"NullNameWithLength", nullptr, 2, "v", 1, VANDREL_BAD_ARGUMENT},
        BadParam{"NullValueWithLength", "zz", 2, nullptr, 1, VANDREL_BAD_ARGUMENT},
        BadParam{"ValuePastAJavaString", "zz", 2, kShort, kPastJavaString, VANDREL_TOO_LARGE},
        BadParam{"NamePastAJavaString", kShort, kPastJavaString, "v", 1, VANDREL_TOO_LARGE}),
    RowName());

TEST(CInterfaceStatus, EveryStatusHasItsOwnName) {
  std::vector<std::string> names;
  // Relies on the statuses being consecutive from VANDREL_OK to VANDREL_FAILED. The name just
  // added is compared with those before it, and the inner bound leaves out the name itself.
  for (int status = VANDREL_OK; status <= VANDREL_FAILED; ++status) {
    names.emplace_back(vandrel_status_text(status));
    for (size_t i = 0; i + 1 < names.size(); ++i) EXPECT_NE(names[i], names.back()) << status;
  }
  // The status serves as the index, which holds only while VANDREL_OK is 0.
  EXPECT_EQ(names[VANDREL_OK], "ok");
  EXPECT_EQ(names[VANDREL_BAD_KEY], "bad key");
  // VANDREL_FAILED must stay the last status: one added after it would be missed by the loop and,
  // once it had a name, fail here.
  EXPECT_STREQ(vandrel_status_text(VANDREL_FAILED + 1), "unknown status");
  EXPECT_STREQ(vandrel_status_text(-1), "unknown status");
}

// --- Sealing: OpenSSL opens it to exactly the jsoncpp road's text ---

struct SealCase {
  const char* name;
  std::string request;
};

// Joins the refilled map with the row parameter, because the expected text includes the map's
// members.
class CInterfaceSealTest : public CInterfaceTest,
                           public vandrel::test_support::RowParam<SealCase> {};

TEST_P(CInterfaceSealTest, OpensWithOpenSslToTheJsoncppRoadsText) {
  const std::string& request = GetParam().request;
  const Result sealed = Seal(request);
  ASSERT_EQ(sealed.status, VANDREL_OK) << vandrel_status_text(sealed.status);
  ASSERT_NE(sealed.text, nullptr);
  // The terminating zero lies just past the counted length, and the strlen check shows that no
  // zero byte comes earlier, so C callers may use the text without its length.
  EXPECT_EQ(sealed.text[sealed.length], '\0');
  EXPECT_EQ(std::strlen(sealed.text), sealed.length);
  // Sealing and opening by the library alone would agree even if both were wrong in the same way;
  // OpenSSL decides independently.
  EXPECT_EQ(OpenSslOpen(sealed.str()), JsoncppText(request));
  // And the library opens its own text again.
  const Result opened = Open(sealed.str());
  ASSERT_EQ(opened.status, VANDREL_OK);
  EXPECT_EQ(opened.str(), JsoncppText(request));
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Rows, CInterfaceSealTest,
    testing::Values(
        SealCase{"Empty", ""}, SealCase{"Null", "null"}, SealCase{"NotJson", "hello"},
        SealCase{"Flat", R"({"uid":"42","b":[1,2.5,true,null]})"},
        SealCase{"CommonReplaced", R"({"common":[1,2],"z":{"common":3}})"},
        SealCase{"Lenient", "{\"a\":1, /* c */ \"b\":[2,],}"},
        SealCase{"Astral", "{\"e\":\"\xF0\x9F\x98\x80 \\ud83d\\ude00\"}"},
        SealCase{"InvalidUtf8", std::string("{\"x\":\"\xC3\x28 \xED\xA0\x80 \xFF\xFE \xF4\x90\x80\x80\"}")},
        SealCase{"InvalidUtf8Key", std::string("{\"\xC0\xAF\":1,\"\x80\":\"\xE2\x82\"}")},
        SealCase{"RawControls", std::string("{\"c\":\"\x01\t\x1f\"}")},
        SealCase{"ZeroByteInAString", std::string("{\"z\":\"a\0b\"}", 11)},
        SealCase{"Strict1000Levels", Deep(999)},
        SealCase{"Exactly16Bytes", R"({"aaaaaaaaaa":1})"}),
    RowName());
// clang-format on

TEST_F(CInterfaceTest, AKeyLongerThan16BytesSealsAsItsFirst16) {
  // Both the key and the IV come from the first 16 bytes, so the extra characters change nothing
  // in the sealed text.
  const Result longer = Seal("{\"a\":1}", std::string(kKey) + "and then some");
  const Result plain = Seal("{\"a\":1}");
  ASSERT_EQ(longer.status, VANDREL_OK);
  EXPECT_EQ(longer.str(), plain.str());
  EXPECT_EQ(OpenSslOpen(plain.str()), JsoncppText("{\"a\":1}"));
}

TEST_F(CInterfaceTest, TheDocumentedExampleSeals) {
  {
    // The inner block ends the lock before Seal is called below; the mutex is not held across
    // calls into the library.
    const std::lock_guard<std::mutex> lock(CommMap::Mutex());
    vandrel::DismantleJson(*CommMap::GetInstance());
    (*CommMap::GetInstance())["x"] = 1;
  }
  // Not a vector of the library's own: checked by OpenSSL first.
  ASSERT_EQ(OpenSslSeal("{\"common\":{\"x\":1}}"), Seal("{}").str());
}

// --- Opening what OpenSSL sealed ---

struct OpenCase {
  const char* name;
  std::string plain;
  // Differs from the plain text only in the row with a zero byte, where "ab", zero, "cd" opens as
  // "ab". Bytes that are not UTF-8 come back unchanged.
  std::string opened;  // the text up to its first zero byte
};

class CInterfaceOpenTest : public RowTest<OpenCase> {};

TEST_P(CInterfaceOpenTest, OpensWhatOpenSslSealed) {
  const std::string sealed = OpenSslSeal(GetParam().plain);
  const Result lower = Open(sealed);
  ASSERT_EQ(lower.status, VANDREL_OK) << vandrel_status_text(lower.status);
  EXPECT_EQ(lower.str(), GetParam().opened);
  EXPECT_EQ(lower.text[lower.length], '\0');
  std::string upper = sealed;
  // Turns a to f into A to F and leaves the decimal digits alone, so the same bytes must open from
  // either case.
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  EXPECT_EQ(Open(upper).str(), GetParam().opened);
  // Hex digits need no JSON escaping, so the text can be pasted in. The member before "p" shows
  // that others are passed over.
  const std::string envelope = "{\"x\":[1],\"p\":\"" + sealed + "\"}";
  const Result opened = OpenEnvelope(envelope);
  ASSERT_EQ(opened.status, VANDREL_OK);
  EXPECT_EQ(opened.str(), GetParam().opened);
}

// The lengths sit around the block size: 0 and 15 bytes seal to one block, 16 bytes to two, the
// second being padding alone.
INSTANTIATE_TEST_SUITE_P(
    Rows, CInterfaceOpenTest,
    testing::Values(OpenCase{"Empty", "", ""},
                    OpenCase{"OneBlockLess", std::string(15, 'a'), std::string(15, 'a')},
                    OpenCase{"WholeBlock", std::string(16, 'b'), std::string(16, 'b')},
                    OpenCase{"Json", R"({"code":0,"msg":"é"})", R"({"code":0,"msg":"é"})"},
                    OpenCase{"ZeroByte", std::string("ab\0cd", 5), "ab"},
                    OpenCase{"NotUtf8", "\xff\xfe\x80", "\xff\xfe\x80"}),
    RowName());

// Five bytes seal to 32 digits; with "ab" there are 34, and the last two do not fill a block.
TEST(CInterfaceOpen, DigitsAfterTheLastWholeBlockAreIgnored) {
  const std::string sealed = OpenSslSeal("hello");
  EXPECT_EQ(Open(sealed + "ab").str(), "hello");
}

// --- The common map ---

TEST_F(CInterfaceTest, ParametersAreTheCommonMapsMembers) {
  // clang-format off
  ASSERT_EQ(vandrel_set_param("uid", 3, "4\xC3\xA9" "2", 4), VANDREL_OK);
  // clang-format on
  Result uid;
  uid.status = vandrel_get_param("uid", 3, &uid.text, &uid.length);
  ASSERT_EQ(uid.status, VANDREL_OK);
  // clang-format off
  EXPECT_EQ(uid.str(), "4\xC3\xA9" "2");
  // clang-format on
  Result network;
  // The map holds the number 1, and the interface hands it out as the text "1".
  network.status = vandrel_get_param("network", 7, &network.text, &network.length);
  EXPECT_EQ(network.str(), "1");
  Result missing;
  // An unknown name is no error: it gives VANDREL_OK and an empty text that still has its zero
  // byte, not a null pointer.
  missing.status = vandrel_get_param("nothing", 7, &missing.text, &missing.length);
  ASSERT_EQ(missing.status, VANDREL_OK);
  EXPECT_EQ(missing.str(), "");
  EXPECT_EQ(missing.text[0], '\0');

  Result common;
  common.status = vandrel_get_common(&common.text, &common.length);
  ASSERT_EQ(common.status, VANDREL_OK);
  EXPECT_EQ(common.str(),
            "{\"common\":" + JsoncppCompactText(CommMap::GetInstance()->Snapshot()) + "}");
  EXPECT_NE(common.str().find("\"uid\":\"4\\u00e92\""), std::string::npos) << common.str();
  // And what is sealed now carries it.
  EXPECT_EQ(OpenSslOpen(Seal("{}").str()), common.str());
}

TEST_F(CInterfaceTest, DeviceIdRecordsWhetherItIsTheAndroidId) {
  ASSERT_EQ(vandrel_set_param("android_id", 10, "a1", 2), VANDREL_OK);
  // The order of the pairs matters: the first device id equals the Android id and gives "1", the
  // second must turn it back to "0". Both are two characters long, as the fixed length 2 below
  // requires.
  for (const auto& [device_id, id_type] : {std::pair{"a1", "1"}, std::pair{"b2", "0"}}) {
    ASSERT_EQ(vandrel_set_param("device_id", 9, device_id, 2), VANDREL_OK);
    Result type;
    type.status = vandrel_get_param("id_type", 7, &type.text, &type.length);
    EXPECT_EQ(type.str(), id_type) << device_id;
  }
}

// --- Threads and small stacks ---

TEST_F(CInterfaceTest, ManyThreadsOnSmallStacksSealOpenAndSetAtOnce) {
  // Every thread's own member stays out of the others' way; each request
  // checks its own round trip and that "common" came with it.
  constexpr size_t kThreads = 8;
  constexpr int kRounds = 200;
  // Sized before the threads start and not resized, so each thread can write its own element
  // without a lock.
  std::vector<std::string> failures(kThreads);
  std::vector<std::thread> threads;
  for (size_t t = 0; t < kThreads; ++t) {
    threads.emplace_back([t, &failures] {
      // The work runs on a stack of 256 KiB, so the nested text below also tests how much stack
      // sealing and opening take.
      vandrel::test_support::RunOnStack(256 * 1024, [&] {
        const std::string name = "t" + std::to_string(t);
        for (int i = 0; i < kRounds && failures[t].empty(); ++i) {
          const std::string value = std::to_string(i);
          if (vandrel_set_param(name.data(), name.size(), value.data(), value.size()) !=
              VANDREL_OK) {
            failures[t] = "set";
          }
          // 900 arrays plus the object around them stay below the limit of 1000 levels, so a
          // refusal here would not be due to that limit.
          const std::string request =
              "{\"i\":" + value + ",\"deep\":" + NestedText(Shape::kArrays, 900) + "}";
          const Result sealed = Seal(request);
          const Result opened = Open(sealed.str());
          if (sealed.status != VANDREL_OK || opened.status != VANDREL_OK) failures[t] = "status";
          // Values set through the interface are strings, hence the quotes: thread 3 in round 17
          // looks for "t3":"17". No other thread sets this name, so an older value would mean that
          // the set was lost.
          const std::string own = "\"" + name + "\":\"" + value + "\"";
          // Searching backwards from position 0 can match only at the start, so this asks whether
          // the text begins with the common map.
          if (opened.str().find(own) == std::string::npos ||
              opened.str().rfind("{\"common\":{", 0) != 0) {
            // Also replaces a "status" failure noted just before, because the text is then missing
            // its member. The excerpt is cut to 200 bytes, as the nested arrays would fill the
            // report.
            failures[t] = "round " + value + ": " + opened.str().substr(0, 200);
          }
        }
      });
    });
  }
  // The failures are read only after every thread has ended.
  for (auto& thread : threads) thread.join();
  for (size_t t = 0; t < kThreads; ++t) EXPECT_EQ(failures[t], "") << "thread " << t;
}

TEST_F(CInterfaceTest, LenientTextTooDeepForTheStackIsRefused) {
  // Not strict JSON, so jsoncpp's recursive reader would read it: on a
  // stack of 64 KiB it is refused instead of overflowing it.
  const std::string request = Deep(990, " /* c */");
  int on_small = -1;
  vandrel::test_support::RunOnStack(64 * 1024, [&] { on_small = Seal(request).status; });
  EXPECT_EQ(on_small, VANDREL_TOO_DEEP);
  // The same request on the test's own, larger stack must succeed, which shows that the answer
  // depends on the calling thread and not on the text.
  const Result on_main = Seal(request);
  ASSERT_EQ(on_main.status, VANDREL_OK);
  EXPECT_EQ(OpenSslOpen(on_main.str()), JsoncppText(request));
}

// A failure prints the number of the step that went wrong: 4, for example, means that the 15-byte
// key was not refused as it should be.
TEST(CInterfaceC, TheHeaderCompilesAndRunsAsC89) { EXPECT_EQ(vandrel_c_header_check(), 0); }

}  // namespace
