/*
 * Checks __system_property_get against the property file named by the VANDREL_BUILD_PROP
 * environment variable. The fixture writes a temporary file and sets the variable, Get() makes the
 * call into a guarded buffer, and the parameterised test compares value, length and guard bytes.
 * Two further tests cover an unset variable and a path that does not exist. The environment is
 * shared by the whole process, so whatever sets the variable unsets it afterwards.
 */
#include <sys/system_properties.h>

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "row_name.h"

namespace {

const std::string kLongValue(100, 'v');

// A property file as a device would have it: comments, CRLF lines from
// another system, an empty value, a value with '=', keys that are prefixes
// of others, and one value longer than a property may be.
const char kProperties[] =
    "# begin build properties\n"
    "ro.product.model=Pixel 7\n"
    "ro.product.brand=google\r\n"
    "#ro.product.board=commented out\n"
    "\n"
    "ro.product.manufacturer=\n"
    "ro.build.fingerprint=a/b:14/UQ1A=user\n"
    "ro.product.model.extra=not the model\n"
    "ro.build.version.release=14\r\n";

class SystemPropertyTest : public testing::Test {
 protected:
  void SetUp() override {
    // mkstemp replaces the X's in place, so this has to be a writable array.
    char path[] = "/tmp/vandrel-props-XXXXXX";
    const int fd = ::mkstemp(path);
    ASSERT_GE(fd, 0);
    ::close(fd);
    path_ = path;
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before a lookup reads it.
    std::ofstream(path_, std::ios::binary) << kProperties << "ro.long=" << kLongValue << "\n";
    ::setenv("VANDREL_BUILD_PROP", path_.c_str(), 1);
  }

  void TearDown() override {
    ::unsetenv("VANDREL_BUILD_PROP");
    std::remove(path_.c_str());
  }

  std::string path_;
};

// The property's value and the length the call returned; the buffer is
// pre-filled so a missing terminator or a write past it shows.
struct Property {
  std::string value;
  int length;
  bool overrun;
};

Property Get(const char* name) {
  char buffer[PROP_VALUE_MAX + 16];
  std::memset(buffer, 0x7f, sizeof buffer);
  const int length = __system_property_get(name, buffer);
  bool overrun = false;
  // The 16 bytes from index PROP_VALUE_MAX on lie outside what the call may write, so each must
  // still hold the filler.
  for (size_t i = PROP_VALUE_MAX; i < sizeof buffer; ++i) overrun |= buffer[i] != 0x7f;
  // strnlen keeps an unterminated result inside the buffer; leftover filler or an extra character
  // then fails the comparison.
  return {std::string(buffer, strnlen(buffer, PROP_VALUE_MAX)), length, overrun};
}

struct PropertyCase {
  const char* name;
  const char* key;
  std::string value;
};

class SystemPropertyLookupTest : public SystemPropertyTest,
                                 public vandrel::test_support::RowParam<PropertyCase> {};

TEST_P(SystemPropertyLookupTest, ReadsTheValueOfItsKey) {
  const PropertyCase& c = GetParam();
  const Property got = Get(c.key);
  EXPECT_EQ(got.value, c.value);
  EXPECT_EQ(got.length, static_cast<int>(c.value.size()));
  EXPECT_FALSE(got.overrun);
}

// "ro.product" begins several keys but equals none, so it reads as empty. Commented-out, empty and
// absent properties look the same to the caller: no text and length 0. The 100 characters of
// ro.long are cut to PROP_VALUE_MAX - 1, which leaves room for the terminator, and the returned
// length is that of the cut value.
INSTANTIATE_TEST_SUITE_P(
    Lines, SystemPropertyLookupTest,
    testing::Values(PropertyCase{"PlainLine", "ro.product.model", "Pixel 7"},
                    PropertyCase{"CrLfLine", "ro.product.brand", "google"},
                    PropertyCase{"CrLfLastLine", "ro.build.version.release", "14"},
                    PropertyCase{"CommentedOut", "ro.product.board", ""},
                    PropertyCase{"EmptyValue", "ro.product.manufacturer", ""},
                    PropertyCase{"EqualsInValue", "ro.build.fingerprint", "a/b:14/UQ1A=user"},
                    PropertyCase{"KeyIsPrefixOfAnother", "ro.product", ""},
                    PropertyCase{"AbsentKey", "ro.serialno", ""},
                    PropertyCase{"LongValueCut", "ro.long", std::string(PROP_VALUE_MAX - 1, 'v')}),
    vandrel::test_support::RowName());

TEST(SystemPropertyFileTest, NoVariableGivesEmptyValues) {
  ::unsetenv("VANDREL_BUILD_PROP");
  const Property got = Get("ro.product.model");
  // Get() fills the buffer with 0x7f first, so an empty value shows that a terminator was written
  // although nothing was found.
  EXPECT_EQ(got.value, "");
  EXPECT_EQ(got.length, 0);
}

TEST(SystemPropertyFileTest, MissingFileGivesEmptyValues) {
  ::setenv("VANDREL_BUILD_PROP", "/nonexistent/vandrel/build.prop", 1);
  const Property got = Get("ro.product.model");
  ::unsetenv("VANDREL_BUILD_PROP");
  EXPECT_EQ(got.value, "");
  EXPECT_EQ(got.length, 0);
}

}  // namespace
