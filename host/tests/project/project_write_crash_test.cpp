// A write killed at any moment: a child process saves one project over and
// over while the parent kills it after a random delay. Every time, the
// project must hold one complete version and its .bak another.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <cstdio>
#include <random>
#include <thread>

#include "project_test_host.h"

namespace orlix::test {
namespace {

// Runs in the child: takes a token for `target` through the save dialog and
// writes the versions in turn until killed. Exits non-zero on any failure.
[[noreturn]] void save_forever(const fs::path& target, const std::vector<std::string>& versions_base64) {
  HostContext host;
  ScriptedDialogs dialogs;
  CommandTable table = declare_host_commands();
  register_project_commands(table, dialogs);
  dialogs.answer(target);
  const CallOutcome chosen = table.call("pick_save", {{"kind", "owrite"}, {"title", "x"}}, CallContext{"main", host});
  if (!chosen.ok) {
    std::fprintf(stderr, "pick_save failed: %s\n", chosen.error.c_str());
    _exit(2);
  }
  const std::string token = chosen.result["token"];
  for (std::size_t i = 1;; ++i) {
    const CallOutcome written = table.call(
        "write_project", {{"token", token}, {"bytesBase64", versions_base64[i % versions_base64.size()]}},
        CallContext{"main", host});
    if (!written.ok) {
      std::fprintf(stderr, "write_project failed: %s\n", written.error.c_str());
      _exit(3);
    }
  }
}

bool is_temporary_name(const std::string& name) {
  if (name.size() != 10 || name.compare(0, 4, ".tmp") != 0) return false;
  for (std::size_t i = 4; i < name.size(); ++i) {
    if (!std::isalnum(static_cast<unsigned char>(name[i]))) return false;
  }
  return true;
}

TEST(ProjectWriteCrash, AKilledSaveLeavesTheProjectAndItsBackupComplete) {
  TempDir temp;
  const fs::path folder = fs::canonical(temp.path());
  const fs::path target = folder / "Essay.owrite";
  const fs::path backup = folder / "Essay.owrite.bak";

  // Large enough that a kill often lands inside a write; the delays span a
  // few saves, flushes to disk included.
  std::vector<std::string> versions;
  std::vector<std::string> versions_base64;
  for (char fill : {'a', 'b', 'c'}) {
    versions.push_back(package(std::string(384 * 1024, fill)));
    versions_base64.push_back(base64_of(versions.back()));
  }
  const std::set<std::string> complete(versions.begin(), versions.end());
  write_file(target, versions[0]);

  const unsigned seed = std::random_device{}();
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937 random(seed);
  std::uniform_int_distribution<int> delay_us(0, 120'000);

  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(90);
  std::set<std::string> seen;
  int rounds = 0;
  for (; rounds < 200 && std::chrono::steady_clock::now() < give_up; ++rounds) {
    const pid_t child = fork();
    ASSERT_GE(child, 0) << "fork failed";
    if (child == 0) save_forever(target, versions_base64);

    std::this_thread::sleep_for(std::chrono::microseconds(delay_us(random)));
    kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << "round " << rounds << ": the writer stopped by itself with status "
                                     << (WIFEXITED(status) ? WEXITSTATUS(status) : -1);

    const std::string now = read_file(target);
    ASSERT_EQ(complete.count(now), 1u) << "round " << rounds << ": the project holds " << now.size()
                                       << " bytes that are no complete version";
    seen.insert(now);
    if (fs::exists(backup)) {
      ASSERT_EQ(complete.count(read_file(backup)), 1u) << "round " << rounds << ": the backup is incomplete";
    }
    for (const std::string& name : names_in(folder)) {
      if (name == "Essay.owrite" || name == "Essay.owrite.bak") continue;
      ASSERT_TRUE(is_temporary_name(name)) << "round " << rounds << ": unexpected file " << name;
      fs::remove(folder / name);  // what a killed writer could not clean up
    }
  }
  RecordProperty("rounds", rounds);
  // The writer made progress between kills, so the kills hit real saves.
  EXPECT_GE(seen.size(), 2u);
  EXPECT_TRUE(fs::exists(backup));
}

}  // namespace
}  // namespace orlix::test
