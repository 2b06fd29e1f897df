// Rows of parameterized suites. Each row struct carries a `const char* name`
// that reads as a test name ("Empty", "Nul"); a suite takes its rows through
// RowTest (RowParam beside a fixture of its own), names its tests with
// RowName, and a failure prints the row's name instead of its bytes.
//
//   struct UrlCase { const char* name; std::string plain; std::string encoded; };
//   class UrlEncodeTest : public vandrel::test_support::RowTest<UrlCase> {};
//   INSTANTIATE_TEST_SUITE_P(Cases, UrlEncodeTest, testing::Values(UrlCase{...}, ...),
//                            vandrel::test_support::RowName());
#ifndef VANDREL_TESTS_SUPPORT_ROW_NAME_H
#define VANDREL_TESTS_SUPPORT_ROW_NAME_H

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace vandrel::test_support {

// A row as a suite's parameter: the row itself (GetParam().field reads it),
// printed by its name. GoogleTest finds the printer beside this wrapper, so
// the row structs stay plain aggregates written as Row{"Name", ...}.
template <typename Row>
struct NamedRow : Row {
  explicit NamedRow(const Row& row) : Row(row) {}

  friend void PrintTo(const NamedRow& row, std::ostream* out) { *out << row.name; }
};

template <typename Row>
using RowTest = ::testing::TestWithParam<NamedRow<Row>>;

// For a suite whose fixture derives from a fixture of its own.
template <typename Row>
using RowParam = ::testing::WithParamInterface<NamedRow<Row>>;

struct RowName {
  template <typename Row>
  std::string operator()(const ::testing::TestParamInfo<Row>& info) const {
    return std::string(info.param.name);
  }

  // A parameter that is a name itself (an AES back end's).
  std::string operator()(const ::testing::TestParamInfo<std::string>& info) const {
    return info.param;
  }
};

}  // namespace vandrel::test_support

#endif  // VANDREL_TESTS_SUPPORT_ROW_NAME_H
