// Which addresses the opener hands to the system, which pages the app's
// frames may show, and the opener service's refusal.
#include <string>

#include <gtest/gtest.h>

#include "app/host_context.h"
#include "app/shell_services.h"
#include "app/url_policy.h"
#include "support/fake_platform.h"

namespace orlix {
namespace {

// For accepted addresses only the optional's emptiness is checked, so the exact form in which the
// address would be handed on is not tested here.
TEST(UrlPolicyTest, OpenerAcceptsOnlyWebMailAndPhoneAddresses) {
  const char* accepted[] = {
      "https://example.org/",     "http://example.org/a?b#c", "HTTPS://Example.org",
      "mailto:ana@example.org",   "tel:+385123456",           "https://user@example.org:8080/x",
  };
  // An empty optional means no refusal, and each address is streamed into the failure message so a
  // failing entry names itself.
  for (const char* url : accepted) EXPECT_EQ(refuse_external_address(url), std::nullopt) << url;

  // The refusals cover other schemes, the app's own scheme, a blob address, a missing host or
  // recipient, no scheme at all, an empty string, an inner space, an embedded newline and a
  // leading dash.
  const char* refused[] = {
      "file:///etc/passwd",   "javascript:alert(1)", "orlix://app/editor/index-tessel.html",
      "data:text/html,hi",    "ftp://example.org",   "smb://server/share",
      "https:example.org",    "https://",            "http:///path",
      "mailto:",              "example.org",         "",
      "https://exa mple.org", "https://example.org/\nx", "-https://example.org",
      "blob:orlix://app/1",
  };
  for (const char* url : refused) {
    auto refusal = refuse_external_address(url);
    ASSERT_TRUE(refusal.has_value()) << url;
    // rfind with start position 0 can only match at the very beginning, so this passes exactly
    // when the message starts with the sentence, whatever follows it.
    EXPECT_EQ(refusal->rfind("Only web (http, https), e-mail (mailto) and telephone (tel) "
                             "addresses can be opened",
                             0),
              0u);
  }
}

TEST(UrlPolicyTest, FramesMayShowOnlyTheAppsOwnPages) {
  const char* allowed[] = {"orlix://app/editor/index-tessel.html", "orlix://app/editor/export-document-pdf.html?x=1",
                           "blob:orlix://app/5b0e-11", "about:blank", "about:srcdoc"};
  for (const char* uri : allowed) EXPECT_TRUE(may_navigate_to(uri)) << uri;
  const char* blocked[] = {"https://example.org/", "file:///home/a/essay.html", "orlix://other/editor/x.html",
                           "orlix://app", "blob:https://example.org/1", "data:text/html,x",
                           "about:config", "orlix://app.evil/x"};
  for (const char* uri : blocked) EXPECT_FALSE(may_navigate_to(uri)) << uri;

  // is_app_page is narrower than may_navigate_to: blob and about addresses may be shown in a frame
  // but are not counted as app pages.
  EXPECT_TRUE(is_app_page("orlix://app/editor/index-tessel.html"));
  EXPECT_FALSE(is_app_page("blob:orlix://app/1"));
  EXPECT_FALSE(is_app_page("about:blank"));
}

TEST(UrlPolicyTest, OpenerServiceRefusesBeforeTheSystemSeesTheAddress) {
  // The fake platform records every address it is asked to open in `opened`, so an empty list
  // proves a refused address never got that far.
  test::FakePlatform platform;
  HostContext host;
  host.platform = &platform;
  CommandTable services = shell_services();
  CallContext call{"main", host};

  CallOutcome refused = services.call("opener.openUrl", {{"url", "file:///etc/passwd"}}, call);
  EXPECT_FALSE(refused.ok);
  // Besides failing, the refusal must quote the refused address in its error text.
  EXPECT_NE(refused.error.find("file:///etc/passwd"), std::string::npos);
  EXPECT_TRUE(platform.opened.empty());

  EXPECT_TRUE(services.call("opener.openUrl", {{"url", "mailto:ana@example.org"}}, call).ok);
  // Exactly one entry shows the accepted address was passed on once and unchanged.
  EXPECT_EQ(platform.opened, std::vector<std::string>{"mailto:ana@example.org"});
}

}  // namespace
}  // namespace orlix
