// Content types recognised from bytes, as used for assets without a fixed type.
#include <string>

#include <gtest/gtest.h>

#include "platform/content_sniffer.h"

namespace orlix {
namespace {

TEST(ContentSnifferTest, RecognisesCommonAssetBytes) {
  const std::string png("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0\0\x01\0\0\0\x01\x08\x06\0\0\0", 26);
  EXPECT_EQ(sniff_content_type(png), "image/png");
  EXPECT_EQ(sniff_content_type("SET UTF-8\nTRY esianrtolcdugmphbyfvkwz\n"), "text/plain");
  const std::string binary("\x00\x01\x02\x03\xfe\xff\x00\x10", 8);
  EXPECT_EQ(sniff_content_type(binary), "application/octet-stream");
}

}  // namespace
}  // namespace orlix
