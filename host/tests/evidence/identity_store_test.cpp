// The identity file on disk: where it is looked for, what it holds, how a
// damaged one stops every command, and creation that never replaces a file.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include "evidence/ed25519_key_codec.h"
#include "evidence/ed25519_signing.h"
#include "evidence/identity_store.h"
#include "evidence_test_host.h"

namespace orlix::test {
namespace {

const Json kAnyIdentity = {{"signerId", nullptr}};

// A valid identity record made outside the store, from a fixed seed.
StoredKey make_key(std::uint8_t fill) {
  Ed25519Seed seed;
  seed.fill(fill);
  const Ed25519PublicKey public_key = ed25519_public_key(seed);
  StoredKey key;
  key.public_key = encode_public_key_pem(public_key);
  key.private_key = encode_private_key_pem(seed, public_key);
  key.signer_id = signer_id_for(key.public_key);
  return key;
}

mode_t mode_of(const fs::path& path) {
  struct stat info;
  EXPECT_EQ(stat(path.c_str(), &info), 0) << path;
  return info.st_mode & 07777;
}

using IdentityStore = EvidenceHostTest;

TEST_F(IdentityStore, FirstUseCreatesAnOwnerOnlyCompactFileAndLaterCallsReuseIt) {
  const Json first = ok("evidence_identity", kAnyIdentity);
  ASSERT_TRUE(fs::exists(first_location()));
  EXPECT_EQ(listing(host_.paths.config_home),
            (std::set<std::string>{"app.orlix.write", "app.orlix.write/creation-evidence-identity.json"}));
  EXPECT_EQ(mode_of(host_.paths.app_folder), 0700u);
  EXPECT_EQ(mode_of(host_.paths.config_home), 0700u);
  EXPECT_EQ(mode_of(first_location()), 0600u);

  const std::string text = read_text(first_location());
  const auto record = nlohmann::ordered_json::parse(text);
  EXPECT_EQ(text, record.dump()) << "not written compactly";
  std::vector<std::string> members;
  for (const auto& item : record.items()) members.push_back(item.key());
  EXPECT_EQ(members, (std::vector<std::string>{"publicKey", "privateKey", "signerId"}));

  const std::string public_key = record["publicKey"];
  EXPECT_EQ(first, (Json{{"signerId", record["signerId"]}, {"publicSpki", public_key}}));
  EXPECT_EQ(record["signerId"], signer_id_for(public_key));
  EXPECT_EQ(first["signerId"].get<std::string>().size(), 24u);
  EXPECT_EQ(first["signerId"].get<std::string>().find_first_not_of("0123456789abcdef"), std::string::npos);

  const DecodedPrivateKey secret = decode_private_key_pem(record["privateKey"]);
  ASSERT_TRUE(secret.ok) << secret.error;
  EXPECT_EQ(encode_pkcs8_v2_der(secret.seed, ed25519_public_key(secret.seed)).size(), 83u);
  EXPECT_EQ(decode_public_key_pem(public_key), ed25519_public_key(secret.seed));

  struct stat before;
  ASSERT_EQ(stat(first_location().c_str(), &before), 0);
  EXPECT_EQ(ok("evidence_identity", kAnyIdentity), first);
  EXPECT_EQ(ok("evidence_identity", {{"signerId", first["signerId"]}}), first);
  struct stat after;
  ASSERT_EQ(stat(first_location().c_str(), &after), 0);
  EXPECT_EQ(before.st_ino, after.st_ino);
  EXPECT_EQ(read_text(first_location()), text);
}

TEST_F(IdentityStore, AnIdentityInAnOlderLocationIsUsedAndNothingNewIsCreated) {
  for (const fs::path& older : {second_location(), third_location()}) {
    fs::remove_all(host_.paths.config_home);
    const StoredKey key = make_key(0x21);
    write_text(older, serialize_stored_key(key));

    EXPECT_EQ(ok("evidence_identity", kAnyIdentity), (Json{{"signerId", key.signer_id}, {"publicSpki", key.public_key}}))
        << older;
    EXPECT_EQ(ok("evidence_identity", {{"signerId", key.signer_id}})["signerId"], key.signer_id) << older;
    EXPECT_FALSE(fs::exists(host_.paths.app_folder)) << older;
  }
}

TEST_F(IdentityStore, AWantedSignerIdIsLookedForInEveryLocation) {
  const StoredKey newer = make_key(0x01);
  const StoredKey older = make_key(0x02);
  write_text(first_location(), serialize_stored_key(newer));
  write_text(third_location(), serialize_stored_key(older));

  EXPECT_EQ(ok("evidence_identity", kAnyIdentity)["signerId"], newer.signer_id);
  EXPECT_EQ(ok("evidence_identity", {{"signerId", older.signer_id}})["signerId"], older.signer_id);

  const std::set<std::string> files = listing(host_.paths.config_home);
  EXPECT_EQ(failure("evidence_identity", {{"signerId", "0123456789abcdef01234567"}}),
            "The Orlix Write signing identity is unavailable.");
  EXPECT_EQ(failure("evidence_sign", {{"signerId", "0123456789abcdef01234567"}, {"payload", "x"}}),
            "The Orlix Write signing identity is unavailable.");
  EXPECT_EQ(listing(host_.paths.config_home), files);
}

TEST_F(IdentityStore, AnUnknownSignerIdWithNoIdentityAnywhereCreatesNothing) {
  EXPECT_EQ(failure("evidence_identity", {{"signerId", "abc"}}), "The Orlix Write signing identity is unavailable.");
  EXPECT_FALSE(fs::exists(host_.paths.config_home));
}

// Each damage is written to the first location while a valid identity sits
// in the third; every identity command must fail with the damage's message.
TEST_F(IdentityStore, ADamagedFirstFileStopsEveryCommandEvenWithAValidLaterOne) {
  const StoredKey good = make_key(0x05);
  const StoredKey other = make_key(0x06);
  const auto record = [](StoredKey key, auto change) {
    change(key);
    return serialize_stored_key(key);
  };
  struct Case {
    const char* name;
    std::string text;
    const char* message;
  };
  const Case cases[] = {
      {"not JSON", "{\"publicKey\":", "Invalid local signing identity."},
      {"a list", "[]", "Invalid local signing identity."},
      {"missing signerId", R"({"publicKey":"a","privateKey":"b"})", "Invalid local signing identity."},
      {"numeric signerId", R"({"publicKey":"a","privateKey":"b","signerId":5})", "Invalid local signing identity."},
      {"empty file", "", "Invalid local signing identity."},
      {"private key not PEM", record(good, [](StoredKey& k) { k.private_key = "secret"; }), "Invalid local signing key."},
      {"private key given as the public key",
       record(good, [](StoredKey& k) { k.private_key = k.public_key; }), "Invalid local signing key."},
      {"public key not PEM", record(good, [](StoredKey& k) { k.public_key = "public"; }), "Invalid local public key."},
      {"signerId edited by hand", record(good, [](StoredKey& k) { k.signer_id[0] = k.signer_id[0] == 'a' ? 'b' : 'a'; }),
       "The local signing identity does not match its public key."},
      {"public key of another pair with its own signer id",
       record(good, [&](StoredKey& k) { k.public_key = other.public_key; k.signer_id = other.signer_id; }),
       "The local signing identity does not match its public key."},
      {"public key text changed but same key",
       record(good, [](StoredKey& k) { k.public_key += "\n"; }),
       "The local signing identity does not match its public key."},
      {"not UTF-8", std::string("{\"publicKey\":\"\xff\"}"), "The signing identity file is not UTF-8 text."},
  };
  write_text(third_location(), serialize_stored_key(good));
  for (const Case& c : cases) {
    write_text(first_location(), c.text);
    EXPECT_EQ(failure("evidence_identity", kAnyIdentity), c.message) << c.name;
    EXPECT_EQ(failure("evidence_identity", {{"signerId", good.signer_id}}), c.message) << c.name;
    EXPECT_EQ(failure("evidence_sign", {{"signerId", good.signer_id}, {"payload", "p"}}), c.message) << c.name;
    EXPECT_EQ(read_text(first_location()), c.text) << c.name << ": the damaged file was touched";
  }
}

TEST_F(IdentityStore, AFirstLocationThatCannotBeReadStopsTheSearchWithTheSystemMessage) {
  fs::create_directories(first_location());  // a folder where the file should be
  write_text(third_location(), serialize_stored_key(make_key(0x07)));
  EXPECT_EQ(failure("evidence_identity", kAnyIdentity), "Is a directory");
}

TEST_F(IdentityStore, UnknownFoldersFailWithUnknownPath) {
  host_.paths.app_folder.clear();
  EXPECT_EQ(failure("evidence_identity", kAnyIdentity), "unknown path");
  host_.paths.app_folder = temp_.path() / "app";
  host_.paths.config_home.clear();
  EXPECT_EQ(failure("evidence_sign", {{"signerId", "x"}, {"payload", "p"}}), "unknown path");
  EXPECT_TRUE(listing(temp_.path()).empty());
}

TEST_F(IdentityStore, ALocationWithoutAFolderCannotTakeANewIdentity) {
  try {
    create_identity("creation-evidence-identity.json");
    ADD_FAILURE() << "created an identity in no folder";
  } catch (const CommandError& error) {
    EXPECT_STREQ(error.what(), "No directory for the signing identity.");
  }
}

TEST_F(IdentityStore, CreationThatLosesTheRaceUsesTheWinnersFile) {
  const StoredKey winner = make_key(0x09);
  write_text(first_location(), serialize_stored_key(winner));
  const StoredKey used = create_identity(first_location());
  EXPECT_EQ(used.signer_id, winner.signer_id);
  EXPECT_EQ(read_text(first_location()), serialize_stored_key(winner));
  EXPECT_EQ(listing(host_.paths.app_folder), (std::set<std::string>{"creation-evidence-identity.json"}));

  write_text(first_location(), "damaged");
  try {
    create_identity(first_location());
    ADD_FAILURE() << "a damaged winner was accepted";
  } catch (const CommandError& error) {
    EXPECT_STREQ(error.what(), "Invalid local signing identity.");
  }
  EXPECT_EQ(read_text(first_location()), "damaged");
}

TEST_F(IdentityStore, AWinnerThatVanishesBeforeItIsReadIsReported) {
  // A dangling link takes the name, so the move is refused, yet reading finds nothing.
  fs::create_directories(host_.paths.app_folder);
  fs::create_symlink(temp_.path() / "nowhere.json", first_location());
  EXPECT_EQ(failure("evidence_identity", kAnyIdentity), "The local signing identity disappeared.");
  EXPECT_EQ(listing(host_.paths.app_folder), (std::set<std::string>{"creation-evidence-identity.json"}));
}

TEST_F(IdentityStore, TwoProcessesCreatingAtOnceEndWithOneIdentity) {
  int start[2];
  ASSERT_EQ(pipe(start), 0);
  std::vector<fs::path> outputs = {temp_.path() / "child-0", temp_.path() / "child-1"};
  std::vector<pid_t> children;
  for (const fs::path& output : outputs) {
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      close(start[1]);
      char go;
      const bool started = read(start[0], &go, 1) == 0;  // both wake when the pipe closes
      int code = 1;
      try {
        const StoredKey key = find_identity(identity_locations(host_.paths), std::nullopt);
        write_text(output, key.signer_id);
        code = started ? 0 : 2;
      } catch (const std::exception& error) {
        write_text(output, std::string("error: ") + error.what());
      }
      _exit(code);
    }
    children.push_back(pid);
  }
  close(start[0]);
  close(start[1]);
  for (pid_t child : children) {
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << read_text(outputs[0]) << read_text(outputs[1]);
  }
  const std::string stored_id = nlohmann::json::parse(read_text(first_location()))["signerId"];
  EXPECT_EQ(read_text(outputs[0]), stored_id);
  EXPECT_EQ(read_text(outputs[1]), stored_id);
  EXPECT_EQ(listing(host_.paths.app_folder), (std::set<std::string>{"creation-evidence-identity.json"}));
}

}  // namespace
}  // namespace orlix::test
