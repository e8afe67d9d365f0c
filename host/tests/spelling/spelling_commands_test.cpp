// spelling_check and spelling_suggest through the command table on the
// dictionaries compiled into the program: accepted and misspelt words of each
// language, suggestions, refusals with their exact texts, and the private
// dictionary copies in the cache folder.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <thread>

#include "app/command_table.h"
#include "app/host_context.h"
#include "assets/embedded_assets.h"
#include "spelling/spelling_commands.h"
#include "support/temp_dir.h"
#include "support/test_assets.h"

namespace orlix::test {
namespace {

namespace fs = std::filesystem;

// Each test gets its own folder: temp_ is declared first, so it exists when dictionaries_ builds
// its cache path from it and is removed only after dictionaries_ is destroyed. The spelling
// commands are registered in the body, once table_ and dictionaries_ are both fully built.
class SpellingCommands : public ::testing::Test {
 protected:
  // The dictionaries cache under "<temp>/cache", which the copy test below inspects as
  // "cache/proofing".
  SpellingCommands() : table_(declare_host_commands()), dictionaries_(embedded_assets(), temp_.path() / "cache") {
    register_spelling_commands(table_, dictionaries_);
  }

  // Every call is made as if from the window labelled "main", with the fixture's one host context.
  CallOutcome call(const std::string& name, const Json& args) {
    CallContext context{"main", host_};
    return table_.call(name, args, context);
  }
  // A failed call is recorded as a non-fatal failure showing its error text, and its result is
  // still returned, so the test goes on to its own checks.
  Json ok(const std::string& name, const Json& args) {
    CallOutcome outcome = call(name, args);
    EXPECT_TRUE(outcome.ok) << name << " failed: " << outcome.error;
    return outcome.result;
  }
  // Returns the error text so tests can compare the exact refusal message; a call that
  // unexpectedly succeeds is reported with its result.
  std::string failure(const std::string& name, const Json& args) {
    CallOutcome outcome = call(name, args);
    EXPECT_FALSE(outcome.ok) << name << " unexpectedly gave " << outcome.result.dump();
    return outcome.error;
  }

