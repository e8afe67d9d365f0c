// Test support for the evidence area: a host whose config folder lives in a
// fresh temporary folder, plus small file helpers.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <stdexcept>
#include <string>

#include "app/command_table.h"
#include "app/host_context.h"
#include "evidence/evidence_commands.h"
#include "support/temp_dir.h"

namespace orlix::test {

namespace fs = std::filesystem;

inline std::string read_text(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + file.string());
  return std::string(std::istreambuf_iterator<char>(in), {});
}

inline void write_text(const fs::path& file, const std::string& text) {
  fs::create_directories(file.parent_path());
  std::ofstream out(file, std::ios::binary);
  out << text;
  if (!out) throw std::runtime_error("cannot write " + file.string());
}

// Every name inside `folder`, recursively, relative to it.
inline std::set<std::string> listing(const fs::path& folder) {
  std::set<std::string> names;
  if (!fs::exists(folder)) return names;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    names.insert(fs::relative(entry.path(), folder).string());
  }
  return names;
}

// A host context whose XDG config folder is config/ in a temporary folder and
// whose application folder is config/app.orlix.write (not created).
class EvidenceHostTest : public ::testing::Test {
 protected:
  EvidenceHostTest() : table_(declare_host_commands()) {
    host_.paths.config_home = temp_.path() / "config";
    host_.paths.app_folder = host_.paths.config_home / "app.orlix.write";
    register_evidence_commands(table_);
  }

  fs::path first_location() const { return host_.paths.app_folder / "creation-evidence-identity.json"; }
  fs::path second_location() const { return host_.paths.config_home / "Orlix Write" / "creation-evidence-identity.json"; }
  fs::path third_location() const { return host_.paths.config_home / "orlix-write" / "creation-evidence-identity.json"; }

  CallOutcome call(const std::string& name, const Json& args) {
    CallContext context{"main", host_};
    return table_.call(name, args, context);
  }

  // The result of a call that must succeed.
  Json ok(const std::string& name, const Json& args) {
    CallOutcome outcome = call(name, args);
    EXPECT_TRUE(outcome.ok) << name << " failed: " << outcome.error;
    return outcome.result;
  }

  // The message of a call that must fail.
  std::string failure(const std::string& name, const Json& args) {
    CallOutcome outcome = call(name, args);
    EXPECT_FALSE(outcome.ok) << name << " unexpectedly gave " << outcome.result.dump();
    return outcome.error;
  }

  TempDir temp_;
  HostContext host_;
  CommandTable table_;
};

}  // namespace orlix::test
