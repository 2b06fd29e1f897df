// Names the tests of a parameterized suite after its rows: each row struct
// carries a `const char* name` that reads as a test name ("Empty", "Nul").
//
//   INSTANTIATE_TEST_SUITE_P(Cases, UrlEncodeTest, testing::Values(...),
//                            vandrel::test_support::RowName());
#ifndef VANDREL_TESTS_SUPPORT_ROW_NAME_H
#define VANDREL_TESTS_SUPPORT_ROW_NAME_H

#include <gtest/gtest.h>

#include <string>

namespace vandrel::test_support {

struct RowName {
  template <typename Row>
  std::string operator()(const ::testing::TestParamInfo<Row>& info) const {
    return std::string(info.param.name);
  }
};

}  // namespace vandrel::test_support

#endif  // VANDREL_TESTS_SUPPORT_ROW_NAME_H
