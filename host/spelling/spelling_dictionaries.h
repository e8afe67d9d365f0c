// The compiled-in Hunspell dictionaries (en, hr, sl) behind the spelling
// commands. A language's checker is built on its first use: its .aff and .dic
// bytes are taken from the asset table, written once as private files in the
// cache folder (Hunspell reads dictionaries by path) and loaded by libhunspell.
// Each checker is used under its own lock; a failed load is retried by the
// next request.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "assets/asset_table.h"

class Hunspell;

namespace orlix {

class SpellingDictionaries {
 public:
  // `cache_folder` receives the private copies (in a "proofing" folder).
  SpellingDictionaries(const AssetTable& assets, std::filesystem::path cache_folder);
  ~SpellingDictionaries();
  SpellingDictionaries(const SpellingDictionaries&) = delete;
  SpellingDictionaries& operator=(const SpellingDictionaries&) = delete;

  // The checkable language codes, in a fixed order: en, hr, sl.
  static const std::vector<std::string>& languages();
  static bool known(const std::string& lang);

  // The words (UTF-8) the dictionary of `lang` does not accept, in their
  // order. Throws CommandError for a language without a dictionary
  // ("No spelling dictionary for the language \"xx\".") or a failed load
  // ("Dictionary unavailable: xx").
  std::vector<std::string> misspelt(const std::string& lang, const std::vector<std::string>& words);
  // The engine's suggestions for `word`, best first, at most `limit`.
  std::vector<std::string> suggest(const std::string& lang, const std::string& word, std::size_t limit = 8);
  // Loads the language now (for the benchmark and tests); same failures.
  void load(const std::string& lang);

 private:
  struct Checker;
  static std::size_t slot(const std::string& lang);
  Hunspell& engine(std::size_t index);
  std::unique_ptr<Checker> checkers_[3];
  const AssetTable& assets_;
  std::filesystem::path folder_;
};

// Latin-2 (ISO-8859-2) text as UTF-8.
std::string latin2_to_utf8(const std::string& bytes);

}  // namespace orlix
