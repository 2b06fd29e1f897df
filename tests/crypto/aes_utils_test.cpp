/*
 * Checks AES-128-CBC sealing to hex and opening, together with the iv, padding and random key
 * helpers beside them, largely by comparison with OpenSSL. Seal and Open turn the raw C results
 * into strings and free them, while OpenSslCbc computes the reference answer for the same key
 * text. Table rows feed the parameterized tests, and fixed seeds make the random texts the same on
 * every run. GuardedText puts a key against an unreadable page, so the key tests also check how
 * far a key is read. The last test runs sealing and opening in several threads at once.
 */
#include "crypto/aes_utils.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "aes_test_support.h"
#include "crypto/sealed_text.h"
#include "row_name.h"

namespace {

using namespace std::string_literals;
using vandrel::aes::testing::ToHex;

// The caller owns each returned buffer and must release it with free. The default deleter of
// unique_ptr would use delete, which does not match.
struct FreeDeleter {
  void operator()(void* p) const { std::free(p); }
};
using Text = std::unique_ptr<char, FreeDeleter>;
using Bytes = std::unique_ptr<unsigned char, FreeDeleter>;

// The iv that goes with it is "fedcba9876543210". Since OpenSslCbc copies 16 bytes, a sealer that
// let the tail into the key or the iv would disagree with it.
constexpr char kKey[] = "0123456789abcdefIGNORED";  // bytes 16 on are not key
// 36 characters. A character's position here is also the index of its counter in
// CharactersAreUniform.
constexpr char kAlphabet[] = "0123456789abcdefghijklmnopqrstuvwxyz";

const unsigned char* KeyBytes(const char* key) {
  return reinterpret_cast<const unsigned char*>(key);
}

// The cast to unsigned char is needed because std::toupper is undefined for negative values other
// than EOF, which a plain char can hold.
std::string Upper(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

// OpenSSL's AES-128-CBC under bytes 0 to 15 of the key text, the iv being
// those bytes reversed. With `pkcs7` false the input must be whole blocks.
std::string OpenSslCbc(bool encrypt, const std::string& input, const std::string& key_text,
                       bool pkcs7 = true) {
  unsigned char key[16];
  unsigned char iv[16];
  // The key text must hold at least 16 bytes; what follows them has no effect.
  std::memcpy(key, key_text.data(), 16);
  for (int i = 0; i < 16; ++i) iv[i] = key[15 - i];
  std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> ctx(EVP_CIPHER_CTX_new(),
                                                                      &EVP_CIPHER_CTX_free);
  EXPECT_EQ(EVP_CipherInit_ex(ctx.get(), EVP_aes_128_cbc(), nullptr, key, iv, encrypt ? 1 : 0), 1);
  // Padding is a setting of the initialised context, so it comes after the init, and before the
  // final call that acts on it. With padding off, that call fails if a partial block is left over.
  EVP_CIPHER_CTX_set_padding(ctx.get(), pkcs7 ? 1 : 0);
  // CBC can give up to one block more than it was given, so 32 spare bytes are ample. The string
  // is cut to the real length once both calls have reported theirs.
  std::string output(input.size() + 32, '\0');
  int written = 0;
  int last = 0;
  auto* out = reinterpret_cast<unsigned char*>(output.data());
  EXPECT_EQ(EVP_CipherUpdate(ctx.get(), out, &written,
                             reinterpret_cast<const unsigned char*>(input.data()),
                             static_cast<int>(input.size())),
            1);
  // The final call appends the last block behind what the update wrote, hence the offset; on
  // decryption it also checks the PKCS#7 bytes.
  EXPECT_EQ(EVP_CipherFinal_ex(ctx.get(), out + written, &last), 1);
  output.resize(static_cast<size_t>(written + last));
  return output;
}

// Gives the sealed hex text. A null result is recorded as a failure and becomes "<null>", which is
// not hex, so no std::string is built from a null pointer and the caller's comparison fails as
// well.
std::string Seal(const std::string& text, const char* key = kKey) {
  Text sealed(AesUtils::Encrypt(text.c_str(), KeyBytes(key)));
  EXPECT_NE(sealed, nullptr);
  return sealed ? sealed.get() : "<null>";
}

// The result is read as a C text and so ends at its first zero byte. This is why the plain texts
// compared through it contain no zero of their own.
std::string Open(const std::string& hex, const char* key = kKey) {
  Text plain(AesUtils::Decrypt(hex.c_str(), KeyBytes(key)));
  EXPECT_NE(plain, nullptr);
  return plain ? plain.get() : "<null>";
}

// Plain texts of all byte values but zero.
std::string RandomText(std::mt19937& random, size_t size) {
  std::string text(size, '\0');
  // The remainder runs from 0 to 254, so the byte runs from 1 to 255. A zero would end the text
  // early, because Encrypt takes no length.
  for (char& c : text) c = static_cast<char>(1 + random() % 255);
  return text;
}

// ---- Sealing --------------------------------------------------------------

struct SealLengthCase {
  const char* name;
  size_t plain_length;
  // Two digits for each padded byte, and at least one pad byte is added: 32 * (plain_length / 16 +
  // 1). For 100 bytes that is 7 blocks, 112 bytes, 224 digits.
  size_t hex_length;
};

class SealLengthTest : public vandrel::test_support::RowTest<SealLengthCase> {};

TEST_P(SealLengthTest, MatchesOpenSslPkcs7) {
  const std::string text(GetParam().plain_length, 'x');
  const std::string sealed = Seal(text);
  EXPECT_EQ(sealed.size(), GetParam().hex_length);
  EXPECT_EQ(sealed.find_first_not_of("0123456789abcdef"), std::string::npos);
  EXPECT_EQ(sealed, ToHex(OpenSslCbc(true, text, kKey)));
}

INSTANTIATE_TEST_SUITE_P(Lengths, SealLengthTest,
                         testing::Values(SealLengthCase{"Empty", 0, 32},
                                         SealLengthCase{"OnePadByte", 15, 32},
                                         SealLengthCase{"WholeBlockGetsAPadBlock", 16, 64},
                                         SealLengthCase{"FifteenPadBytes", 17, 64},
                                         SealLengthCase{"SeveralBlocks", 100, 224}),
                         vandrel::test_support::RowName());

TEST(AesUtilsSeal, MatchesOpenSslForRandomTextsAndKeys) {
  std::mt19937 random(2024);
  for (size_t length = 0; length < 80; ++length) {
    // Between 16 and 23 bytes, so many keys carry a tail that both sides have to ignore.
    const std::string key = RandomText(random, 16 + random() % 8);
    const std::string text = RandomText(random, length);
    ASSERT_EQ(Seal(text, key.c_str()), ToHex(OpenSslCbc(true, text, key))) << "length " << length;
  }
}

// Sealing where the text lies, as invokeJob seals what the request road
// wrote: in a buffer of exactly the sealed length, against OpenSSL, the
// byte after it untouched.
TEST(AesUtilsSeal, SealInPlaceMatchesOpenSsl) {
  std::mt19937 random(77);
  std::vector<size_t> lengths;
  for (size_t length = 0; length <= 70; ++length) lengths.push_back(length);
  // 1000 leaves half a block over, 4096 is whole blocks and gains a full pad block, and 65537 is
  // one byte past a block boundary and gets 15 pad bytes.
  for (const size_t length : {1000u, 4096u, 65537u}) lengths.push_back(length);
  for (const size_t length : lengths) {
    const std::string key = RandomText(random, 16 + random() % 8);
    const std::string text = RandomText(random, length);
    // The optional is empty when the count overflows, which these lengths are far from, so it is
    // dereferenced directly.
    const size_t sealed_length = *vandrel::SealedTextLength(length);
    std::string buffer = text;
    // The plain text stays at the front while the buffer grows to the sealed length. For 17 bytes
    // that is 64 characters, with the marker at index 64. The marker goes in before data() is
    // taken, since push_back may move the storage.
    buffer.resize(sealed_length);
    buffer.push_back('!');
    vandrel::SealInPlace(reinterpret_cast<uint8_t*>(buffer.data()), length, KeyBytes(key.c_str()));
    ASSERT_EQ(buffer.substr(0, sealed_length), ToHex(OpenSslCbc(true, text, key)))
        << "length " << length;
    // '!' is neither a hex digit nor zero, so one digit too many or a closing zero byte would show
    // here.
    ASSERT_EQ(buffer.back(), '!') << "length " << length;
  }
}

TEST(AesUtilsSeal, KeysEqualInTheirFirstSixteenBytesSealIdentically) {
  const std::string text = "{\"common\":{\"a\":1}}";
  EXPECT_EQ(Seal(text, "0123456789abcdef"), Seal(text, "0123456789abcdefANYTHING"));
  // The last key byte differs by a single bit, 'f' being 0x66 and 'F' 0x46. That byte is also the
  // first byte of the iv.
  EXPECT_NE(Seal(text, "0123456789abcdef"), Seal(text, "0123456789abcdeF"));
}

// Reversing this key gives the same 16 bytes, so the reference can pass one array as both key and
// iv. It therefore does not depend on the reversal done in OpenSslCbc.
TEST(AesUtilsSeal, PalindromeKeyIsItsOwnIv) {
  const std::string key = "abcdefghhgfedcba";
  const std::string text = "palindrome";
  unsigned char raw_key[16];
  std::memcpy(raw_key, key.data(), 16);
  // OpenSSL with iv = key, spelled out.
  std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> ctx(EVP_CIPHER_CTX_new(),
                                                                      &EVP_CIPHER_CTX_free);
  ASSERT_EQ(EVP_EncryptInit_ex(ctx.get(), EVP_aes_128_cbc(), nullptr, raw_key, raw_key), 1);
  // The ten bytes of text pad to one block, so 16 of the 32 bytes are used.
  unsigned char out[32];
  int written = 0;
  int last = 0;
  ASSERT_EQ(EVP_EncryptUpdate(ctx.get(), out, &written,
                              reinterpret_cast<const unsigned char*>(text.data()),
                              static_cast<int>(text.size())),
            1);
  ASSERT_EQ(EVP_EncryptFinal_ex(ctx.get(), out + written, &last), 1);
  EXPECT_EQ(Seal(text, key.c_str()),
            ToHex(std::string(reinterpret_cast<char*>(out), static_cast<size_t>(written + last))));
}

// ---- Opening --------------------------------------------------------------

TEST(AesUtilsOpen, OpensOpenSslCiphertextExactly) {
  std::mt19937 random(99);
  for (size_t length = 0; length < 80; ++length) {
    const std::string text = RandomText(random, length);  // bytes from 1 to 16 included
    const std::string sealed = ToHex(OpenSslCbc(true, text, kKey));
    // With valid PKCS#7 at the end only the padding may be removed. Were the text cut at its first
    // byte from 1 to 16 instead, many of these random texts would come back shortened.
    ASSERT_EQ(Open(sealed), text) << "length " << length;
    // Hex digits are accepted in either case, though sealing writes lower case.
    ASSERT_EQ(Open(Upper(sealed)), text) << "upper case, length " << length;
  }
}

struct RoundTripCase {
  const char* name;
  std::string text;
};

class RoundTripTest : public vandrel::test_support::RowTest<RoundTripCase> {};

// Several rows hold bytes that could pass for padding. "abc\x01" is sealed with twelve bytes of 12
// behind it, and opening must remove those twelve and keep the 1. The row ending in sixteens is 30
// bytes long and gets two bytes of 2.
TEST_P(RoundTripTest, OpeningGivesThePlainTextBack) {
  EXPECT_EQ(Open(Seal(GetParam().text)), GetParam().text);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Texts, RoundTripTest,
    testing::Values(RoundTripCase{"Empty", ""},
                    RoundTripCase{"LineFeedInside", "ab\ncd"},
                    RoundTripCase{"TabsAndReturns", "\tkey\r\n\tvalue\r\n"},
                    RoundTripCase{"EndsLikePadding", "abc\x01"},
                    RoundTripCase{"EndsInSixteens", "abcdefghijklmnopqrstuvwxyz\x10\x10\x10\x10"},
                    RoundTripCase{"WholeBlock", "0123456789abcdef"},
                    RoundTripCase{"Utf8", "\xe8\xaf\xb7\xe6\xb1\x82\xe5\x8f\x82\xe6\x95\xb0"},
                    RoundTripCase{"Json", R"({"common":{"game_version":"1.0"},"id":7})"}),
    vandrel::test_support::RowName());
// clang-format on

struct BadTextCase {
  const char* name;
  std::string hex;
};

class OpenBadTextTest : public vandrel::test_support::RowTest<BadTextCase> {};

// Refused input gives an allocated empty text and not null; Open would report a null.
TEST_P(OpenBadTextTest, GivesTheEmptyText) { EXPECT_EQ(Open(GetParam().hex), ""); }

// The whole text must be hex of even length, even where digits lie beyond the last block: "zz"
// after 32 good digits spoils the result, although two valid digits there would be ignored. The
// row shorter than a block has 30 digits, or 15 bytes.
INSTANTIATE_TEST_SUITE_P(
    Texts, OpenBadTextTest,
    testing::Values(BadTextCase{"Empty", ""},
                    BadTextCase{"OddLength", "0123456789abcdef0123456789abcdef0"},
                    BadTextCase{"NotHex", "0123456789abcdefg123456789abcdef"},
                    BadTextCase{"NotHexAfterTheLastBlock", "0123456789abcdef0123456789abcdefzz"},
                    BadTextCase{"ShorterThanOneBlock", "0123456789abcdef0123456789abcd"},
                    BadTextCase{"TwoDigits", "00"}),
    vandrel::test_support::RowName());

TEST(AesUtilsOpen, IgnoresBytesAfterTheLastWholeBlock) {
  const std::string sealed = Seal("partial");
  // 36 digits are 18 bytes, which hold one whole block. The padding is looked for at the end of
  // that block, not at the end of the text.
  EXPECT_EQ(Open(sealed + "abcd"), "partial");
  EXPECT_EQ(Open(sealed + "0123456789abcdef0123456789abcd"), "partial");  // 15 bytes more
}

TEST(AesUtilsOpen, ZeroPaddedPeerFallsBackToTheCutRule) {
  // A peer that pads with zero bytes instead of PKCS#7.
  const std::string plain = "hello"s + std::string(11, '\0');
  // The last byte is 0, which is no PKCS#7 length, so the cut rule applies. It finds no byte from
  // 1 to 16, and the text ends at its first zero.
  EXPECT_EQ(Open(ToHex(OpenSslCbc(true, plain, kKey, false))), "hello");
  // Without valid padding the text is cut at its first byte from 1 to 16.
  const std::string with_line_feed = "ab\ncd"s + std::string(11, '\0');
  // The line feed is byte 10, inside the cut range, so "cd" is lost with it.
  EXPECT_EQ(Open(ToHex(OpenSslCbc(true, with_line_feed, kKey, false))), "ab");
  // Last byte 3 but the two before it not 3: not padding.
  const std::string false_padding = "abcdefghijklm\x02\x01\x03"s;
  // The cut falls at index 13, on the byte 2, and the 13 letters before it remain.
  EXPECT_EQ(Open(ToHex(OpenSslCbc(true, false_padding, kKey, false))), "abcdefghijklm");
}

TEST(AesUtilsOpen, WrongKeyGivesSomeZeroTerminatedText) {
  const std::string sealed = Seal(std::string(40, 'q'));
  Text plain(AesUtils::Decrypt(sealed.c_str(), KeyBytes("fedcba9876543210")));
  ASSERT_NE(plain, nullptr);
  // 40 bytes pad to 48, so the opened text cannot be longer than three blocks, whatever the wrong
  // key makes of them.
  EXPECT_LE(std::strlen(plain.get()), 48u);
  EXPECT_NE(std::string(plain.get()), std::string(40, 'q'));
}

// ---- Keys that are too short or missing ------------------------------------

// A text placed so that its zero byte (or, with `terminated` false, its last
// byte) is the last readable byte before an inaccessible page: reading past
// it crashes the test.
class GuardedText {
 public:
  // The text, with its zero byte if `terminated`, must fit in one page.
  GuardedText(const std::string& text, bool terminated = true) {
    page_ = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    void* map =
        mmap(nullptr, 2 * page_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    EXPECT_NE(map, MAP_FAILED);
    base_ = static_cast<char*>(map);
    // The second page becomes the barrier: any read or write there faults.
    EXPECT_EQ(mprotect(base_ + page_, page_, PROT_NONE), 0);
    const size_t size = text.size() + (terminated ? 1 : 0);
    // The text is pushed up against the barrier. With 4096-byte pages, "short" and its zero take 6
    // bytes from offset 4090 to 4095, and offset 4096 faults.
    data_ = base_ + page_ - size;
    std::memcpy(data_, text.c_str(), size);
  }
  ~GuardedText() { munmap(base_, 2 * page_); }
  // A copy would unmap the same pages a second time.
  GuardedText(const GuardedText&) = delete;
  GuardedText& operator=(const GuardedText&) = delete;

  // Valid while the object lives. Without the zero byte it is not a C text, and strlen on it would
  // run into the barrier.
  const char* chars() const { return data_; }
  const unsigned char* bytes() const { return reinterpret_cast<const unsigned char*>(data_); }

 private:
  size_t page_ = 0;
  char* base_ = nullptr;
  char* data_ = nullptr;
};

struct ShortKeyCase {
  const char* name;
  std::string key;
};

class ShortKeyTest : public vandrel::test_support::RowTest<ShortKeyCase> {};

// A key counts as ending at its first zero byte. The row with a zero inside has 16 bytes that can
// all be read, yet only 8 before the zero, so it is refused like the shorter ones.
TEST_P(ShortKeyTest, SealOpenAndIvGiveNothingAndReadNoFurther) {
  const GuardedText key(GetParam().key);
  // Sealed under the good key, so that an empty result from Decrypt below comes from the short key
  // and not from the text.
  const std::string sealed = Seal("text");
  Text seal(AesUtils::Encrypt("text", key.bytes()));
  ASSERT_NE(seal, nullptr);
  EXPECT_STREQ(seal.get(), "");
  Text open(AesUtils::Decrypt(sealed.c_str(), key.bytes()));
  ASSERT_NE(open, nullptr);
  EXPECT_STREQ(open.get(), "");
  // The iv functions report a short key with null, where Encrypt and Decrypt give an empty text.
  // The owner frees the buffer should one come back after all.
  EXPECT_EQ(Bytes(AesUtils::GetIv(key.bytes())), nullptr);
  EXPECT_EQ(Bytes(AesUtils::GetIv32(key.chars())), nullptr);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Keys, ShortKeyTest,
                         testing::Values(ShortKeyCase{"Empty", ""}, ShortKeyCase{"FiveBytes", "short"},
                                         ShortKeyCase{"FifteenBytes", "0123456789abcde"},
                                         ShortKeyCase{"ZeroInside", "01234567\0" "9abcdef"s}),
                         vandrel::test_support::RowName());
// clang-format on

TEST(AesUtilsKey, SixteenByteKeyWithoutZeroIsReadNoFurther) {
  const GuardedText key("0123456789abcdef", false);  // byte 16 is not readable
  // The temporary owner lives until the whole comparison is done. Comparing with a std::string
  // compares characters, while two char pointers would be compared as addresses; hence the "text"s
  // below.
  EXPECT_EQ(Text(AesUtils::Encrypt("text", key.bytes())).get(), Seal("text"));
  EXPECT_EQ(Text(AesUtils::Decrypt(Seal("text").c_str(), key.bytes())).get(), "text"s);
  Bytes iv(AesUtils::GetIv(key.bytes()));
  ASSERT_NE(iv, nullptr);
  EXPECT_STREQ(reinterpret_cast<const char*>(iv.get()), "fedcba9876543210");
  const GuardedText key32("0123456789abcdefghijklmnopqrstuv", false);
  Bytes iv32(AesUtils::GetIv32(key32.chars()));
  ASSERT_NE(iv32, nullptr);
  EXPECT_STREQ(reinterpret_cast<const char*>(iv32.get()), "vutsrqponmlkjihgfedcba9876543210");
}

TEST(AesUtilsKey, GetIv32NeedsThirtyTwoBytes) {
  // The closing zero makes 32 readable bytes, but it ends the key after 31.
  const GuardedText key("0123456789abcdefghijklmnopqrstu");  // 31
  EXPECT_EQ(Bytes(AesUtils::GetIv32(key.chars())), nullptr);
}

TEST(AesUtilsKey, NullArgumentsGiveEmptyOrNull) {
  const std::string sealed = Seal("text");
  EXPECT_STREQ(Text(AesUtils::Encrypt(nullptr, KeyBytes(kKey))).get(), "");
  EXPECT_STREQ(Text(AesUtils::Encrypt("text", nullptr)).get(), "");
  EXPECT_STREQ(Text(AesUtils::Decrypt(nullptr, KeyBytes(kKey))).get(), "");
  EXPECT_STREQ(Text(AesUtils::Decrypt(sealed.c_str(), nullptr)).get(), "");
  EXPECT_EQ(Text(AesUtils::GetPaddingInput(nullptr)), nullptr);
  EXPECT_EQ(Bytes(AesUtils::GetIv(nullptr)), nullptr);
  EXPECT_EQ(Bytes(AesUtils::GetIv32(nullptr)), nullptr);
  EXPECT_EQ(AesUtils::FindPaddingIndex(nullptr, 0), 0);
  // The length is not zero, so the null pointer itself has to be noticed.
  AesUtils::RemovePadding(nullptr, 8);  // no crash
}

TEST(AesUtilsKey, GetIvReversesTheFirstSixteenBytes) {
  Bytes iv(AesUtils::GetIv(KeyBytes(kKey)));
  ASSERT_NE(iv, nullptr);
  // Taking 17 bytes brings the zero that closes the 16-byte iv into the comparison.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(iv.get()), 17), "fedcba9876543210\0"s);
}

// ---- Padding helpers -------------------------------------------------------

struct PaddingInputCase {
  const char* name;
  std::string text;
  std::string padded;
};

class PaddingInputTest : public vandrel::test_support::RowTest<PaddingInputCase> {};

TEST_P(PaddingInputTest, AppendsPkcs7AndAZeroByte) {
  Text padded(AesUtils::GetPaddingInput(GetParam().text.c_str()));
  ASSERT_NE(padded, nullptr);
  const std::string& expected = GetParam().padded;
  // The result comes without a length, so the expected size plus one says how much to compare,
  // closing zero included. A text of whole blocks still gains 16 bytes of 16, which leaves padding
  // to find when opening.
  EXPECT_EQ(std::string(padded.get(), expected.size() + 1), expected + '\0');
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Texts, PaddingInputTest,
    testing::Values(PaddingInputCase{"Empty", "", std::string(16, '\x10')},
                    PaddingInputCase{"Fifteen", std::string(15, 'a'), std::string(15, 'a') + '\x01'},
                    PaddingInputCase{"Sixteen", std::string(16, 'a'),
                                     std::string(16, 'a') + std::string(16, '\x10')},
                    PaddingInputCase{"Seventeen", std::string(17, 'a'),
                                     std::string(17, 'a') + std::string(15, '\x0f')}),
    vandrel::test_support::RowName());
// clang-format on

struct PaddingIndexCase {
  const char* name;
  std::string data;
  // Equals the size of the data when no byte qualifies.
  int32_t index;
};

class PaddingIndexTest : public vandrel::test_support::RowTest<PaddingIndexCase> {};

TEST_P(PaddingIndexTest, FindsTheFirstByteFromOneToSixteen) {
  // RemovePadding writes into the array it is given, so it works on a copy of the row.
  std::string data = GetParam().data;
  auto* bytes = reinterpret_cast<unsigned char*>(data.data());
  const auto length = static_cast<uint32_t>(data.size());
  EXPECT_EQ(AesUtils::FindPaddingIndex(bytes, length), GetParam().index);

  std::string expected = GetParam().data;
  // Everything from the index on becomes zero, padding or not: in "\0\0a\x05z" the index is 3, and
  // the 'z' is cleared with the 5. When the index equals the size, nothing changes.
  std::fill(expected.begin() + GetParam().index, expected.end(), '\0');
  AesUtils::RemovePadding(bytes, length);
  EXPECT_EQ(data, expected);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Data, PaddingIndexTest,
    testing::Values(PaddingIndexCase{"Empty", "", 0},
                    PaddingIndexCase{"NoneFound", "abc\x11\x7f\xff", 6},
                    PaddingIndexCase{"ZeroIsSkipped", "\0\0a\x05z"s, 3},
                    PaddingIndexCase{"OneCounts", "ab\x01\x01", 2},
                    PaddingIndexCase{"SixteenCounts", "ab\x10", 2},
                    PaddingIndexCase{"SeventeenDoesNot", "ab\x11", 3},
                    PaddingIndexCase{"FirstByte", "\x0a""abc", 0}),
    vandrel::test_support::RowName());
// clang-format on

// ---- Random key texts ------------------------------------------------------

bool InAlphabet(const std::string& text) {
  // An empty text passes, so callers check the length separately.
  return text.find_first_not_of(kAlphabet) == std::string::npos;
}

TEST(AesUtilsRandomKey, GetRawKeyIsSixteenCharactersAndTheSeconds) {
  // The clock is read on both sides of the call, so the test holds even if the second changes in
  // between.
  const long before = static_cast<long>(std::time(nullptr));
  Text key(AesUtils::GetRawKey());
  const long after = static_cast<long>(std::time(nullptr));
  ASSERT_NE(key, nullptr);
  const std::string text = key.get();
  // Checked first because the steps below split the text at character 16 and std::stol throws when
  // it finds no digits.
  ASSERT_EQ(text.size(), 26u);  // a present-day clock has ten digits
  EXPECT_TRUE(InAlphabet(text.substr(0, 16))) << text;
  const long seconds = std::stol(text.substr(16));
  EXPECT_GE(seconds, before);
  EXPECT_LE(seconds, after);
}

TEST(AesUtilsRandomKey, GetRawKeyDiffersWithinTheSameSecond) {
  Text first(AesUtils::GetRawKey());
  Text second(AesUtils::GetRawKey());
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  // Only the random part is compared. The seconds could tick over between the two calls and hide a
  // repeat.
  EXPECT_NE(std::string(first.get(), 16), std::string(second.get(), 16));
}

TEST(AesUtilsRandomKey, GetKeyIsSixteenAlphabetCharactersAndNeverRepeats) {
  std::set<std::string> seen;
  for (int i = 0; i < 2000; ++i) {
    Text key(AesUtils::GetKey());
    ASSERT_NE(key, nullptr);
    const std::string text = key.get();
    ASSERT_EQ(text.size(), 16u);
    ASSERT_TRUE(InAlphabet(text)) << text;
    // insert reports false for a text already in the set. With 36^16, about 8 * 10^24, possible
    // keys, a chance repeat among 2000 is out of the question.
    EXPECT_TRUE(seen.insert(text).second) << "repeated " << text;
  }
}

// Every character about equally often. A byte taken mod 36 would make the
// first four characters an eighth more likely, far beyond the threshold;
// a uniform source goes above it less than once in 10^8 runs.
TEST(AesUtilsRandomKey, CharactersAreUniform) {
  constexpr int kKeys = 20000;
  std::vector<long> counts(36, 0);
  for (int i = 0; i < kKeys; ++i) {
    Text key(AesUtils::GetKey());
    ASSERT_NE(key, nullptr);
    for (const char* c = key.get(); *c != '\0'; ++c) {
      // The distance from the start of the alphabet picks the counter: '0' gives 0, 'a' gives 10
      // and 'z' gives 35.
      ++counts[static_cast<size_t>(std::strchr(kAlphabet, *c) - kAlphabet)];
    }
  }
  // 320000 characters over 36 counters, about 8889 each.
  const double expected = kKeys * 16.0 / 36.0;
  double chi_square = 0;
  for (const long count : counts) {
    const double deviation = static_cast<double>(count) - expected;
    chi_square += deviation * deviation / expected;
  }
  // For bytes taken mod 36, four counters would stand near 10000 and the other 32 near 8750, for a
  // sum of about 625. The counts have a fixed total, which leaves 35 of the 36 free.
  EXPECT_LT(chi_square, 110.0);  // 35 degrees of freedom
}

// ---- Several threads -------------------------------------------------------

TEST(AesUtilsThreads, ConcurrentSealsAndOpensStayCorrect) {
  std::vector<std::thread> threads;
  // One counter per thread, allocated before the threads start. Each thread writes its own
  // element, so no lock is needed.
  std::vector<int> failures(4, 0);
  for (int t = 0; t < 4; ++t) {
    // t is copied because the loop goes on changing it. failures is shared by reference and
    // outlives the threads, which are joined below.
    threads.emplace_back([t, &failures] {
      std::mt19937 random(static_cast<unsigned>(t));
      // Every thread has its own generator and key, so key state leaking from one thread to
      // another would give a wrong text.
      const std::string key = RandomText(random, 16);
      for (int i = 0; i < 300; ++i) {
        const std::string text = RandomText(random, random() % 100);
        Text sealed(AesUtils::Encrypt(text.c_str(), KeyBytes(key.c_str())));
        Text plain(AesUtils::Decrypt(sealed.get(), KeyBytes(key.c_str())));
        if (text != plain.get()) ++failures[static_cast<size_t>(t)];
      }
    });
  }
  // The counters may be read only after every thread has finished, and destroying a thread that
  // was not joined would end the program.
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(failures, std::vector<int>(4, 0));
}

}  // namespace