  TempDir temp_;
  HostContext host_;
  CommandTable table_;
  SpellingDictionaries dictionaries_;
};

TEST_F(SpellingCommands, EachLanguageAcceptsItsWordsAndReturnsTheMisspeltOnesInOrder) {
  struct Case {
    const char* lang;
    Json words;
    Json misspelt;
  };
  // Misspelt words come back in input order; capitalised names, "21st" and a word given twice are
  // all accepted, and an empty list gives an empty array.
  const Case cases[] = {
      {"hr", {"kuće", "studenti", "kuča", "Zagreb", "ljubav", "studnti", "kuće"}, {"kuča", "studnti"}},
      {"sl", {"hiša", "študent", "knjiga", "hišša", "Ljubljana", "knjiiga"}, {"hišša", "knjiiga"}},
      // The typographic apostrophe is converted by the affix file's ICONV.
      {"en", {"house", "students", "don't", "don\u2019t", "recieve", "21st", "housse"}, {"recieve", "housse"}},
      {"en", Json::array(), Json::array()},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ok("spelling_check", {{"lang", c.lang}, {"words", c.words}}), c.misspelt) << c.lang;
  }
}

// For hr and sl the expected word only has to appear among the suggestions; for en it must come
// first.
TEST_F(SpellingCommands, SuggestionsAreTheEnginesBestFirstAndAtMostEight) {
  const Json hr = ok("spelling_suggest", {{"lang", "hr"}, {"word", "kuča"}});
  ASSERT_TRUE(hr.is_array());
  EXPECT_NE(std::find(hr.begin(), hr.end(), Json("kuća")), hr.end()) << hr.dump();
  const Json en = ok("spelling_suggest", {{"lang", "en"}, {"word", "recieve"}});
  ASSERT_FALSE(en.empty());
  EXPECT_EQ(en.front(), "receive") << en.dump();
  const Json sl = ok("spelling_suggest", {{"lang", "sl"}, {"word", "hišša"}});
  EXPECT_NE(std::find(sl.begin(), sl.end(), Json("hiša")), sl.end()) << sl.dump();
  // A one-letter word, a short word and a run of one letter all check the cap of eight
  // suggestions.
  for (const char* word : {"a", "tre", "aaaaaaaa"}) {
    EXPECT_LE(ok("spelling_suggest", {{"lang", "en"}, {"word", word}}).size(), 8u) << word;
  }
}

// A language must match a dictionary name exactly, so "en_US" is refused even though "en" works.
// The missing-argument message, unlike the others, has no closing full stop.
TEST_F(SpellingCommands, RefusesLanguagesWithoutDictionaryAndMalformedWordLists) {
  EXPECT_EQ(failure("spelling_check", {{"lang", "de"}, {"words", {"Haus"}}}),
            "No spelling dictionary for the language \"de\".");
  EXPECT_EQ(failure("spelling_suggest", {{"lang", "en_US"}, {"word", "house"}}),
            "No spelling dictionary for the language \"en_US\".");
  EXPECT_EQ(failure("spelling_check", {{"lang", "en"}, {"words", "house"}}),
            "spelling_check: words must be a list of texts, not \"house\".");
  EXPECT_EQ(failure("spelling_check", {{"lang", "en"}, {"words", {"house", 3}}}),
            "spelling_check: every word must be a text, not 3.");
  EXPECT_EQ(failure("spelling_check", {{"lang", "en"}}), "spelling_check: argument \"words\" is missing");
}

// A 500-letter word is reported as misspelt in its own position between the other words, and
// asking for its suggestions gives an empty list rather than a failure.
TEST_F(SpellingCommands, OverlongWordsAreMisspeltInTheirPlace) {
  const std::string long_word(500, 'a');
  EXPECT_EQ(ok("spelling_check", {{"lang", "en"}, {"words", {"house", long_word, "hosue"}}}),
            Json({long_word, "hosue"}));
  EXPECT_EQ(ok("spelling_suggest", {{"lang", "en"}, {"word", long_word}}), Json::array());
}

// The first check of "sl" is what writes the copies, giving exactly two files in the proofing
// folder.
TEST_F(SpellingCommands, DictionariesAreCopiedOnceAsPrivateUtf8Files) {
  ok("spelling_check", {{"lang", "sl"}, {"words", {"hiša"}}});
  const fs::path folder = temp_.path() / "cache" / "proofing";
  std::vector<fs::path> files;
  for (const auto& entry : fs::directory_iterator(folder)) files.push_back(entry.path());
  ASSERT_EQ(files.size(), 2u);
  struct stat info {};
  ASSERT_EQ(::stat(folder.c_str(), &info), 0);
  // The folder is private to the owner (0700) and each copy is owner read/write only (0600).
  EXPECT_EQ(info.st_mode & 0777, 0700u);
  for (const fs::path& file : files) {
    ASSERT_EQ(::stat(file.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u) << file;
    EXPECT_EQ(file.filename().string().rfind("sl_SI-", 0), 0u) << file;
  }
  // Directory order is unspecified, so the affix file is picked by its extension.
  std::ifstream aff(files[0].extension() == ".aff" ? files[0] : files[1], std::ios::binary);
  std::string first;
  std::getline(aff, first);
  EXPECT_EQ(first, "SET UTF-8");
  // A second set of dictionaries over the same cache reuses the copies.
  const auto stamp = fs::last_write_time(files[0]);
  // A fresh set over the same cache must work from the existing files; the unchanged write time
  // shows they were not rewritten.
  SpellingDictionaries again(embedded_assets(), temp_.path() / "cache");
  EXPECT_EQ(again.misspelt("sl", {"hiša", "hišša"}), std::vector<std::string>{"hišša"});
  EXPECT_EQ(fs::last_write_time(files[0]), stamp);
}

// The table holds only one unrelated page, and the cache lives in "other", apart from the
// fixture's.
TEST_F(SpellingCommands, AMissingDictionaryFailsAndIsTriedAgainNextTime) {
  const std::map<std::string, std::string> files{{"/editor/index-tessel.html", "<p></p>"}};
  TestAssets empty(files);
  SpellingDictionaries none(empty.table(), temp_.path() / "other");
  // Both attempts must throw the same error, so the first failure does not leave a result that
  // changes the second.
  for (int attempt = 0; attempt < 2; ++attempt) {
    try {
      none.misspelt("hr", {"kuće"});
      ADD_FAILURE() << "a missing dictionary loaded";
    } catch (const CommandError& error) {
      EXPECT_STREQ(error.what(), "Dictionary unavailable: hr");
    }
  }
}

TEST_F(SpellingCommands, ConcurrentRequestsOfOneLanguageAgree) {
  std::vector<std::thread> threads;
  // The results are sized up front so each thread writes only its own slot. All four threads may
  // be first to load "hr" at the same time.
  std::vector<std::vector<std::string>> results(4);
  for (std::size_t i = 0; i < results.size(); ++i) {
    threads.emplace_back([&, i] { results[i] = dictionaries_.misspelt("hr", {"kuće", "kuča", "studenti"}); });
  }
  // The threads are joined before any result is read.
  for (auto& thread : threads) thread.join();
  for (const auto& result : results) EXPECT_EQ(result, std::vector<std::string>{"kuča"});
}

TEST(Latin2, ConvertsTheLettersOfTheSlovenianAndCroatianAlphabets) {
  // Letters beyond ASCII become their UTF-8 forms, while the space and the ASCII letters pass
  // through unchanged.
  EXPECT_EQ(latin2_to_utf8(std::string("\xe8\xe6\xb9\xbe\xf0\xc8\xc6\xa9\xae\xd0 abc")), "čćšžđČĆŠŽĐ abc");
}

}  // namespace
}  // namespace orlix::test
