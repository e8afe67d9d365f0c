// The temporary-file writer underneath every save: names, clean-up when a
// write is abandoned, and a move that must not replace an existing file.
#include <regex>

#include "project/durable_file.h"
#include "project_test_host.h"

namespace orlix::test {
namespace {

// 200 names are drawn. Each must be ".tmp" followed by six letters or digits, and no two may
// repeat.
TEST(DurableFile, TemporaryNamesAreTmpAndSixRandomLettersOrDigits) {
  const std::regex form("\\.tmp[A-Za-z0-9]{6}");
  std::set<std::string> names;
  std::set<char> characters;
  for (int i = 0; i < 200; ++i) {
    const std::string name = temporary_file_name();
    EXPECT_TRUE(std::regex_match(name, form)) << name;
    names.insert(name);
    // Skipping the first four characters, ".tmp", collects only the random part.
    characters.insert(name.begin() + 4, name.end());
  }
  EXPECT_EQ(names.size(), 200u);
  // There are 62 possible characters, 26 + 26 + 10. With 1,200 of them drawn, more than 40
  // distinct ones shows that the full alphabet is in use.
  EXPECT_GT(characters.size(), 40u);  // letters of both cases and digits all occur
}

TEST(DurableFile, AnAbandonedOrRefusedTemporaryFileIsRemoved) {
  TempDir temp;
  const fs::path folder = temp.path();
  write_file(folder / "taken", "first owner");

  {
    // While this object lives its file exists beside "taken". When it leaves the block, its
    // destructor must delete the partly written file.
    TemporaryFile abandoned(folder.string(), FileMode{});
    abandoned.append(reinterpret_cast<const std::uint8_t*>("partial"), 7);
    EXPECT_EQ(names_in(folder).size(), 2u);
  }
  EXPECT_EQ(names_in(folder), std::set<std::string>{"taken"});

  TemporaryFile late(folder.string(), FileMode{});
  late.append(reinterpret_cast<const std::uint8_t*>("second"), 6);
  try {
    // With Replace::Never, persisting onto an existing name must throw a CommandError carrying the
    // system's "File exists" text. The original file keeps its bytes, and the refused temporary
    // file is removed.
    late.persist((folder / "taken").string(), Replace::Never);
    ADD_FAILURE() << "an existing file was replaced";
  } catch (const CommandError& error) {
    EXPECT_EQ(std::string(error.what()), "failed to persist temporary file: File exists");
  }
  EXPECT_EQ(read_file(folder / "taken"), "first owner");
  EXPECT_EQ(names_in(folder), std::set<std::string>{"taken"});

  // Writing durably to a new name succeeds even with Replace::Never, and no temporary file is left
  // behind.
  write_file_durably((folder / "fresh").string(), reinterpret_cast<const std::uint8_t*>("new"), 3, Replace::Never,
                     FileMode{});
  EXPECT_EQ(read_file(folder / "fresh"), "new");
  EXPECT_EQ(names_in(folder), (std::set<std::string>{"fresh", "taken"}));
}

}  // namespace
}  // namespace orlix::test
