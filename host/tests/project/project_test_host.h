// Test support for the project file service: a host whose files live in a
// fresh temporary folder, dialogs answered by the test, small packages and
// file helpers.
#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/command_table.h"
#include "app/host_context.h"
#include "archive/base64.h"
#include "archive/zip_fixture.h"
#include "project/file_dialogs.h"
#include "project/project_commands.h"
#include "support/temp_dir.h"

namespace orlix::test {

namespace fs = std::filesystem;

// One dialog the commands asked for.
struct DialogRequest {
  std::string dialog;  // "project", "save" or "attachment"
  std::string window_label;
  std::string suggested_name;
  std::vector<FileFilter> filters;
};

// Answers dialogs from a queue the test fills; an unexpected dialog fails the
// test and is answered as cancelled.
class ScriptedDialogs : public FileDialogs {
 public:
  void answer(std::nullopt_t cancelled) { answers_.push_back(cancelled); }
  void answer(const std::string& path) { answers_.push_back(path); }
  void answer(const fs::path& path) { answers_.push_back(path.string()); }

  DialogChoice open_project(const std::string& label, const FileFilter& filter) override {
    return next({"project", label, "", {filter}});
  }
  DialogChoice save_file(const std::string& label, const std::string& name,
                         const std::vector<FileFilter>& filters) override {
    return next({"save", label, name, filters});
  }
  DialogChoice open_attachment(const std::string& label, const FileFilter& filter) override {
    return next({"attachment", label, "", {filter}});
  }
  // Several files: answered from their own queue.
  void answer_many(DialogChoices choices) { many_.push_back(std::move(choices)); }
  DialogChoices open_projects(const std::string& label, const FileFilter& filter) override {
    requests.push_back({"projects", label, "", {filter}});
    if (many_.empty()) {
      ADD_FAILURE() << "unexpected projects dialog";
      return std::nullopt;
    }
    DialogChoices choices = std::move(many_.front());
    many_.pop_front();
    return choices;
  }

  std::vector<DialogRequest> requests;

 private:
  DialogChoice next(DialogRequest request) {
    requests.push_back(std::move(request));
    if (answers_.empty()) {
      ADD_FAILURE() << "unexpected " << requests.back().dialog << " dialog";
      return std::nullopt;
    }
    DialogChoice choice = std::move(answers_.front());
    answers_.pop_front();
    return choice;
  }

  std::deque<DialogChoice> answers_;
  std::deque<DialogChoices> many_;
};

inline std::string read_file(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + file.string());
  return std::string(std::istreambuf_iterator<char>(in), {});
}

inline void write_file(const fs::path& file, const std::string& bytes) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + file.string());
}

// The names in `folder` (not recursive).
inline std::set<std::string> names_in(const fs::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename().string());
  return names;
}

inline std::string base64_of(const std::string& bytes) {
  return base64_encode(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
}

// A valid project package whose content differs by `label`.
inline std::string package(const std::string& label) {
  return ZipBuilder::project().add("label.txt", label).build();
}

// A host context whose application folder is config/app.orlix.write inside a
// temporary folder, and a documents folder docs/ beside it.
class ProjectHost {
 public:
  ProjectHost() : table_(declare_host_commands()) {
    root_ = fs::canonical(temp_.path());
    docs_ = root_ / "docs";
    fs::create_directories(docs_);
    host_.paths.config_home = root_ / "config";
    host_.paths.app_folder = host_.paths.config_home / "app.orlix.write";
    register_project_commands(table_, dialogs_);
  }

  fs::path recent_file() const { return host_.paths.app_folder / "recent-documents.json"; }

  CallOutcome call(const std::string& name, const Json& args = Json::object()) {
    return table_.call(name, args, CallContext{"main", host_});
  }

  Json ok(const std::string& name, const Json& args = Json::object()) {
    CallOutcome outcome = call(name, args);
    EXPECT_TRUE(outcome.ok) << name << " failed: " << outcome.error;
    return outcome.result;
  }

  std::string failure(const std::string& name, const Json& args = Json::object()) {
    CallOutcome outcome = call(name, args);
    EXPECT_FALSE(outcome.ok) << name << " unexpectedly gave " << outcome.result.dump().substr(0, 200);
    return outcome.error;
  }

  // pick_project answered with `path`.
  CallOutcome open(const fs::path& path) {
    dialogs_.answer(path);
    return call("pick_project");
  }
  // The token of pick_save answered with `path`.
  std::string save_token(const fs::path& path, const std::string& kind = "owrite") {
    dialogs_.answer(path);
    const Json chosen = ok("pick_save", {{"kind", kind}, {"title", "Essay"}});
    return chosen.is_object() ? chosen.value("token", "") : "";
  }
  CallOutcome write(const std::string& token, const std::string& bytes) {
    return call("write_project", {{"token", token}, {"bytesBase64", base64_of(bytes)}});
  }

  // A token for `path` as if the user had opened it (the file must hold a
  // valid package).
  std::string open_token(const fs::path& path) {
    CallOutcome opened = open(path);
    EXPECT_TRUE(opened.ok) << opened.error;
    return opened.ok ? opened.result.value("token", "") : "";
  }

  TempDir temp_;
  fs::path root_;
  fs::path docs_;
  HostContext host_;
  ScriptedDialogs dialogs_;
  CommandTable table_;
};

class ProjectHostTest : public ::testing::Test, public ProjectHost {};

}  // namespace orlix::test
