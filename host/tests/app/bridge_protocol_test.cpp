// Reading bridge requests and writing replies.
#include <string>
#include <variant>

#include <gtest/gtest.h>

#include "app/bridge_protocol.h"

namespace orlix {
namespace {

// A "cmd" key gives Channel::Command and a "service" key gives Channel::Service. The name and
// arguments are taken as they are.
TEST(BridgeProtocolTest, ReadsCommandsAndServicesWithTheirArguments) {
  auto command = parse_bridge_message(R"({"cmd":"pick_save","args":{"kind":"owrite","title":"Essay"}})");
  ASSERT_TRUE(std::holds_alternative<BridgeRequest>(command));
  const auto& request = std::get<BridgeRequest>(command);
  EXPECT_EQ(request.channel, Channel::Command);
  EXPECT_EQ(request.name, "pick_save");
  EXPECT_EQ(request.args, Json({{"kind", "owrite"}, {"title", "Essay"}}));

  // Arguments that are absent or null both become an empty object, so handlers always see an
  // object in these cases.
  for (const char* text : {R"({"service":"clipboard.readText"})", R"({"service":"clipboard.readText","args":null})"}) {
    auto service = parse_bridge_message(text);
    ASSERT_TRUE(std::holds_alternative<BridgeRequest>(service)) << text;
    EXPECT_EQ(std::get<BridgeRequest>(service).channel, Channel::Service);
    EXPECT_EQ(std::get<BridgeRequest>(service).args, Json::object()) << text;
  }

  // Arguments that are not an object are passed on for the table to refuse.
  auto odd = parse_bridge_message(R"({"cmd":"finish_close","args":"x"})");
  // std::get would throw if the text had not parsed into a request, so this line also checks that
  // it did.
  EXPECT_EQ(std::get<BridgeRequest>(odd).args, Json("x"));
}

TEST(BridgeProtocolTest, RepliesAreJsonTextThatSurvivesBadUtf8) {
  CallOutcome ok;
  ok.ok = true;
  ok.result = Json{{"path", "/home/ana/Eseji/Šuma.owrite"}, {"token", "t"}};
  // The non-ASCII path survives encoding and parsing back unchanged.
  EXPECT_EQ(Json::parse(encode_reply(ok)), Json({{"ok", true}, {"value", ok.result}}));

  CallOutcome null_result;
  null_result.ok = true;
  // A result left unset is sent as null. The exact text shows compact JSON with "ok" first.
  EXPECT_EQ(encode_reply(null_result), R"({"ok":true,"value":null})");

  CallOutcome failed;
  // The lone 0xFF byte is not valid UTF-8. The reply replaces it with U+FFFD (EF BF BD) so the
  // JSON text stays parseable.
  failed.error = std::string("broken \xff name");
  Json reply = Json::parse(encode_reply(failed));
  EXPECT_EQ(reply["ok"], false);
  EXPECT_EQ(reply["error"], "broken \xEF\xBF\xBD name");
}

}  // namespace
}  // namespace orlix
