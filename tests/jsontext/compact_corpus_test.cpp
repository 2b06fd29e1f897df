// Byte identity over a generated corpus (json_corpus.h): for every document
// and a value of "common" in turn, the request road against the jsoncpp
// road, and the value writer against jsoncpp's writer on every value jsoncpp
// read or the document was made from.
//
// The road must write exactly jsoncpp's bytes when it says written, and say
// too deep only where jsoncpp throws its stackLimit error; on a strict
// document it must take the road every time (written where jsoncpp writes,
// too deep where it throws). The share it leaves to jsoncpp is printed per
// kind of document.
//
// The corpus's size and seed, and how to change them: corpus_run.h.
#include <gtest/gtest.h>
#include <json/json.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "corpus_run.h"
#include "json_corpus.h"
#include "jsoncpp_road.h"
#include "jsoncpp_writer.h"
#include "jsontext/compact_json.h"
#include "jsontext/compact_request.h"

namespace {

using vandrel::CompactRequest;
using vandrel::test_support::Corpus;
using vandrel::test_support::Document;
using vandrel::test_support::Failures;
using vandrel::test_support::JsoncppRoad;
using vandrel::test_support::Printable;

struct Tally {
  size_t documents = 0;
  size_t written = 0;
  size_t too_deep = 0;
  size_t left_to_jsoncpp = 0;
};

CompactRequest Expected(JsoncppRoad::Outcome outcome) {
  switch (outcome) {
    case JsoncppRoad::kWritten:
      return CompactRequest::kWritten;
    case JsoncppRoad::kStackLimit:
      return CompactRequest::kTooDeep;
    default:
      return CompactRequest::kLeftToJsoncpp;
  }
}

TEST(CompactCorpusTest, RoadAndValueWriterWriteWhatJsoncppWrites) {
  const size_t count = vandrel::test_support::CorpusDocuments();
  Corpus corpus(vandrel::test_support::CorpusSeed());

  const std::vector<Json::Value> commons = Corpus::Commons();
  std::vector<std::string> common_texts;
  for (const Json::Value& common : commons) {
    common_texts.push_back(vandrel::CompactJson(common));
    ASSERT_EQ(common_texts.back(), vandrel::test_support::JsoncppCompactText(common));
  }

  Failures road_failures;
  Failures writer_failures;
  Tally tallies[vandrel::test_support::kDocumentKinds];
  Tally strict_total;
  Tally all_total;
  std::string out;
  for (size_t index = 0; index < count; ++index) {
    const Document document = corpus.Next();
    const size_t which = index % commons.size();
    const JsoncppRoad oracle = vandrel::test_support::RunJsoncppRoad(document.text, commons[which]);
    const CompactRequest result =
        vandrel::WriteCompactRequest(document.text, common_texts[which], &out);

    const auto describe = [&](const char* what) {
      return std::string(what) + " (document " + std::to_string(index) + ", " +
             vandrel::test_support::KindName(document.kind) + ", common " + std::to_string(which) +
             "):\n  text:    " + Printable(document.text) + "\n  road:    " + Printable(out) +
             "\n  jsoncpp: " + Printable(oracle.text);
    };
    if (result == CompactRequest::kWritten &&
        (oracle.outcome != JsoncppRoad::kWritten || out != oracle.text)) {
      road_failures.Add(describe("written bytes differ from jsoncpp's"));
    } else if (result == CompactRequest::kTooDeep && oracle.outcome != JsoncppRoad::kStackLimit) {
      road_failures.Add(describe("too deep where jsoncpp does not throw its stackLimit error"));
    } else if (document.strict && result != Expected(oracle.outcome)) {
      road_failures.Add(describe("a strict document did not take the road"));
    }

    // The value writer, on what jsoncpp read and what the document came from.
    if (oracle.outcome == JsoncppRoad::kWritten || oracle.outcome == JsoncppRoad::kNotObject) {
      if (vandrel::CompactJson(oracle.read) !=
          vandrel::test_support::JsoncppCompactText(oracle.read)) {
        writer_failures.Add(describe("the value writer differs on the value read"));
      }
    }
    if (document.kind == vandrel::test_support::DocumentKind::kValue &&
        vandrel::CompactJson(document.value) != document.text) {
      writer_failures.Add(describe("the value writer differs on the value written"));
    }

    for (Tally* tally : {&tallies[static_cast<int>(document.kind)], &all_total,
                         document.strict ? &strict_total : nullptr}) {
      if (tally == nullptr) continue;
      ++tally->documents;
      tally->written += result == CompactRequest::kWritten;
      tally->too_deep += result == CompactRequest::kTooDeep;
      tally->left_to_jsoncpp += result == CompactRequest::kLeftToJsoncpp;
    }
  }

  std::printf("%-8s %9s %9s %9s %16s\n", "kind", "documents", "written", "too deep",
              "left to jsoncpp");
  const auto row = [](const char* name, const Tally& tally) {
    std::printf("%-8s %9zu %9zu %9zu %8zu (%4.1f%%)\n", name, tally.documents, tally.written,
                tally.too_deep, tally.left_to_jsoncpp,
                tally.documents == 0 ? 0.0
                                     : 100.0 * static_cast<double>(tally.left_to_jsoncpp) /
                                           static_cast<double>(tally.documents));
  };
  for (int kind = 0; kind < vandrel::test_support::kDocumentKinds; ++kind) {
    row(vandrel::test_support::KindName(static_cast<vandrel::test_support::DocumentKind>(kind)),
        tallies[kind]);
  }
  row("strict", strict_total);
  row("all", all_total);
  EXPECT_EQ(road_failures.count(), 0u) << "documents where the road differs from jsoncpp";
  EXPECT_EQ(writer_failures.count(), 0u) << "values the value writer writes differently";
}

}  // namespace
