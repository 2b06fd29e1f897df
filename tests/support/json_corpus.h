// A generated corpus of request texts for the differential tests of the
// request road and the value writer against jsoncpp. The same seed gives
// the same documents on every platform (std::mt19937_64, no distributions).
//
// The documents open with 256 that hold every code point of U+0000..U+FFFF
// (raw and escaped), then mix these kinds:
//   value    a random Json::Value tree written by jsoncpp's compact writer
//   styled   the same written indented (whitespace everywhere)
//   strict   strict JSON written here: every escape form, raw control
//            bytes, valid and ill-formed UTF-8 (also right before an escape
//            or the closing quote), numbers of every strict form (integers
//            at the Int64 and UInt64 edges, reals up to 1e300 and down past
//            the denormals), duplicate keys at every level, keys equal only
//            once decoded, "common" of every type at the top and inside,
//            arrays of records (objects of the same keys in the same order,
//            some records with one key changed, dropped or added)
//   astral   characters above U+FFFF raw and as surrogate pairs, and the
//            4-byte forms above U+10FFFF
//   deep     nesting from 995 to 1005 levels of arrays and objects
//   mutated  a strict document broken by a few edits (comments, trailing
//            commas, a byte order mark, text after it, bad numbers, bad
//            escapes, lone surrogates, cut short, bytes changed)
//   bytes    short runs of random bytes, mostly JSON punctuation
// All but mutated and bytes are strict: the request road must take them
// (written where jsoncpp writes, too deep where it throws its stackLimit
// error).
#ifndef VANDREL_TESTS_JSONTEXT_JSON_CORPUS_H
#define VANDREL_TESTS_JSONTEXT_JSON_CORPUS_H

#include <json/json.h>

#include <cstdint>
#include <string>
#include <vector>

#include "test_rng.h"

namespace vandrel::test_support {

enum class DocumentKind { kPlane, kValue, kStyled, kStrict, kAstral, kDeep, kMutated, kBytes };
constexpr int kDocumentKinds = 8;
const char* KindName(DocumentKind kind);

struct Document {
  DocumentKind kind;
  bool strict;
  std::string text;
  Json::Value value;  // what the text was written from (value, styled)
};

class Corpus {
 public:
  explicit Corpus(uint64_t seed) : rng_(seed) {}
  Document Next();

  // The values "common" takes in turn: null, an empty object, a profile as
  // start-up collects it, strings of every kind, and values of every other
  // type.
  static std::vector<Json::Value> Commons();

  // A random value: any type, strings of any bytes, reals finite.
  Json::Value RandomValue(int depth);

 private:
  std::string RandomBytes(size_t pieces);
  std::string RandomKey();
  void Space(std::string* out);
  void StrictString(std::string* out, size_t pieces);
  void StrictKey(std::string* out);
  void StrictNumber(std::string* out);
  void StrictValue(std::string* out, int depth);
  void StrictObject(std::string* out, int depth, bool top);
  void StrictRecords(std::string* out, int depth);
  std::string Plane(size_t block);
  std::string Astral();
  std::string Deep();
  std::string Mutate(std::string text);
  std::string Bytes();

  Rng rng_;
  size_t made_ = 0;
};

}  // namespace vandrel::test_support

#endif  // VANDREL_TESTS_JSONTEXT_JSON_CORPUS_H
