// evidence_check_project through the command table: a real project file in a
// temporary folder, named by a token the host issued, checked from its own
// bytes. One valid record and each kind of damage with its exact message.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "archive/package_entry.h"
#include "archive/zip_fixture.h"
#include "evidence/project_evidence.h"
#include "evidence/record_check.h"
#include "evidence_test_host.h"
#include "project/content_hash.h"
#include "project/project_tokens.h"

namespace orlix::test {
namespace {

// Hex-encodes content_hash of the text, high nibble first, as two lowercase digits per byte, so a
// byte 0xa7 becomes "a7". The tests compare this with the host's evidenceSha256 and payloadId, so
// it must produce exactly the host's hashing and spelling.
std::string hex_sha256(const std::string& text) {
  const ContentHash digest = content_hash(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
  static const char* digits = "0123456789abcdef";
  std::string out;
  for (const std::uint8_t byte : digest) {
    out += digits[byte >> 4];
    out += digits[byte & 15];
  }
  return out;
}

// Two events written by hand in their canonical form, their links and the
// record's canonical text; the host's writer is not used to make them.
struct Fixture {
  // Event 1 in its core form: keys in sorted order, no spaces, and neither previousHash nor
  // chainHash. The chain hash is computed over this text.
  std::string core1 =
      R"({"details":{"words":3},"id":"e1","label":"Edit","sessionId":"","time":"2026-02-01T08:00:00.000Z","type":"edit"})";
  std::string core2 =
      R"({"details":{"activeMs":15000},"id":"e2","label":"active-work","sessionId":"","time":"2026-02-01T08:00:15.000Z","type":"active-work"})";
  // Each chain hash covers the previous hash, a newline, then the event's core text. For the first
  // event the previous hash is empty, so its input starts with a bare newline. hash2 reads hash1,
  // so it relies on hash1 being declared, and so initialised, first.
  std::string hash1 = hex_sha256("\n" + core1);
  std::string hash2 = hex_sha256(hash1 + "\n" + core2);

  // The text the signature covers: the sorted-key, space-free record whose events carry
  // previousHash and chainHash, with no integrity member. Signing any other bytes, even this text
  // plus one space, makes the check report a signature mismatch.
  std::string payload() const {
    const std::string full1 = R"({"chainHash":")" + hash1 +
                              R"(","details":{"words":3},"id":"e1","label":"Edit","previousHash":"","sessionId":"","time":"2026-02-01T08:00:00.000Z","type":"edit"})";
    const std::string full2 = R"({"chainHash":")" + hash2 +
                              R"(","details":{"activeMs":15000},"id":"e2","label":"active-work","previousHash":")" + hash1 +
                              R"(","sessionId":"","time":"2026-02-01T08:00:15.000Z","type":"active-work"})";
    return R"({"checkpoints":[],"createdAt":"2026-02-01T08:00:00.000Z","events":[)" + full1 + "," + full2 +
           R"(],"sessions":[],"submission":null,"version":1})";
  }

  // The record as a package stores it, members in the editor's order.
  nlohmann::ordered_json record(const Json& identity, const std::string& signature) const {
    // The members are in a different order from payload(). The valid test still verifies, which
    // shows the stored order is not itself what gets signed. ordered_json keeps this insertion
    // order when dumped.
    nlohmann::ordered_json event1 = {{"id", "e1"}, {"time", "2026-02-01T08:00:00.000Z"}, {"sessionId", ""},
                                     {"type", "edit"}, {"label", "Edit"}, {"details", {{"words", 3}}},
                                     {"previousHash", ""}, {"chainHash", hash1}};
    nlohmann::ordered_json event2 = {{"id", "e2"}, {"time", "2026-02-01T08:00:15.000Z"}, {"sessionId", ""},
                                     {"type", "active-work"}, {"label", "active-work"},
                                     {"details", {{"activeMs", 15000}}}, {"previousHash", hash1}, {"chainHash", hash2}};
    // The integrity member carries the signature plus the publicSpki and signerId from
    // evidence_identity. The valid case accepts "ed25519" with format 2, while the same name as
    // "Ed25519" is refused as unsupported.
    return {{"version", 1},
            {"createdAt", "2026-02-01T08:00:00.000Z"},
            {"sessions", nlohmann::ordered_json::array()},
            {"events", {event1, event2}},
            {"checkpoints", nlohmann::ordered_json::array()},
            {"submission", nullptr},
            {"integrity",
             {{"algorithm", "ed25519"}, {"signature", signature}, {"publicKey", identity["publicSpki"]},
              {"signerId", identity["signerId"]}, {"sealedAt", "2026-02-01T09:00:00.000Z"}, {"format", 2}}}};
  }
};

