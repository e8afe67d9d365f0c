// The host's project archive check on packages built byte by byte.
#include <gtest/gtest.h>

#include "archive/project_archive_check.h"
#include "zip_fixture.h"

namespace orlix::test {
namespace {

// The three required entries come first, so with_entries(n) holds n + 3 entries; 4093 gives
// exactly 4096.
std::string with_entries(std::size_t extra) {
  ZipBuilder zip = ZipBuilder::project();
  for (std::size_t i = 0; i < extra; ++i) zip.add("media/" + std::to_string(i) + ".txt", "x");
  return zip.build();
}

// A project plus deflated entries that claim the given uncompressed sizes.
std::string claiming(std::vector<std::uint32_t> sizes) {
  ZipBuilder zip = ZipBuilder::project();
  // The stored body is the deflated "tiny" and the CRC covers the real data; only the declared
  // uncompressed size is false.
  for (std::size_t i = 0; i < sizes.size(); ++i) zip.add("media/big" + std::to_string(i) + ".bin", "tiny", true, sizes[i]);
  return zip.build();
}

std::string project_with(ZipEntry entry) { return ZipBuilder::project().add(std::move(entry)).build(); }

TEST(ProjectArchiveCheck, LimitsAndRequiredEntries) {
  std::uint32_t required_bytes = 0;
  // This adds up the real sizes of the three required JSON texts.
  for (const auto& entry : ZipBuilder::project_entries()) required_bytes += entry.second.size();
  // 201,326,592 is 192 × 1024 × 1024, the budget for all declared sizes together, the required
  // entries included.
  const std::uint32_t room = 201'326'592 - required_bytes;  // what the media may claim in all

  struct Case {
    const char* name;
    std::string bytes;
    std::optional<std::string> message;
  };
  // The case list shows that 4096 entries are allowed and 4097 are refused; that declared sizes
  // may reach 192 MiB exactly; and that names are compared case-sensitively. An archive holding
  // only the end record is structurally fine but lacks manifest.json.
  const Case cases[] = {
      {"a project package", ZipBuilder::project().build(), std::nullopt},
      {"a project with a deflated media entry",
       ZipBuilder::project().add("media/a.txt", std::string(1000, 'a'), true).build(), std::nullopt},
      {"4096 entries", with_entries(4093), std::nullopt},
      {"4097 entries", with_entries(4094), "The project archive contains too many entries."},
      {"declared sizes summing to 192 MiB", claiming({100'000'000, room - 100'000'000}), std::nullopt},
      {"declared sizes one byte past 192 MiB", claiming({100'000'000, room - 100'000'000 + 1}),
       "The expanded archive is too large."},
      {"one entry claiming nearly 4 GiB", claiming({0xfffffffeu}), "The expanded archive is too large."},
      {"only an end record", ZipBuilder().build(), "Orlix Write project is missing manifest.json."},
      {"no manifest", ZipBuilder().add("document.json", "{}").add("creation-evidence.json", "{}").build(),
       "Orlix Write project is missing manifest.json."},
      {"no document", ZipBuilder().add("creation-evidence.json", "{}").add("manifest.json", "{}").build(),
       "Orlix Write project is missing document.json."},
      {"no evidence", ZipBuilder().add("manifest.json", "{}").add("document.json", "{}").build(),
       "Orlix Write project is missing creation-evidence.json."},
      {"names that differ in case", ZipBuilder().add("Manifest.json", "{}").add("document.json", "{}")
                                        .add("creation-evidence.json", "{}").build(),
       "Orlix Write project is missing manifest.json."},
  };
  for (const Case& c : cases) {
    // nullopt means the archive is accepted; otherwise the exact refusal text must match.
    EXPECT_EQ(check_project_archive(c.bytes), c.message) << c.name;
  }
}

TEST(ProjectArchiveCheck, StructuralDamageIsReportedInTheReadersTerms) {
  const std::string good = ZipBuilder::project().build();
  std::string bad_local_signature = good;
  // Byte 0 is the first byte of the first local header's signature.
  bad_local_signature[0] = 'X';
  std::string local_name_differs = good;
  // 30 is the fixed local header length: a 4-byte signature, five 2-byte fields, three 4-byte
  // fields and two 2-byte name and extra lengths.
  local_name_differs[30] = 'M';  // first letter of the first local header's name
  ZipEntry encrypted;
  encrypted.name = "media/secret.bin";
  encrypted.data = "abc";
  // 0x0801 keeps the builder's default 0x0800 and adds the 0x0001 bit.
  encrypted.flags = 0x0801;
  ZipEntry unknown_method;
  unknown_method.name = "media/odd.bin";
  unknown_method.data = "abc";
  // 97 is neither of the two methods the builder writes (0 and 8).
  unknown_method.method = 97;

  struct Case {
    const char* name;
    std::string bytes;
    std::string message;
  };
  // Sixty bytes end inside the entries, so the directory and the end record are gone.
  const Case cases[] = {
      {"not a ZIP file", "not a zip file at all", "The file is not a ZIP archive, or the archive is damaged."},
      {"cut short", good.substr(0, 60), "The file is not a ZIP archive, or the archive is damaged."},
      {"damaged local header", bad_local_signature, "The file is not a ZIP archive, or the archive is damaged."},
      {"local header disagrees with the directory", local_name_differs,
       "The project archive is damaged: its directory and its entries disagree."},
      {"a name twice", ZipBuilder::project().add("media/a.png", "1").add("media/a.png", "2").build(),
       "The project archive contains the same entry name twice."},
      {"an encrypted entry", project_with(encrypted), "The project archive contains an encrypted entry."},
      {"an unknown compression method", project_with(unknown_method),
       "The project archive uses an unsupported compression method."},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(check_project_archive(c.bytes), std::optional<std::string>(c.message)) << c.name;
  }
}

TEST(ProjectArchiveCheck, FilesAboveSixtyFourMebibytesAreRefusedBeforeReading) {
  const std::string archive = ZipBuilder::project().build();
  // The zero padding sits before the archive, so the end record stays at the end of the file and
  // the total is exactly kMaxProjectFileBytes.
  std::string bytes(kMaxProjectFileBytes - archive.size(), '\0');  // padding before the archive
  bytes += archive;
  ASSERT_EQ(bytes.size(), 67'108'864u);
  // At exactly 64 MiB the file passes the size limit; other checks may still refuse it, but not
  // with the size message.
  EXPECT_NE(check_project_archive(bytes), std::optional<std::string>("The file exceeds 64 MB."));
  bytes.push_back('\0');
  // One byte more must be refused with the size message, before the archive is read.
  EXPECT_EQ(check_project_archive(bytes), std::optional<std::string>("The file exceeds 64 MB."));
}

}  // namespace
}  // namespace orlix::test
