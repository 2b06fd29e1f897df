// ToolKit's strict reader over the generated corpus of the request road
// (tests/jsontext/json_corpus.h), jsoncpp's lenient reader the oracle: each
// document, and every member of a strict document as a text of its own
// (so every kind of value stands at the top level too), is read by both.
// Where the strict reader reads, the value is jsoncpp's node by node (types,
// scalars, members, offsets), equal as jsoncpp compares, and written to the
// same bytes by jsoncpp's writer; where it says too deep, jsoncpp throws its
// stackLimit error; and a strict text must be read (or be too deep) every
// time. The share left to jsoncpp is printed per kind of document.
//
// The corpus's size and seed, and how to change them: corpus_run.h.
#include <json/json.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "corpus_run.h"
#include "host/tool_kit.h"
#include "json_corpus.h"
#include "jsontext/json_tree.h"
#include "jsontext/jsoncpp_limits.h"
#include "jsontext/lenient_json_reader.h"
#include "jsontext/strict_json_reader.h"
#include "printable.h"
#include "same_json.h"

namespace {

using vandrel::StrictJson;
using vandrel::test_support::Corpus;
using vandrel::test_support::Document;
using vandrel::test_support::Failures;
using vandrel::test_support::JsonDifference;
using vandrel::test_support::Printable;

struct Tally {
  size_t texts = 0;
  size_t read = 0;
  size_t too_deep = 0;
  size_t left_to_jsoncpp = 0;
};

enum class Jsoncpp { kRead, kStackLimit, kOtherError };

TEST(StrictCorpusTest, ReadsWhatJsoncppReads) {
  const size_t count = vandrel::test_support::CorpusDocuments();
  Corpus corpus(vandrel::test_support::CorpusSeed());

  Failures failures;
  Tally tallies[vandrel::test_support::kDocumentKinds];
  Tally strict_total;
  Tally all_total;
  for (size_t index = 0; index < count; ++index) {
    const Document document = corpus.Next();
    std::vector<std::string> texts{document.text};
    for (size_t t = 0; t < texts.size(); ++t) {
      const std::string text = texts[t];  // a copy: members are added to `texts` below
      Json::Value strict;
      const StrictJson result = vandrel::ReadStrictJson(text, &strict);
      const vandrel::DismantleOnExit dismantle(strict);
      Json::Value read;
      Jsoncpp jsoncpp = Jsoncpp::kRead;
      std::string thrown;
      try {
        read = vandrel::ReadLenientJson(text);
      } catch (const Json::RuntimeError& error) {
        thrown = error.what();
        jsoncpp = thrown == vandrel::jsoncpp::kTooDeepMessage ? Jsoncpp::kStackLimit
                                                              : Jsoncpp::kOtherError;
      }
      const vandrel::DismantleOnExit dismantle_read(read);

      const auto describe = [&](const std::string& what) {
        return what + " (document " + std::to_string(index) + ", " +
               vandrel::test_support::KindName(document.kind) + (t == 0 ? "" : ", a member") +
               "):\n  text: " + Printable(text) + "\n  jsoncpp: " +
               (thrown.empty() ? Printable(ToolKit::ToJsonString(read)) : "threw " + thrown);
      };
      if (result == StrictJson::kRead) {
        if (jsoncpp != Jsoncpp::kRead) {
          failures.Add(describe("read where jsoncpp throws"));
        } else if (const std::string difference = JsonDifference(strict, read);
                   !difference.empty()) {
          failures.Add(describe("another value: " + difference));
        } else if (!(strict == read) ||
                   ToolKit::ToJsonString(strict) != ToolKit::ToJsonString(read)) {
          failures.Add(describe("not equal, or written otherwise"));
        }
      } else if (!strict.isNull()) {
        failures.Add(describe("a value left behind"));
      } else if (result == StrictJson::kTooDeep && jsoncpp != Jsoncpp::kStackLimit) {
        failures.Add(describe("too deep where jsoncpp does not throw its stackLimit error"));
      }
      if (document.strict) {
        const StrictJson expected =
            jsoncpp == Jsoncpp::kStackLimit ? StrictJson::kTooDeep : StrictJson::kRead;
        if (result != expected) failures.Add(describe("a strict text left to jsoncpp"));
        // Its members, read alone: every kind of value at the top level.
        if (t == 0 && jsoncpp == Jsoncpp::kRead && (read.isObject() || read.isArray())) {
          for (const Json::Value& member : read) {
            texts.push_back(text.substr(
                static_cast<size_t>(member.getOffsetStart()),
                static_cast<size_t>(member.getOffsetLimit() - member.getOffsetStart())));
          }
        }
      }

      for (Tally* tally : {&tallies[static_cast<int>(document.kind)], &all_total,
                           document.strict ? &strict_total : nullptr}) {
        if (tally == nullptr) continue;
        ++tally->texts;
        tally->read += result == StrictJson::kRead;
        tally->too_deep += result == StrictJson::kTooDeep;
        tally->left_to_jsoncpp += result == StrictJson::kLeftToJsoncpp;
      }
    }
  }

  std::printf("%-8s %9s %9s %9s %16s\n", "kind", "texts", "read", "too deep", "left to jsoncpp");
  const auto row = [](const char* name, const Tally& tally) {
    std::printf("%-8s %9zu %9zu %9zu %8zu (%4.1f%%)\n", name, tally.texts, tally.read,
                tally.too_deep, tally.left_to_jsoncpp,
                tally.texts == 0 ? 0.0
                                 : 100.0 * static_cast<double>(tally.left_to_jsoncpp) /
                                       static_cast<double>(tally.texts));
  };
  for (int kind = 0; kind < vandrel::test_support::kDocumentKinds; ++kind) {
    row(vandrel::test_support::KindName(static_cast<vandrel::test_support::DocumentKind>(kind)),
        tallies[kind]);
  }
  row("strict", strict_total);
  row("all", all_total);
  EXPECT_EQ(failures.count(), 0u) << "texts where the strict reader differs from jsoncpp";
}

}  // namespace
