/*
 * Checks the MD5 class and the md5() helper against published digests and against OpenSSL run on
 * the same bytes. Known texts go through the one-call forms, and lengths near a block boundary and
 * random splits compare the buffering with the reference. The remaining tests fix the life cycle:
 * an object is open while update() feeds it, finalize() closes it, and init() opens it again. An
 * open object yields an empty digest. Random input comes from fixed seeds, so a failure repeats.
 */
#include "codec/md5.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <cstdio>
#include <random>
#include <sstream>
#include <string>

#include "row_name.h"

namespace {

using namespace std::string_literals;

// OpenSSL's MD5 of the bytes, as lower-case hex.
std::string OpenSslMd5(const std::string& bytes) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int size = 0;
  // A failed OpenSSL call returns an empty string, which no 32-digit digest equals, so the
  // comparing test fails.
  if (EVP_Digest(bytes.data(), bytes.size(), digest, &size, EVP_md5(), nullptr) != 1) return {};
  std::string hex;
  // Two digits and the terminating NUL. The byte is unsigned, so it prints as 00 to ff; a byte of
  // 10 becomes "0a".
  char pair[3];
  for (unsigned int i = 0; i < size; ++i) {
    std::snprintf(pair, sizeof pair, "%02x", digest[i]);
    hex += pair;
  }
  return hex;
}

std::string RandomBytes(std::mt19937& random, size_t size) {
  std::string bytes(size, '\0');
  // The cast keeps the low byte of each 32-bit draw, so NUL and bytes above 0x7F occur too.
  for (char& c : bytes) c = static_cast<char>(random());
  return bytes;
}

struct Rfc1321Case {
  const char* name;
  const char* text;
  const char* digest;
};

class Md5Rfc1321Test : public vandrel::test_support::RowTest<Rfc1321Case> {};

// The test suite of RFC 1321, appendix A.5.
TEST_P(Md5Rfc1321Test, MatchesThePublishedDigest) {
  const Rfc1321Case& c = GetParam();
  EXPECT_EQ(md5(c.text), c.digest);
  // The constructor that takes a text also finalizes, so HexDigest() is ready without a call to
  // finalize().
  EXPECT_EQ(MD5(c.text).HexDigest(), c.digest);
  std::ostringstream out;
  out << MD5(c.text);
  EXPECT_EQ(out.str(), c.digest);
}

