// The command table: the declared vocabulary, argument refusals, unbound and
// unknown commands, and how handler failures reach the editor.
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/command_table.h"
#include "app/host_context.h"

namespace orlix {
namespace {

// Six declared commands get a handler that counts its calls and returns its arguments. The tests
// can then see whether a handler ran and what reached it.
class CommandTableTest : public ::testing::Test {
 protected:
  CommandTableTest() : table_(declare_host_commands()) {
    // Commands bound to a handler that echoes its arguments.
    for (const char* name : {"set_project_dirty", "decompress_package_entry", "evidence_identity",
                             "native_pdf_ready", "preferences_write", "pick_save"}) {
      // Every handler shares the one counter through the captured fixture.
      table_.bind(name, [this](const CallContext&, const Json& args) {
        ++handled_;
        return args;
      });
    }
  }

  CallOutcome call(const std::string& name, const Json& args) {
    return table_.call(name, args, CallContext{"main", host_});
  }

  HostContext host_;
  CommandTable table_;
  int handled_ = 0;
};

// The two sets hold 13 and 16 names, together the 29 that the table declares. Each declared name
// must therefore appear in the set matching its Runs value, and a name in neither set fails the
// test.
TEST_F(CommandTableTest, DeclaresTheWholeVocabularyWithItsThreads) {
  const std::set<std::string> ui = {"record_recent_project", "list_recent_projects",
                                    "set_project_dirty",     "finish_close",
                                    "print_payload",         "native_pdf_ready",
                                    "preferences_read",      "preferences_write",
                                    "evidence_identity",     "evidence_sign",
                                    "evidence_sign_checked", "evidence_sign_continued",
                                    "evidence_verify"};
  const std::set<std::string> worker = {
      "pick_project",    "open_recent_project", "launch_project",          "pick_save",
      "write_project",   "pick_attachment",     "decompress_package_entry", "read_rich_clipboard",
      "start_print",     "export_pdf_part",     "search_local_zotero",      "pick_submissions",
      "evidence_check_project", "spelling_check", "spelling_suggest",
      "list_system_fonts"};
  std::vector<std::string> names = table_.names();
  EXPECT_EQ(names.size(), 29u);
  for (const std::string& name : names) {
    // find returns a spec for each listed name. The ASSERT stops the loop before a null would be
    // read.
    const CommandSpec* declared = table_.find(name);
    ASSERT_NE(declared, nullptr);
    if (declared->runs == Runs::UI) {
      EXPECT_EQ(ui.count(name), 1u) << name << " should run on a worker";
    } else {
      EXPECT_EQ(worker.count(name), 1u) << name << " should run on the UI thread";
    }
  }
}

// Each refused call must fail with the given text and never reach a handler, as handled_ shows.
// table_.refusal must give the same text without making the call.
TEST_F(CommandTableTest, RefusesBadCallsBeforeAnyHandlerRuns) {
  struct Case {
    const char* name;
    Json args;
    const char* error;
  };
  // The refusals are a missing argument, a wrong type, arguments that are not an object, an
  // unknown name (the empty name included), and a declared command with no handler.
  const std::vector<Case> refused = {
      {"set_project_dirty", {{"title", "Essay"}}, "set_project_dirty: argument \"dirty\" is missing"},
      {"set_project_dirty", {{"dirty", "yes"}, {"title", "Essay"}},
       "set_project_dirty: argument \"dirty\" must be a boolean"},
      {"set_project_dirty", {{"dirty", true}, {"title", nullptr}},
       "set_project_dirty: argument \"title\" must be a string"},
      {"set_project_dirty", Json::array({true, "Essay"}), "set_project_dirty: arguments must be an object"},
      {"decompress_package_entry", {{"encoded", "AA=="}, {"size", "12"}},
       "decompress_package_entry: argument \"size\" must be a number"},
      {"evidence_identity", Json::object(), "evidence_identity: argument \"signerId\" is missing"},
      {"evidence_identity", {{"signerId", 7}}, "evidence_identity: argument \"signerId\" must be a string or null"},
      {"native_pdf_ready", {{"error", false}}, "native_pdf_ready: argument \"error\" must be a string or null"},
      {"preferences_write", Json::object(), "preferences_write: argument \"settings\" is missing"},
      {"pick_save", {{"kind", "owrite"}}, "pick_save: argument \"title\" is missing"},
      {"save_everything", Json::object(), "Unknown host command: save_everything"},
      {"", Json::object(), "Unknown host command: "},
      {"pick_project", Json::object(), "pick_project is not available in this version."},
      {"evidence_sign", {{"signerId", "s"}, {"payload", "p"}}, "evidence_sign is not available in this version."},
  };
  for (const Case& c : refused) {
    CallOutcome outcome = call(c.name, c.args);
    EXPECT_FALSE(outcome.ok) << c.name << " " << c.args;
    EXPECT_EQ(outcome.error, c.error);
    // refusal must report the same message as call, so the checks can be made ahead of a call.
    EXPECT_EQ(table_.refusal(c.name, c.args), c.error);
  }
  EXPECT_EQ(handled_, 0);
}

// The accepted calls show what argument checks allow. Extra keys such as "extra" are allowed. An
// empty string, zero and 2.5 all pass. An optional "error" may be absent or null, and any value
// fits "settings" as long as it is present.
TEST_F(CommandTableTest, PassesFittingArgumentsThrough) {
  const std::vector<std::pair<const char*, Json>> accepted = {
      {"set_project_dirty", {{"dirty", false}, {"title", ""}, {"extra", 1}}},
      {"decompress_package_entry", {{"encoded", ""}, {"size", 0}}},
      {"decompress_package_entry", {{"encoded", "AA=="}, {"size", 2.5}}},
      {"evidence_identity", {{"signerId", nullptr}}},
      {"evidence_identity", {{"signerId", "abc"}}},
      {"native_pdf_ready", Json::object()},
      {"native_pdf_ready", {{"error", nullptr}}},
      {"native_pdf_ready", {{"error", "Page failed"}}},
      {"preferences_write", {{"settings", Json::array()}}},  // checked by the handler itself
      {"preferences_write", {{"settings", nullptr}}},
  };
  for (const auto& [name, args] : accepted) {
    CallOutcome outcome = call(name, args);
    EXPECT_TRUE(outcome.ok) << name << ": " << outcome.error;
    // Arguments reach the handler unchanged, extra keys included.
    EXPECT_EQ(outcome.result, args);
  }
  // The handler ran exactly once per accepted call.
  EXPECT_EQ(handled_, static_cast<int>(accepted.size()));
}

// A bare table has no declarations, so each command here is declared before it is bound.
TEST(CommandTableErrors, HandlerFailuresBecomeMessagesAndMisuseThrows) {
  HostContext host;
  CommandTable table;
  table.declare("plain", {}, Runs::UI);
  table.declare("broken", {}, Runs::UI);
  table.declare("strange", {}, Runs::UI);
  table.bind("plain", [](const CallContext&, const Json&) -> Json {
    throw CommandError("The file exceeds 64 MB.");
  });
  table.bind("broken", [](const CallContext&, const Json&) -> Json {
    throw std::runtime_error("disk on fire");
  });
  table.bind("strange", [](const CallContext&, const Json&) -> Json { throw 42; });

  // A CommandError reaches the editor word for word. Any other std::exception is prefixed with
  // "<name> failed:". A thrown non-exception value gets the generic "failed unexpectedly." text.
  EXPECT_EQ(table.call("plain", Json::object(), {"main", host}).error, "The file exceeds 64 MB.");
  EXPECT_EQ(table.call("broken", Json::object(), {"main", host}).error, "broken failed: disk on fire");
  EXPECT_EQ(table.call("strange", Json::object(), {"main", host}).error, "strange failed unexpectedly.");

  // Each of these misuses throws std::logic_error: declaring a name twice (even for a different
  // thread), repeating an argument name, binding a name twice, and binding a name that was never
  // declared.
  EXPECT_THROW(table.declare("plain", {}, Runs::Worker), std::logic_error);
  EXPECT_THROW(table.declare("twice", {{"a", ArgType::String}, {"a", ArgType::Bool}}, Runs::UI),
               std::logic_error);
  EXPECT_THROW(table.bind("plain", [](const CallContext&, const Json&) { return Json(); }),
               std::logic_error);
  EXPECT_THROW(table.bind("nowhere", [](const CallContext&, const Json&) { return Json(); }),
               std::logic_error);
}

TEST(CommandTableErrors, ShellServiceTableNamesItsKind) {
  HostContext host;
  // The constructor's text names the kind in the unknown-name message. The host command messages
  // elsewhere show the default kind.
  CommandTable services("shell service");
  EXPECT_EQ(services.call("opener.launch", Json::object(), {"main", host}).error,
            "Unknown shell service: opener.launch");
}

}  // namespace
}  // namespace orlix
