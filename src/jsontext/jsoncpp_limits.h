// What jsoncpp's reader (1.9.5, as ToolKit sets it up) refuses, and how it
// says so. The library's strict reader and the compact request writer stop where it
// stops and give its words; the tests and the fuzz targets hold them to it.
// One home, so that a jsoncpp that changed them changes one file.
#ifndef VANDREL_JSONTEXT_JSONCPP_LIMITS_H
#define VANDREL_JSONTEXT_JSONCPP_LIMITS_H

#include <cstddef>

namespace vandrel::jsoncpp {

// Its stackLimit: it throws as soon as it starts on a value inside this
// many containers, whatever follows.
constexpr std::size_t kMaxDepth = 1000;

// The message of the Json::RuntimeError it throws there.
constexpr char kTooDeepMessage[] = "Exceeded stackLimit in readValue().";

// It throws on a key this long ("keylength >= 2^30") and refuses string
// values not much longer.
constexpr std::size_t kMaxString = std::size_t{1} << 30;

}  // namespace vandrel::jsoncpp

#endif  // VANDREL_JSONTEXT_JSONCPP_LIMITS_H
