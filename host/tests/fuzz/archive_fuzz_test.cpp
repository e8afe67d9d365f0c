// The archive fuzzing step under a fixed seed, so every test run (and CI)
// checks the same few thousand damaged packages and deflate streams: the
// check and the inflation keep their promises and never crash.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "../archive/zip_fixture.h"
#include "fuzz/archive_fuzz_body.h"

namespace orlix::test {
namespace {

std::vector<std::string> seeds() {
  std::string media(3000, '\0');
  for (std::size_t i = 0; i < media.size(); ++i) media[i] = static_cast<char>("essay "[i % 6]);
  std::string inflatable = raw_deflate(media);
  const std::uint32_t declared = static_cast<std::uint32_t>(media.size());
  inflatable.insert(0, std::string{static_cast<char>(declared & 0xff), static_cast<char>((declared >> 8) & 0xff),
                                   static_cast<char>((declared >> 16) & 0xff), 0});
  return {
      ZipBuilder::project().build(),
      ZipBuilder::project().add("media/clip.bin", media, true).build(),
      ZipBuilder::project().add("media/a.png", "png", false, 1u << 30).build(),
      inflatable,
  };
}

TEST(ArchiveFuzzing, AFixedSeedPassOfDamagedPackagesKeepsEveryPromise) {
  std::mt19937 random(20260131);
  const std::vector<std::string> bases = seeds();
  int refused = 0;
  for (int run = 0; run < 4000; ++run) {
    std::string bytes = bases[run % bases.size()];
    switch (random() % 5) {
      case 0:  // truncation
        bytes.resize(random() % (bytes.size() + 1));
        break;
      case 1:  // flipped bits
        for (int i = 0, n = 1 + random() % 8; i < n && !bytes.empty(); ++i) bytes[random() % bytes.size()] ^= static_cast<char>(1u << (random() % 8));
        break;
      case 2:  // a rewritten 32-bit size or offset at a random place
        if (bytes.size() >= 4) {
          const std::size_t at = random() % (bytes.size() - 3);
          const std::uint32_t value = random();
          for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>(value >> (8 * i));
        }
        break;
      case 3: {  // a duplicated stretch (names, headers)
        const std::size_t from = random() % (bytes.size() + 1);
        const std::size_t length = random() % 64;
        bytes.insert(random() % (bytes.size() + 1), bytes.substr(from, length));
        break;
      }
      default:  // random bytes
        for (char& c : bytes) if (random() % 16 == 0) c = static_cast<char>(random());
    }
    const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
    const auto broken = fuzz::archive_step(data, bytes.size());
    ASSERT_FALSE(broken) << *broken << " (run " << run << ")";
    if (check_project_archive(data, bytes.size())) ++refused;
  }
  EXPECT_GT(refused, 2000);
}

}  // namespace
}  // namespace orlix::test
