#include "spelling/spelling_commands.h"

namespace orlix {

namespace {

// One request carries at most this many words (a 300-page document has
// about 20,000 distinct words per language).
constexpr std::size_t kMaxWords = 200'000;
constexpr std::size_t kMaxWordBytes = 400;

std::vector<std::string> word_list(const Json& words) {
  if (!words.is_array()) {
    throw CommandError("spelling_check: words must be a list of texts, not " + words.dump() + ".");
  }
  if (words.size() > kMaxWords) {
    throw CommandError("spelling_check: at most " + std::to_string(kMaxWords) + " words per request, not " +
                       std::to_string(words.size()) + ".");
  }
  std::vector<std::string> list;
  list.reserve(words.size());
  for (const Json& word : words) {
    if (!word.is_string()) throw CommandError("spelling_check: every word must be a text, not " + word.dump() + ".");
    list.push_back(word.get<std::string>());
  }
  return list;
}

// Words longer than any dictionary word are misspelt without asking the
// engine (it refuses to look at them anyway).
bool too_long(const std::string& word) { return word.size() > kMaxWordBytes; }

}  // namespace

void register_spelling_commands(CommandTable& table, SpellingDictionaries& dictionaries) {
  table.bind("spelling_check", [&dictionaries](const CallContext&, const Json& args) -> Json {
    const std::string& lang = args.at("lang").get_ref<const std::string&>();
    std::vector<std::string> words = word_list(args.at("words"));
    std::vector<std::string> askable;
    askable.reserve(words.size());
    for (const std::string& word : words) {
      if (!too_long(word)) askable.push_back(word);
    }
    std::vector<std::string> wrong = dictionaries.misspelt(lang, askable);
    if (askable.size() == words.size()) return wrong;
    // Keep the order of the request with the long words put back in.
    Json result = Json::array();
    std::size_t next = 0;
    for (const std::string& word : words) {
      if (too_long(word)) {
        result.push_back(word);
      } else if (next < wrong.size() && wrong[next] == word) {
        result.push_back(wrong[next++]);
      }
    }
    return result;
  });
  table.bind("spelling_suggest", [&dictionaries](const CallContext&, const Json& args) -> Json {
    const std::string& lang = args.at("lang").get_ref<const std::string&>();
    const std::string& word = args.at("word").get_ref<const std::string&>();
    if (too_long(word)) {
      if (!SpellingDictionaries::known(lang)) dictionaries.load(lang);  // the language's refusal first
      return Json::array();
    }
    return dictionaries.suggest(lang, word, 8);
  });
}

}  // namespace orlix
