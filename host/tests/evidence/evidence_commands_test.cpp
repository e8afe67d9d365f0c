// evidence_identity, evidence_sign, evidence_sign_checked,
// evidence_sign_continued and evidence_verify
// through the command table: signatures any standard verifier accepts, the
// payload limit, the verifier's refusals and the KeyAccess lock.
#include <gtest/gtest.h>
#include <stdlib.h>

#include "archive/base64.h"
#include "evidence/ed25519_key_codec.h"
#include "evidence/ed25519_signing.h"
#include "evidence/evidence_operations.h"
#include "evidence/payload_cache.h"
#include "evidence_test_host.h"

namespace orlix::test {
namespace {

using EvidenceCommands = EvidenceHostTest;

TEST_F(EvidenceCommands, SignaturesVerifyWithTheOpenSslCommandLineAgainstTheStoredKey) {
  const Json identity = ok("evidence_identity", {{"signerId", nullptr}});
  const std::string payload = "{\"events\":[\"čćž\"],\"n\":1}\n";
  const Json signature = ok("evidence_sign", {{"signerId", identity["signerId"]}, {"payload", payload}});
  ASSERT_TRUE(signature.is_string());
  EXPECT_EQ(signature.get<std::string>().size(), 88u);

  const std::string stored_key = nlohmann::json::parse(read_text(first_location()))["publicKey"];
  write_text(temp_.path() / "pub.pem", stored_key);
  write_text(temp_.path() / "payload", payload);
  const std::vector<std::uint8_t> raw = base64_decode(signature.get<std::string>()).bytes;
  write_text(temp_.path() / "sig.bin", std::string(raw.begin(), raw.end()));
  const std::string verify = "cd '" + temp_.path().string() +
                             "' && openssl pkeyutl -verify -rawin -pubin -inkey pub.pem -sigfile sig.bin -in payload"
                             " >/dev/null 2>&1";
  EXPECT_EQ(system(verify.c_str()), 0) << "openssl refused the signature";
  write_text(temp_.path() / "payload", payload + " ");
  EXPECT_NE(system(verify.c_str()), 0) << "openssl accepted a signature over other bytes";

  EXPECT_EQ(ok("evidence_verify", {{"publicKey", identity["publicSpki"]}, {"signature", signature}, {"payload", payload}}),
            true);
}

TEST_F(EvidenceCommands, PayloadsUpToTheProjectFileBoundAreSignedAndVerified) {
  const Json identity = ok("evidence_identity", {{"signerId", nullptr}});
  // A record that outgrew the old 16 MiB bound (a semester of journal events)
  // still saves.
  const std::string semester(24u * 1024 * 1024, 'e');
  const Json semester_signature = ok("evidence_sign", {{"signerId", identity["signerId"]}, {"payload", semester}});
  EXPECT_EQ(ok("evidence_verify", {{"publicKey", identity["publicSpki"]}, {"signature", semester_signature}, {"payload", semester}}),
            true);

  std::string payload(kMaxEvidencePayload, 'a');
  ASSERT_EQ(payload.size(), 67'108'864u);
  const Json signature = ok("evidence_sign", {{"signerId", identity["signerId"]}, {"payload", payload}});
  EXPECT_EQ(ok("evidence_verify", {{"publicKey", identity["publicSpki"]}, {"signature", signature}, {"payload", payload}}),
            true);

  payload.push_back('a');
  EXPECT_EQ(failure("evidence_sign", {{"signerId", identity["signerId"]}, {"payload", payload}}),
            "The evidence record is too large.");

  // A genuine signature over the longer text, made with the stored key itself,
  // still does not verify: the bound holds for verification too.
  const std::string private_key = nlohmann::json::parse(read_text(first_location()))["privateKey"];
  const DecodedPrivateKey secret = decode_private_key_pem(private_key);
  ASSERT_TRUE(secret.ok);
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(payload.data());
  const Ed25519Signature oversized = ed25519_sign(secret.seed, bytes, payload.size());
  ASSERT_TRUE(ed25519_verify(ed25519_public_key(secret.seed), oversized, bytes, payload.size()));
  EXPECT_EQ(ok("evidence_verify", {{"publicKey", identity["publicSpki"]},
                                   {"signature", base64_encode(oversized.data(), oversized.size())},
                                   {"payload", payload}}),
            false);
}

TEST_F(EvidenceCommands, VerifyAnswersFalseForEveryBadInput) {
  const Json identity = ok("evidence_identity", {{"signerId", nullptr}});
  const std::string payload = "payload";
  const std::string signature = ok("evidence_sign", {{"signerId", identity["signerId"]}, {"payload", payload}});
  const std::vector<std::uint8_t> raw = base64_decode(signature).bytes;
  const std::string private_key = nlohmann::json::parse(read_text(first_location()))["privateKey"];
  std::vector<std::uint8_t> flipped = raw;
  flipped[10] ^= 0x01;

  struct Case {
    const char* name;
    std::string public_key, signature, payload;
  };
  const std::string key = identity["publicSpki"];
  const Case cases[] = {
      {"other payload", key, signature, payload + "!"},
      {"63-byte signature", key, base64_encode(raw.data(), 63), payload},
      {"65-byte signature", key, base64_encode(std::vector<std::uint8_t>(65, 1)), payload},
      {"flipped signature bit", key, base64_encode(flipped), payload},
      {"signature without padding", key, signature.substr(0, 86), payload},
      {"signature with a line break", key, signature.substr(0, 44) + "\n" + signature.substr(44), payload},
      {"empty signature", key, "", payload},
      {"private key given as public key", private_key, signature, payload},
      {"public key not PEM", "MCowBQYDK2VwAyEA", signature, payload},
      {"empty public key", "", signature, payload},
  };
  for (const Case& c : cases) {
    const CallOutcome outcome =
        call("evidence_verify", {{"publicKey", c.public_key}, {"signature", c.signature}, {"payload", c.payload}});
    EXPECT_TRUE(outcome.ok) << c.name << ": " << outcome.error;
    EXPECT_EQ(outcome.result, false) << c.name;
  }
  EXPECT_EQ(ok("evidence_verify", {{"publicKey", key}, {"signature", signature}, {"payload", payload}}), true);
}

TEST_F(EvidenceCommands, IdentityAndSigningHoldKeyAccessWhileVerifyNeedsNoLock) {
  const Json identity = ok("evidence_identity", {{"signerId", nullptr}});
  const std::string signature = ok("evidence_sign", {{"signerId", identity["signerId"]}, {"payload", "p"}});

  // A holder that failed inside KeyAccess poisons it for everyone after.
  EXPECT_THROW(host_.key_access.with([](Empty&) -> int { throw std::runtime_error("failure inside"); }),
               std::runtime_error);
  EXPECT_EQ(failure("evidence_identity", {{"signerId", nullptr}}), "poisoned lock: another task failed inside");
  EXPECT_EQ(failure("evidence_sign", {{"signerId", identity["signerId"]}, {"payload", "p"}}),
            "poisoned lock: another task failed inside");
  EXPECT_EQ(ok("evidence_verify", {{"publicKey", identity["publicSpki"]}, {"signature", signature}, {"payload", "p"}}),
            true);
  // The size refusal comes before the lock is taken.
  EXPECT_EQ(failure("evidence_sign", {{"signerId", identity["signerId"]}, {"payload", std::string(kMaxEvidencePayload + 1, 'x')}}),
            "The evidence record is too large.");
}

TEST_F(EvidenceCommands, SigningIsDeterministicAndNeverCreatesAnIdentity) {
  EXPECT_EQ(failure("evidence_sign", {{"signerId", ""}, {"payload", "p"}}),
            "The Orlix Write signing identity is unavailable.");
  EXPECT_FALSE(fs::exists(host_.paths.config_home));

  const Json identity = ok("evidence_identity", {{"signerId", nullptr}});
  const Json first = ok("evidence_sign", {{"signerId", identity["signerId"]}, {"payload", "same text"}});
  EXPECT_EQ(ok("evidence_sign", {{"signerId", identity["signerId"]}, {"payload", "same text"}}), first);
  EXPECT_NE(ok("evidence_sign", {{"signerId", identity["signerId"]}, {"payload", "other text"}}), first);
}

TEST_F(EvidenceCommands, SignCheckedAnswersTheSignatureWithTheStoredKeyThatVerifiedIt) {
  const Json identity = ok("evidence_identity", {{"signerId", nullptr}});
  const std::string payload = "{\"events\":[{\"label\":\"Vrijeme pisanja\"}],\"version\":1}";
  const Json answer = ok("evidence_sign_checked", {{"signerId", identity["signerId"]}, {"payload", payload}});
  ASSERT_TRUE(answer.is_object());
  EXPECT_EQ(answer.size(), 5u) << answer.dump();
  EXPECT_EQ(answer["payloadId"], evidence_payload_id(payload));
  // The same signature evidence_sign makes, with the key text exactly as the
  // identity file stores it (what the editor writes into the seal).
  EXPECT_EQ(answer["signature"], ok("evidence_sign", {{"signerId", identity["signerId"]}, {"payload", payload}}));
  EXPECT_EQ(answer["signerId"], identity["signerId"]);
  EXPECT_EQ(answer["publicKey"], identity["publicSpki"]);
  EXPECT_EQ(answer["publicKey"], nlohmann::json::parse(read_text(first_location()))["publicKey"]);
  EXPECT_EQ(answer["verified"], true);
  EXPECT_EQ(ok("evidence_verify", {{"publicKey", answer["publicKey"]}, {"signature", answer["signature"]}, {"payload", payload}}),
            true);
  EXPECT_EQ(ok("evidence_verify", {{"publicKey", answer["publicKey"]}, {"signature", answer["signature"]}, {"payload", payload + " "}}),
            false);

  // The largest payload a project file can hold is signed and checked.
  const std::string largest(kMaxEvidencePayload, 'r');
  const Json large = ok("evidence_sign_checked", {{"signerId", identity["signerId"]}, {"payload", largest}});
  EXPECT_EQ(ok("evidence_verify", {{"publicKey", large["publicKey"]}, {"signature", large["signature"]}, {"payload", largest}}),
            true);
}

TEST_F(EvidenceCommands, SignCheckedRefusesWhatSigningRefuses) {
  EXPECT_EQ(failure("evidence_sign_checked", {{"signerId", ""}, {"payload", "p"}}),
            "The Orlix Write signing identity is unavailable.");
  EXPECT_FALSE(fs::exists(host_.paths.config_home)) << "signing created an identity";
  const Json identity = ok("evidence_identity", {{"signerId", nullptr}});

  struct Case {
    const char* name;
    Json args;
    const char* message;
  };
  const std::vector<Case> cases = {
      {"another signer id", {{"signerId", "0123456789abcdef01234567"}, {"payload", "p"}},
       "The Orlix Write signing identity is unavailable."},
      {"one byte past the bound", {{"signerId", identity["signerId"]}, {"payload", std::string(kMaxEvidencePayload + 1, 'x')}},
       "The evidence record is too large."},
      {"payload missing", {{"signerId", identity["signerId"]}}, "evidence_sign_checked: argument \"payload\" is missing"},
      {"payload not text", {{"signerId", identity["signerId"]}, {"payload", Json::array({"p"})}},
       "evidence_sign_checked: argument \"payload\" must be a string"},
      {"signer id null", {{"signerId", nullptr}, {"payload", "p"}},
       "evidence_sign_checked: argument \"signerId\" must be a string"},
  };
  for (const Case& c : cases) EXPECT_EQ(failure("evidence_sign_checked", c.args), c.message) << c.name;

  // An identity file whose stored key was edited is refused before anything is signed.
  nlohmann::json stored = nlohmann::json::parse(read_text(first_location()));
  stored["signerId"] = "ffffffffffffffffffffffff";
  write_text(first_location(), stored.dump());
  EXPECT_EQ(failure("evidence_sign_checked", {{"signerId", "ffffffffffffffffffffffff"}, {"payload", "p"}}),
            "The local signing identity does not match its public key.");

  // It holds KeyAccess like evidence_sign: a poisoned lock refuses it.
  EXPECT_THROW(host_.key_access.with([](Empty&) -> int { throw std::runtime_error("failure inside"); }),
               std::runtime_error);
  EXPECT_EQ(failure("evidence_sign_checked", {{"signerId", identity["signerId"]}, {"payload", "p"}}),
            "poisoned lock: another task failed inside");
}


// A save continues the payload signed last time: the kept bytes of it, then
// the new text, checked against the SHA-256 of the whole before signing.
TEST_F(EvidenceCommands, SignContinuedSignsTheKeptPrefixAndTheNewTail) {
  const Json identity = ok("evidence_identity", {{"signerId", nullptr}});
  const std::string first = "{\"events\":[{\"label\":\"Vrijeme pisanja\"}],\"version\":1}";
  const std::string second = "{\"events\":[{\"label\":\"Vrijeme pisanja\"},{\"label\":\"Spremanje č\"}],\"version\":1}";
  const std::size_t keep = first.find("}]") + 1;
  ASSERT_EQ(first.compare(0, keep, second, 0, keep), 0);
  const Json base = ok("evidence_sign_checked", {{"signerId", identity["signerId"]}, {"payload", first}});
  const Json continued = ok("evidence_sign_continued", {{"signerId", identity["signerId"]},
                                                        {"baseId", base["payloadId"]},
                                                        {"keepBytes", keep},
                                                        {"tail", second.substr(keep)},
                                                        {"payloadSha256", evidence_payload_id(second)}});
  EXPECT_EQ(continued["signature"], ok("evidence_sign", {{"signerId", identity["signerId"]}, {"payload", second}}));
  EXPECT_EQ(continued["verified"], true);
  EXPECT_EQ(continued["publicKey"], identity["publicSpki"]);
  EXPECT_EQ(continued["payloadId"], evidence_payload_id(second));
  // The continued payload is kept in its turn: the next save goes on from it.
  const std::string third = second.substr(0, second.size() - 1) + ",\"x\":2}";
  const Json next = ok("evidence_sign_continued", {{"signerId", identity["signerId"]},
                                                   {"baseId", continued["payloadId"]},
                                                   {"keepBytes", second.size() - 1},
                                                   {"tail", ",\"x\":2}"},
                                                   {"payloadSha256", evidence_payload_id(third)}});
  EXPECT_EQ(ok("evidence_verify", {{"publicKey", next["publicKey"]}, {"signature", next["signature"]}, {"payload", third}}),
            true);

  struct Case {
    const char* name;
    Json base_id;
    Json keep;
    std::string tail;
    std::string sha;
    const char* message;
  };
  const std::string id = base["payloadId"];
  const std::vector<Case> cases = {
      {"unknown base", std::string(64, '0'), keep, second.substr(keep), evidence_payload_id(second), kPayloadBaseUnknown},
      {"keep past the base", id, first.size() + 1, "", evidence_payload_id(first), kPayloadKeepOutOfRange},
      {"negative keep", id, -1, second, evidence_payload_id(second), kPayloadKeepOutOfRange},
      {"fractional keep", id, 2.5, second.substr(2), evidence_payload_id(second), kPayloadKeepOutOfRange},
      {"tail that does not give the hashed text", id, keep, second.substr(keep) + " ", evidence_payload_id(second),
       kPayloadHashMismatch},
      {"kept part that is not the hashed text's", id, keep - 1, second.substr(keep), evidence_payload_id(second),
       kPayloadHashMismatch},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(failure("evidence_sign_continued", {{"signerId", identity["signerId"]},
                                                  {"baseId", c.base_id},
                                                  {"keepBytes", c.keep},
                                                  {"tail", c.tail},
                                                  {"payloadSha256", c.sha}}),
              c.message)
        << c.name;
  }
  EXPECT_EQ(failure("evidence_sign_continued", {{"signerId", identity["signerId"]}, {"baseId", id}, {"keepBytes", "1"},
                                                {"tail", ""}, {"payloadSha256", ""}}),
            "evidence_sign_continued: argument \"keepBytes\" must be a number");
}

TEST_F(EvidenceCommands, OnlyTheLastFewPayloadsAreKept) {
  const Json identity = ok("evidence_identity", {{"signerId", nullptr}});
  std::vector<std::string> ids;
  for (int i = 0; i <= static_cast<int>(kKeptEvidencePayloads); ++i) {
    ids.push_back(ok("evidence_sign_checked", {{"signerId", identity["signerId"]}, {"payload", "record " + std::to_string(i)}})["payloadId"]);
  }
  const auto continue_from = [&](const std::string& id, const std::string& whole) {
    return failure("evidence_sign_continued", {{"signerId", identity["signerId"]},
                                               {"baseId", id},
                                               {"keepBytes", 7},
                                               {"tail", whole.substr(7)},
                                               {"payloadSha256", evidence_payload_id(whole)}});
  };
  EXPECT_EQ(continue_from(ids.front(), "record 0!"), kPayloadBaseUnknown);
  const Json kept = ok("evidence_sign_continued", {{"signerId", identity["signerId"]},
                                                   {"baseId", ids.back()},
                                                   {"keepBytes", 7},
                                                   {"tail", "9"},
                                                   {"payloadSha256", evidence_payload_id("record 9")}});
  EXPECT_EQ(kept["payloadId"], evidence_payload_id("record 9"));
}

}  // namespace
}  // namespace orlix::test