INSTANTIATE_TEST_SUITE_P(
    Suite, Md5Rfc1321Test,
    testing::Values(
        Rfc1321Case{"Empty", "", "d41d8cd98f00b204e9800998ecf8427e"},
        Rfc1321Case{"A", "a", "0cc175b9c0f1b6a831c399e269772661"},
        Rfc1321Case{"Abc", "abc", "900150983cd24fb0d6963f7d28e17f72"},
        Rfc1321Case{"MessageDigest", "message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        Rfc1321Case{"Alphabet", "abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        Rfc1321Case{"AlphaNumeric",
                    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
                    "d174ab98d277d9f5a5611c2c9f419d9f"},
        Rfc1321Case{"EightyDigits",
                    "1234567890123456789012345678901234567890"
                    "1234567890123456789012345678901234567890",
                    "57edf4a22be3c955ac49da2e2107b67a"}),
    vandrel::test_support::RowName());

// Lengths around the point where the padding spills into another block.
class Md5LengthTest : public testing::TestWithParam<size_t> {};

TEST_P(Md5LengthTest, MatchesOpenSsl) {
  // The length is the seed, which gives each row its own repeatable bytes.
  std::mt19937 random(static_cast<unsigned>(GetParam()));
  const std::string text = RandomBytes(random, GetParam());
  EXPECT_EQ(md5(text), OpenSslMd5(text));
}

// MD5 appends one marker byte and an eight-byte length. 55 + 9 = 64 still fits one block, while 56
// needs a second; 119 and 120 are the same edge one block later.
INSTANTIATE_TEST_SUITE_P(BlockBoundaries, Md5LengthTest,
                         testing::Values(1, 55, 56, 57, 63, 64, 65, 119, 120, 127, 128, 129, 1000,
                                         16384, 1 << 20));

TEST(Md5, DigestsNulBytesInside) {
  const std::string text = "ab\0cd\0"s;
  // Guards the literal itself: without the s suffix the string would end at the first NUL, with
  // size 2.
  ASSERT_EQ(text.size(), 6u);
  EXPECT_EQ(md5(text), OpenSslMd5(text));
  EXPECT_NE(md5(text), md5("ab"));
}

TEST(Md5, RandomSplitsOfUpdateMatchOneCall) {
  std::mt19937 random(7);
  const std::string text = RandomBytes(random, 3000);
  const std::string expected = OpenSslMd5(text);
  for (int round = 0; round < 100; ++round) {
    MD5 digest;
    size_t at = 0;
    // An empty piece leaves the position unchanged and the loop draws again; capping at the
    // remainder makes the last piece end exactly at 3000.
    while (at < text.size()) {
      // Mostly small pieces, sometimes empty or several blocks long.
      const size_t piece =
          std::min<size_t>(text.size() - at, random() % 4 == 0 ? random() % 300 : random() % 70);
      // Even rounds use the char overload and odd rounds the unsigned char one.
      if (round % 2 == 0) {
        digest.update(text.data() + at, static_cast<uint32_t>(piece));
      } else {
        digest.update(reinterpret_cast<const unsigned char*>(text.data()) + at,
                      static_cast<uint32_t>(piece));
      }
      at += piece;
    }
    ASSERT_EQ(digest.finalize().HexDigest(), expected) << "round " << round;
  }
}

TEST(Md5, SecondFinalizeChangesNothing) {
  MD5 digest;
  digest.update("abc", 3);
  const std::string first = digest.finalize().HexDigest();
  EXPECT_EQ(digest.finalize().HexDigest(), first);
  // Pins the value as well, since two equally wrong digests would pass the comparison above.
  EXPECT_EQ(first, "900150983cd24fb0d6963f7d28e17f72");
}

TEST(Md5, UpdateAfterFinalizeLeavesTheDigest) {
  MD5 digest("abc");
  digest.update("more", 4);
  EXPECT_EQ(digest.finalize().HexDigest(), "900150983cd24fb0d6963f7d28e17f72");
}

TEST(Md5, InitMakesAUsedObjectComputeAFreshDigest) {
  MD5 digest;
  // 67 bytes fill one block and leave three buffered, so init() has to discard both the chaining
  // state and a partial block.
  digest.update("some earlier text that is longer than one block of sixty-four bytes", 67);
  digest.finalize();
  digest.init();
  EXPECT_EQ(digest.HexDigest(), "");
  digest.update("message digest", 14);
  EXPECT_EQ(digest.finalize().HexDigest(), "f96b697d7cb7938d525a2f31aaf161d0");

  // Also from an object left open halfway through a block.
  MD5 open;
  open.update("abcdefghij", 10);
  open.init();
  // If the ten earlier bytes, or their count, survived init(), this digest would differ from that
  // of "abc".
  open.update("abc", 3);
  EXPECT_EQ(open.finalize().HexDigest(), "900150983cd24fb0d6963f7d28e17f72");
}

TEST(Md5, OpenObjectGivesNothing) {
  MD5 fresh;
  EXPECT_EQ(fresh.HexDigest(), "");
  std::ostringstream out;
  out << fresh;
  EXPECT_EQ(out.str(), "");

  MD5 fed;
  fed.update("abc", 3);
  std::ostringstream fed_out;
  fed_out << fed;  // writing does not finalize
  EXPECT_EQ(fed_out.str(), "");
  EXPECT_EQ(fed.HexDigest(), "");
}

TEST(Md5, CopiesCarryOnIndependently) {
  MD5 digest;
  digest.update("message ", 8);
  // The copy is taken with eight bytes pending. If the two shared state, each would also receive
  // the other's "digest".
  MD5 copy = digest;
  digest.update("digest", 6);
  copy.update("digest", 6);
  EXPECT_EQ(digest.finalize().HexDigest(), "f96b697d7cb7938d525a2f31aaf161d0");
  EXPECT_EQ(copy.finalize().HexDigest(), "f96b697d7cb7938d525a2f31aaf161d0");
}

}  // namespace
