// The GTK clipboard: decoding clipboard HTML, and real reads and writes
// through the host (needs an X display).
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include "app/app_commands.h"
#include "app/host_context.h"
#include "app/shell_services.h"
#include "platform/gtk_clipboard.h"
#include "platform/gtk_platform.h"
#include "platform/gtk_test_env.h"

namespace orlix {
namespace {

// Passes the string's bytes to decode_clipboard_html as an unsigned char buffer with their exact
// length, so NUL bytes inside the test data reach the decoder.
std::string decode(const std::string& bytes) {
  return decode_clipboard_html(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
}

TEST(ClipboardDecodeTest, AcceptsUtf8AndUtf16WithByteOrderMark) {
  struct Case {
    const char* what;
    std::string bytes;
    std::string html;
  };
  // Each case pairs raw clipboard bytes with the HTML expected from them. The std::string(pointer,
  // length) form keeps the embedded NULs. Every input that cannot be decoded (odd-length UTF-16,
  // bytes that are not UTF-8, empty input) expects an empty string.
  const std::vector<Case> cases = {
      {"utf-8", "<b>Šuma</b>", "<b>Šuma</b>"},
      {"utf-8 with a byte-order mark", "\xEF\xBB\xBF<i>x</i>", "<i>x</i>"},
      {"trailing NULs", std::string("<p>a</p>\0\0", 10), "<p>a</p>"},
      {"utf-16 little endian", std::string("\xFF\xFE<\0b\0>\0\x61\x01", 10), "<b>š"},
      {"utf-16 big endian", std::string("\xFE\xFF\0<\0p\0>", 8), "<p>"},
      {"utf-16 with a trailing NUL", std::string("\xFF\xFEh\0i\0\0\0", 8), "hi"},
      {"odd-length utf-16", std::string("\xFF\xFEh\0i", 5), ""},
      {"not utf-8", "caf\xE9", ""},
      {"empty", "", ""},
  };
  // The case name is streamed into the failure message, so a mismatch names its case.
  for (const Case& c : cases) EXPECT_EQ(decode(c.bytes), c.html) << c.what;
}

// Runs a worker-thread call while the UI loop turns, like the dispatcher does.
CallOutcome call_on_worker(const CommandTable& table, const std::string& name, HostContext& host) {
  // The worker writes outcome and done by reference while this thread waits. The join below
  // ensures the worker has finished before outcome is returned.
  CallOutcome outcome;
  bool done = false;
  std::thread worker([&] {
    outcome = table.call(name, Json::object(), CallContext{"main", host});
    done = true;
  });
  // This thread turns the GTK loop instead of blocking on join, because the clipboard command on
  // the worker may need the UI loop to get its answer. If loop_until reaches its deadline, the
  // expectation fails.
  EXPECT_TRUE(test::loop_until([&] { return done; }));
  worker.join();
  return outcome;
}

class GtkClipboardTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Skips the test when GTK cannot be initialised, before any GtkPlatform is made.
    ORLIX_REQUIRE_DISPLAY();
    platform_ = std::make_unique<GtkPlatform>();
    host_.platform = platform_.get();
    // The member initialisers have already built commands_ and services_ at this point; this call
    // only adds the app commands to commands_.
    register_app_commands(commands_);
  }

  std::unique_ptr<GtkPlatform> platform_;
  HostContext host_;
  CommandTable commands_ = declare_host_commands();
  CommandTable services_ = shell_services();
};

TEST_F(GtkClipboardTest, ReadRichClipboardWithOnlyTextGivesEmptyHtml) {
  GtkClipboard* clipboard = gtk_clipboard_get(GDK_SELECTION_CLIPBOARD);
  // A length of -1 tells GTK the text is NUL-terminated.
  gtk_clipboard_set_text(clipboard, "Zdravo, svijete", -1);
  // Lets GTK process the new clipboard ownership before the worker reads it.
  test::loop_pending();

  CallOutcome outcome = call_on_worker(commands_, "read_rich_clipboard", host_);
  ASSERT_TRUE(outcome.ok) << outcome.error;
  EXPECT_EQ(outcome.result, Json({{"html", ""}, {"text", "Zdravo, svijete"}}));
}

TEST_F(GtkClipboardTest, HtmlWrittenByTheServiceReadsBackWithItsText) {
  CallContext call{"main", host_};
  ASSERT_TRUE(services_.call("clipboard.writeHtml",
                             {{"html", "<p><b>Čaj</b> i kava</p>"}, {"altText", "Čaj i kava"}}, call)
                  .ok);
  CallOutcome rich = call_on_worker(commands_, "read_rich_clipboard", host_);
  EXPECT_EQ(rich.result, Json({{"html", "<p><b>Čaj</b> i kava</p>"}, {"text", "Čaj i kava"}}));

  // Writing plain text replaces the HTML written above, so the rich read that follows must give
  // empty html.
  ASSERT_TRUE(services_.call("clipboard.writeText", {{"text", "samo tekst"}}, call).ok);
  CallOutcome text = call_on_worker(services_, "clipboard.readText", host_);
  EXPECT_EQ(text.result, "samo tekst");
  CallOutcome after = call_on_worker(commands_, "read_rich_clipboard", host_);
  EXPECT_EQ(after.result, Json({{"html", ""}, {"text", "samo tekst"}}));
}

TEST_F(GtkClipboardTest, Utf16HtmlFromAnotherProgramIsDecoded) {
  // Offer text/html as UTF-16 with a byte-order mark, as some programs do.
  static const std::string utf16("\xFF\xFE<\0i\0>\0\x0D\x01", 10);  // "<i>č"
  // A single text/html target with info and flags both 0.
  GtkTargetEntry target{const_cast<gchar*>("text/html"), 0, 0};
  // Unary + turns the captureless lambda into the C function pointer GTK expects. It reaches the
  // static utf16 without capturing it. Format 8 passes the bytes as 8-bit units, exactly as
  // stored.
  gtk_clipboard_set_with_data(
      gtk_clipboard_get(GDK_SELECTION_CLIPBOARD), &target, 1,
      +[](GtkClipboard*, GtkSelectionData* selection, guint, gpointer) {
        gtk_selection_data_set(selection, gtk_selection_data_get_target(selection), 8,
                               reinterpret_cast<const guchar*>(utf16.data()),
                               static_cast<gint>(utf16.size()));
      },
      nullptr, nullptr);
  CallOutcome outcome = call_on_worker(commands_, "read_rich_clipboard", host_);
  // Only text/html is offered, so the text part reads back empty.
  EXPECT_EQ(outcome.result, Json({{"html", "<i>č"}, {"text", ""}}));
}

}  // namespace
}  // namespace orlix
