// Answering app-scheme requests: bytes, content types, the policy header on
// HTML pages, and refusals.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "assets/asset_response.h"
#include "support/test_assets.h"

namespace orlix {
namespace {

// This is the exact Content-Security-Policy value expected on every HTML response.
const char kPolicy[] =
    "default-src 'self'; connect-src 'self' ipc: http://velar.localhost https://velar.localhost; "
    "img-src 'self' data: blob:; font-src 'self' data:; media-src 'self' blob: data:; "
    "style-src 'self' 'unsafe-inline'; script-src 'self'; object-src 'none'; "
    "frame-src 'self' blob:; base-uri 'none'; form-action 'none'";

// The explicit length of 16 keeps the embedded NUL bytes that a C string would cut off.
const std::string kPng("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16);

class AssetResponseTest : public ::testing::Test {
 protected:
  // The table mixes ordinary files with an upper-case extension, a space in a name, non-ASCII text
  // and an empty file.
  AssetResponseTest()
      : assets_({
            {"/editor/index-tessel.html", "<!doctype html><title>Orlix Write</title>"},
            {"/editor/PRINT.HTML", "<p>print</p>"},
            {"/editor/assets/js/a b.js", "export {};"},
            {"/editor/assets/js/main.js", "console.log('ž');"},
            {"/editor/assets/css/editor.css", "p{}"},
            {"/assets/i18n/hr.json", "{\"x\":\"ć\"}"},
            {"/licenses/THIRD-PARTY-LICENSES.txt", "MIT"},
            {"/editor/assets/images/icon.svg", "<svg/>"},
            {"/editor/assets/images/icon.png", kPng},
            {"/editor/assets/proofing/en_US.dic", "2\nhello\nworld\n"},
            {"/editor/assets/empty.bin", ""},
        }) {}

  // The host defaults to "app", and every request passes through the recording sniffer.
  AssetResponse get(const std::string& path, const std::string& host = "app") {
    return respond_to_asset_request(assets_.table(), host, path, sniff_);
  }

  test::TestAssets assets_;
  std::vector<std::string> sniffed_;
  // The sniffer records each byte string it is given and answers image/png only for the PNG
  // prefix, otherwise an empty string.
  ContentSniffer sniff_ = [this](std::string_view bytes) -> std::string {
    sniffed_.emplace_back(bytes);
    return bytes.substr(0, 4) == "\x89PNG" ? "image/png" : "";
  };
};

// PRINT.HTML shows that extensions match regardless of case, and a%20b.js shows that the path is
// percent-decoded before lookup.
TEST_F(AssetResponseTest, ServesTheStoredBytesWithTypesByExtension) {
  struct Case {
    const char* path;
    const char* type;
    std::string body;
  };
  const std::vector<Case> cases = {
      {"/editor/index-tessel.html", "text/html", "<!doctype html><title>Orlix Write</title>"},
      {"/editor/PRINT.HTML", "text/html", "<p>print</p>"},
      {"/editor/assets/js/main.js", "text/javascript", "console.log('ž');"},
      {"/editor/assets/js/a%20b.js", "text/javascript", "export {};"},
      {"/editor/assets/css/editor.css", "text/css", "p{}"},
      {"/assets/i18n/hr.json", "application/json", "{\"x\":\"ć\"}"},
      {"/licenses/THIRD-PARTY-LICENSES.txt", "text/plain", "MIT"},
      {"/editor/assets/images/icon.svg", "image/svg+xml", "<svg/>"},
      {"/editor/assets/images/icon.png", "image/png", kPng},
      {"/editor/assets/proofing/en_US.dic", "application/octet-stream", "2\nhello\nworld\n"},
      {"/editor/assets/empty.bin", "application/octet-stream", ""},
  };
  for (const Case& c : cases) {
    // For .dic and .bin the sniffer answers "", so the type falls back to
    // application/octet-stream; the .svg was never sniffed.
    AssetResponse response = get(c.path);
    EXPECT_EQ(response.status, 200) << c.path;
    EXPECT_EQ(response.content_type, c.type) << c.path;
    EXPECT_EQ(response.body, c.body) << c.path;
  }
  // Only files without a fixed type were sniffed, and from their bytes.
  EXPECT_EQ(sniffed_, (std::vector<std::string>{kPng, "2\nhello\nworld\n", ""}));
}

TEST_F(AssetResponseTest, HtmlCarriesThePolicyAndNothingElseDoes) {
  for (const char* page : {"/editor/index-tessel.html", "/editor/PRINT.HTML"}) {
    AssetResponse response = get(page);
    // Exactly one header is expected, so HTML responses carry nothing beyond the policy.
    ASSERT_EQ(response.headers.size(), 1u) << page;
    EXPECT_EQ(response.headers[0].first, "Content-Security-Policy");
    EXPECT_EQ(response.headers[0].second, kPolicy);
  }
  for (const char* other : {"/editor/assets/js/main.js", "/assets/i18n/hr.json",
                            "/editor/assets/images/icon.svg", "/editor/assets/images/icon.png"}) {
    EXPECT_TRUE(get(other).headers.empty()) << other;
  }
}

TEST_F(AssetResponseTest, RefusesWhatIsNotInTheTable) {
  // The list covers the root, an empty path, a missing leading slash, a trailing slash, a
  // directory of different case (the path is case-sensitive though extensions are not), broken
  // percent escapes, an encoded NUL, and a wrong or empty host.
  const std::vector<std::pair<std::string, std::string>> refused = {
      {"app", "/editor/missing.js"},
      {"app", "/"},
      {"app", ""},
      {"app", "editor/index-tessel.html"},
      {"app", "/editor/index-tessel.html/"},
      {"app", "/Editor/index-tessel.html"},
      {"app", "/editor/assets/js/a%2"},
      {"app", "/editor/assets/js/a%zzb.js"},
      {"app", "/editor/index-tessel.html%00"},
      {"other", "/editor/index-tessel.html"},
      {"", "/editor/index-tessel.html"},
  };
  for (const auto& [host, path] : refused) {
    AssetResponse response = get(path, host);
    EXPECT_EQ(response.status, 404) << host << " " << path;
    EXPECT_EQ(response.content_type, "text/plain");
    EXPECT_TRUE(response.headers.empty());
  }
}

TEST_F(AssetResponseTest, DamagedEntryIsAServerErrorNotGarbage) {
  // corrupt() damages only the stored bytes of this one entry; the CSS request shows that the
  // other entries are still served.
  assets_.corrupt("/editor/assets/js/main.js");
  AssetResponse response = get("/editor/assets/js/main.js");
  EXPECT_EQ(response.status, 500);
  EXPECT_EQ(response.body, "The compiled-in asset /editor/assets/js/main.js is damaged.");
  EXPECT_EQ(get("/editor/assets/css/editor.css").status, 200);
}

}  // namespace
}  // namespace orlix