// The stored entry text: a dump with two-space indentation and a trailing newline. evidenceSha256
// and entrySize in the answer are taken over exactly these bytes.
std::string stored(const nlohmann::ordered_json& record) { return record.dump(2) + "\n"; }

class ProjectEvidence : public EvidenceHostTest {
 protected:
  // Writes a project file holding `evidence` and returns a token for it, as an open hands out.
  std::string project_with(const std::string& evidence, const std::string& file = "essay.owrite") {
    // The package holds three entries; only the evidence entry is added with the extra true
    // argument.
    ZipBuilder zip;
    zip.add("manifest.json", "{\n  \"schema\": \"orlix.write\"\n}\n");
    zip.add("document.json", "{\n  \"blocks\": []\n}\n");
    zip.add("creation-evidence.json", evidence, true);
    const std::string bytes = zip.build();
    const fs::path path = temp_.write("projects/" + file, bytes);
    // The token binds the canonical path to the hash of the package bytes. Rewriting the file
    // afterwards makes the same token fail with kProjectChangedOnDisk, as a later test shows.
    return issue_token(host_.state, fs::canonical(path).string(),
                       content_hash(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
  }

  // A null signerId asks the host for an identity; the answer's signerId and publicSpki feed
  // record().
  Json identity() { return ok("evidence_identity", {{"signerId", nullptr}}); }
  // The evidence_sign answer is the signature as a string, made over the exact payload text given.
  std::string sign(const Json& who, const std::string& payload) {
    return ok("evidence_sign", {{"signerId", who["signerId"]}, {"payload", payload}}).get<std::string>();
  }

  Fixture fixture_;
};

TEST_F(ProjectEvidence, AValidRecordVerifiesWithItsSignerAndTheStoredEntrysHash) {
  const Json who = identity();
  const std::string entry = stored(fixture_.record(who, sign(who, fixture_.payload())));
  // The token is the only argument; the host reads the evidence from the file the token names.
  const Json answer = ok("evidence_check_project", {{"token", project_with(entry)}});
  EXPECT_EQ(answer["status"], "verified");
  EXPECT_EQ(answer["problem"], "");
  EXPECT_EQ(answer["signerId"], who["signerId"]);
  EXPECT_EQ(answer["eventCount"], 2);
  // The hash covers the stored entry's bytes, not the signed payload.
  EXPECT_EQ(answer["evidenceSha256"], hex_sha256(entry));
  EXPECT_EQ(answer["entrySize"], entry.size());
}

TEST_F(ProjectEvidence, AnEditedEventNoLongerMatchesItsChainHash) {
  const Json who = identity();
  nlohmann::ordered_json record = fixture_.record(who, sign(who, fixture_.payload()));
  // Only the content changes, so event 1's chainHash no longer matches. Event numbers in messages
  // count from 1.
  record["events"][0]["details"]["words"] = 4;
  const Json answer = ok("evidence_check_project", {{"token", project_with(stored(record))}});
  EXPECT_EQ(answer["status"], "modified");
  EXPECT_EQ(answer["problem"], "Event 1 does not match its chain hash.");
}

TEST_F(ProjectEvidence, ABrokenLinkIsFoundAtTheEventThatDoesNotLink) {
  const Json who = identity();
  nlohmann::ordered_json record = fixture_.record(who, sign(who, fixture_.payload()));
  // Sixty-four zeros have the length of a hex hash but are not hash1. The check reports the broken
  // link at event 2 rather than a chain-hash mismatch.
  record["events"][1]["previousHash"] = std::string(64, '0');
  const Json answer = ok("evidence_check_project", {{"token", project_with(stored(record))}});
  EXPECT_EQ(answer["status"], "modified");
  EXPECT_EQ(answer["problem"], "Event 2 does not link to the event before it.");
}

TEST_F(ProjectEvidence, ASignatureOverOtherBytesIsRefused) {
  const Json who = identity();
  // The events and the chain are intact; only the signature covers other bytes, so only the
  // signature check fails.
  const nlohmann::ordered_json record = fixture_.record(who, sign(who, fixture_.payload() + " "));
  const Json answer = ok("evidence_check_project", {{"token", project_with(stored(record))}});
  EXPECT_EQ(answer["status"], "modified");
  EXPECT_EQ(answer["problem"], "The evidence signature does not match the record.");
}

TEST_F(ProjectEvidence, ARecordWithoutSealIsUnsignedAndATruncatedOneIsNotJson) {
  const Json who = identity();
  nlohmann::ordered_json record = fixture_.record(who, sign(who, fixture_.payload()));
  // With a null integrity member the answer is status "unsigned", not an error. Each half of this
  // test uses its own file name so the two packages stay apart.
  record["integrity"] = nullptr;
  EXPECT_EQ(ok("evidence_check_project", {{"token", project_with(stored(record), "a.owrite")}})["status"], "unsigned");
  const std::string whole = stored(fixture_.record(who, sign(who, fixture_.payload())));
  // Half of the stored text is not parseable JSON, and the command fails with this text instead of
  // answering a status.
  EXPECT_EQ(failure("evidence_check_project", {{"token", project_with(whole.substr(0, whole.size() / 2), "b.owrite")}}),
            "The evidence record is not valid JSON.");
}

TEST_F(ProjectEvidence, OnlyTokensTheHostIssuedAreReadAndOnlyWhileTheFileIsUnchanged) {
  // A string that the host never issued as a token is refused as kNoProjectChosen.
  EXPECT_EQ(failure("evidence_check_project", {{"token", "/etc/passwd"}}), kNoProjectChosen);
  const Json who = identity();
  const std::string token = project_with(stored(fixture_.record(who, sign(who, fixture_.payload()))));
  // The file is overwritten after its token was issued, so its hash no longer matches the one
  // bound into the token.
  temp_.write("projects/essay.owrite", "changed by another program");
  EXPECT_EQ(failure("evidence_check_project", {{"token", token}}), kProjectChangedOnDisk);
}

TEST_F(ProjectEvidence, BytesAlreadyReadGetTheAnswerTheirTokenGets) {
  const Json who = identity();
  // The damage is applied after signing, so the signature still covers the undamaged payload and
  // only the damage itself can be reported.
  const auto sealed = [&](const std::function<void(nlohmann::ordered_json&)>& damage, const std::string& signed_text) {
    nlohmann::ordered_json record = fixture_.record(who, sign(who, signed_text));
    damage(record);
    return stored(record);
  };
  const std::string payload = fixture_.payload();
  // In this table, "Ed25519" differs from the accepted name only in case, yet it is refused, so
  // the algorithm name is compared case-sensitively.
  const struct {
    const char* name;
    std::string entry;
    const char* status;
    const char* problem;
  } cases[] = {
      {"valid", sealed([](auto&) {}, payload), "verified", ""},
      {"edited", sealed([](auto& r) { r["events"][1]["label"] = "Other"; }, payload), "modified",
       "Event 2 does not match its chain hash."},
      {"unlinked", sealed([](auto& r) { r["events"][1]["previousHash"] = ""; }, payload), "modified",
       "Event 2 does not link to the event before it."},
      {"other bytes signed", sealed([](auto&) {}, payload + " "), "modified", "The evidence signature does not match the record."},
      {"unsupported algorithm", sealed([](auto& r) { r["integrity"]["algorithm"] = "Ed25519"; }, payload), "modified",
       "The evidence record is sealed with an unsupported algorithm."},
      {"unsealed", sealed([](auto& r) { r["integrity"] = nullptr; }, payload), "unsigned", ""},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets its own file so no token's package is overwritten by a later case.
    const std::string file = "case" + std::to_string(n++) + ".owrite";
    const Json by_token = ok("evidence_check_project", {{"token", project_with(c.entry, file)}});
    // The package is read back exactly as written, so package_evidence_check sees the same bytes
    // the token path checked.
    const std::string bytes = read_text(temp_.path() / "projects" / file);
    const Json by_bytes = package_evidence_check(std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
    // A verified record's payload is kept for the next save; its id is the
    // only member the bytes' answer lacks.
    Json kept = by_token;
    // Only a verified answer carries payloadId, which is hex_sha256 of the signed payload.
    if (std::string(c.status) == "verified") {
      EXPECT_EQ(kept["payloadId"], hex_sha256(payload));
      kept.erase("payloadId");
    } else {
      EXPECT_FALSE(kept.contains("payloadId"));
    }
    // Once payloadId is removed, the token answer and the bytes answer must be equal in every
    // member.
    EXPECT_EQ(by_bytes, kept);
    EXPECT_EQ(by_bytes["status"], c.status);
    EXPECT_EQ(by_bytes["problem"], c.problem);
    EXPECT_EQ(by_bytes["evidenceSha256"], hex_sha256(c.entry));
    // packageBytes counts the whole package, while evidenceSha256 covers only the evidence entry.
    EXPECT_EQ(by_bytes["packageBytes"], bytes.size());
  }

  // This truncated package is built directly from project_entries, with the evidence entry cut in
  // half, and is checked without any token.
  const std::string whole = sealed([](auto&) {}, payload);
  ZipBuilder zip;
  for (const auto& [name, text] : ZipBuilder::project_entries()) {
    zip.add(name, name == std::string(kEvidenceEntryName) ? whole.substr(0, whole.size() / 2) : text);
  }
  const std::string truncated = zip.build();
  // The bytes path reports unparseable evidence by throwing CommandError with the same text the
  // command gives.
  try {
    package_evidence_check(std::vector<std::uint8_t>(truncated.begin(), truncated.end()));
    FAIL() << "a truncated record was answered";
  } catch (const CommandError& error) {
    EXPECT_STREQ(error.what(), "The evidence record is not valid JSON.");
  }
}

// The canonical writer puts integer-like keys first in numeric order ("2" before "10") and the
// other keys after them, sorted. It prints 2.0 as 2, 1e21 as 1e+21 and -0 as 0. It rounds the
// 21-digit integer through a double and drops the integrity member even when nested. The stored
// writer keeps insertion order except that "10" moves first, indents by two spaces, writes empty
// containers inline and ends with a newline.
TEST(RecordWriters, CanonicalAndStoredTextsFollowTheEditorsJsonWriter) {
  EXPECT_EQ(canonical_record_text(
                R"({"b":1e21,"a":0.000001,"c":1.5e-7,"10":1,"2":2.0,"d":123456789012345678901,"x":{"integrity":1,"y":-0,"s":"\u0001\"é"}})"),
            R"({"2":2,"10":1,"a":0.000001,"b":1e+21,"c":1.5e-7,"d":123456789012345680000,"x":{"s":"\u0001\"é","y":0}})");
  EXPECT_EQ(stored_record_text(R"({"b":[],"10":{},"a":[1,{"k":true}]})"),
            "{\n  \"10\": {},\n  \"b\": [],\n  \"a\": [\n    1,\n    {\n      \"k\": true\n    }\n  ]\n}\n");
}

// The error text names the missing entry's path.
TEST(PackageEntries, AMissingEntryIsNamed) {
  const std::string bytes = ZipBuilder::project().build();
  try {
    read_package_entry(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), "media/none.png");
    FAIL() << "no error";
  } catch (const CommandError& error) {
    EXPECT_STREQ(error.what(), "The project package has no media/none.png entry.");
  }
}

}  // namespace
}  // namespace orlix::test
