// The print area's commands on a recording platform with scripted rendering
// windows: payload checks, the document job table, the PDF waiter and every
// way a PDF part can end.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/command_table.h"
#include "app/host_context.h"
#include "archive/base64.h"
#include "print/print_commands.h"
#include "print/render_windows.h"
#include "support/fake_platform.h"

namespace orlix::test {
namespace {

namespace fs = std::filesystem;

// What the scripted page of a PDF window does once its window is open.
enum class PageDoes { Ready, Fail, Nothing, CloseWindow };
// What the scripted printing does.
enum class PrintDoes { WritePdf, WriteText, WriteNothing, WriteHuge, Fail, Drop, Hang };

// Records each call and stands in for rendering windows. PDF windows play their page on the UI
// loop according to page_does, and print_to_pdf acts according to print_does. Destroy callbacks
// kept per label are what window_open and destroy_window work from.
class ScriptedWindows : public RenderWindows {
 public:
  ScriptedWindows(FakePlatform& platform, CommandTable& table, HostContext& host)
      : platform_(platform), table_(table), host_(host) {}

  std::optional<std::string> open_print_window(const std::string& label,
                                               std::function<void()> on_destroyed) override {
    // An injected failure returns before anything is recorded, so no label counts as opened.
    if (open_failure) return open_failure;
    opened.push_back(label);
    // The callback is kept under its label, and destroy_window later calls it the way a real
    // window's destruction would.
    destroyers_[label] = std::move(on_destroyed);
    return std::nullopt;
  }

  std::optional<std::string> open_pdf_window(const std::string& label,
                                             std::function<void()> on_destroyed) override {
    if (open_failure) return open_failure;
    opened.push_back(label);
    destroyers_[label] = std::move(on_destroyed);
    // The page fetches its job and answers later, from the UI loop.
    platform_.post_to_ui([this, label]() {
      const CallContext page{label, host_};
      // Records what print_payload returned to the page, so a test can check the job the PDF page
      // saw.
      job_seen[label] = table_.call("print_payload", Json::object(), page);
      switch (page_does) {
        case PageDoes::Ready: table_.call("native_pdf_ready", Json::object(), page); break;
        case PageDoes::Fail: table_.call("native_pdf_ready", {{"error", "The page broke."}}, page); break;
        // Closing without reporting ready tests the case where the window goes while the export is
        // still waiting.
        case PageDoes::CloseWindow: destroy_window(label); break;
        case PageDoes::Nothing: break;
      }
    });
    return std::nullopt;
  }

  void destroy_window(const std::string& label) override {
    auto found = destroyers_.find(label);
    // An unknown or already destroyed label is ignored, so a second destroy does nothing.
    if (found == destroyers_.end()) return;
    // The callback is moved out and erased before it runs. A callback that destroys the same label
    // again then finds nothing, and window_open is already false while it runs.
    auto fn = std::move(found->second);
    destroyers_.erase(found);
    destroyed.push_back(label);
    if (fn) fn();
  }

  void print_to_pdf(const std::string& label, const PaperSize& size, const std::string& path,
                    std::function<void(std::optional<std::string>)> done) override {
    printed.push_back({label, size, path});
    // Remembers the folder the export chose for its output, so a test can check that the folder is
    // removed afterwards.
    output_folder = fs::path(path).parent_path();
    switch (print_does) {
      case PrintDoes::WritePdf: std::ofstream(path, std::ios::binary) << "%PDF-1.7 part"; break;
      case PrintDoes::WriteText: std::ofstream(path, std::ios::binary) << "hello"; break;
      case PrintDoes::WriteHuge: {
        std::ofstream(path, std::ios::binary) << "%PDF-";
        // The file starts with a PDF signature and is resized to one byte over 64 MiB, so only the
        // size check can refuse it.
        fs::resize_file(path, 67108864 + 1);
        break;
      }
      // Returns after answering, so done is not called a second time below.
      case PrintDoes::Fail: done(std::string("The printer broke.")); return;
      // done is destroyed without ever being called.
      case PrintDoes::Drop: return;  // done goes without an answer
      // held_ keeps done alive but never calls it, so the export must run into its writing time
      // limit.
      case PrintDoes::Hang: held_ = std::move(done); return;
      // Nothing is written, yet the break reaches done(std::nullopt) and reports success.
      case PrintDoes::WriteNothing: break;
    }
    done(std::nullopt);
  }

  struct Printed {
    std::string label;
    PaperSize size;
    std::string path;
  };

  // Set by a test; while it holds a message, both open methods return that message as their
  // failure.
  std::optional<std::string> open_failure;
  PageDoes page_does = PageDoes::Ready;
  PrintDoes print_does = PrintDoes::WritePdf;
  std::vector<std::string> opened, destroyed;
  std::vector<Printed> printed;
  std::map<std::string, CallOutcome> job_seen;
  fs::path output_folder;
  // A label counts as open while its destroy callback is still held.
  bool window_open(const std::string& label) const { return destroyers_.count(label) > 0; }

 private:
  FakePlatform& platform_;
  CommandTable& table_;
  HostContext& host_;
  std::map<std::string, std::function<void()>> destroyers_;
  std::function<void(std::optional<std::string>)> held_;
};

// Builds an export_pdf_part payload; the default html is a non-empty print stack.
Json pdf_part(double width, double height, const std::string& html = "<div class=\"print-stack\">x</div>") {
  return {{"page", {{"widthMm", width}, {"heightMm", height}}}, {"html", html}, {"locale", "en"}};
}

class PrintCommandsTest : public ::testing::Test {
 protected:
  // Members are initialised in declaration order, so host_, platform_ and table_ exist before
  // windows_ takes references to them.
  PrintCommandsTest() : table_(declare_host_commands()), windows_(platform_, table_, host_) {
    host_.platform = &platform_;
    PdfTimeLimits limits;
    // The short limits keep the timeout cases quick: 300 ms for the page to get ready and 300 ms
    // for printing.
    limits.readiness = std::chrono::milliseconds(300);
    limits.writing = std::chrono::milliseconds(300);
    register_print_commands(table_, windows_, limits);
  }

  CallOutcome call(const std::string& name, const Json& args, const std::string& label = "main") {
    return table_.call(name, args, CallContext{label, host_});
  }

  // A worker command: runs on its own thread while this one plays the UI loop.
  CallOutcome call_on_worker(const std::string& name, const Json& args, const std::string& label = "main") {
    // The flag is atomic because the worker sets it while this thread reads it in the wait
    // predicate.
    std::atomic<bool> done{false};
    CallOutcome outcome;
    std::thread worker([&] {
      outcome = call(name, args, label);
      done = true;
    });
    // This thread keeps running posted UI work until the worker finishes, so posted page scripts
    // can run while the command waits.
    platform_.run_posted_until([&] { return done.load(); });
    worker.join();
    // A final run handles work posted just before the worker finished, so none of it carries over
    // into the next call.
    platform_.run_posted();
    return outcome;
  }

  // Counts the document jobs inside the state's with accessor.
  std::size_t jobs() {
    return host_.state.document_jobs.with([](std::map<std::string, std::string>& all) { return all.size(); });
  }
  // Counts the PDF waiters the same way.
  std::size_t waiters() {
    return host_.state.pdf_waiters.with([](std::map<std::string, int>& all) { return all.size(); });
  }

  HostContext host_;
  FakePlatform platform_;
  CommandTable table_;
  ScriptedWindows windows_;
};

TEST_F(PrintCommandsTest, StartPrintOpensAPrintWindowWhosePageFetchesItsJobOnce) {
  const Json payload = {{"html", "<div class=\"print-stack\">Essay</div>"}, {"locale", "hr"}};
  const CallOutcome started = call_on_worker("start_print", {{"payload", payload}});
  ASSERT_TRUE(started.ok) << started.error;
  EXPECT_TRUE(started.result.is_null());
  ASSERT_EQ(windows_.opened.size(), 1u);
  const std::string label = windows_.opened[0];
  // rfind with position 0 returns 0 only when the label starts with "print-".
  EXPECT_EQ(label.rfind("print-", 0), 0u);
  // After the prefix, the label has exactly 36 more characters.
  EXPECT_EQ(label.size(), std::string("print-").size() + 36);

  const CallOutcome first = call("print_payload", Json::object(), label);
  ASSERT_TRUE(first.ok) << first.error;
  EXPECT_EQ(first.result, payload);
  // The job is handed out once and then removed, so a second fetch fails.
  const CallOutcome second = call("print_payload", Json::object(), label);
  EXPECT_FALSE(second.ok);
  EXPECT_EQ(second.error, "No print job is available.");
}

TEST_F(PrintCommandsTest, StartPrintRefusals) {
  struct Case {
    const char* what;
    std::string label;
    Json payload;
    std::string error;
  };
  // A "print-1" label is refused even with valid html. The oversize case is one character over
  // 67108864.
  const std::vector<Case> cases = {
      {"from a print window", "print-1", {{"html", "x"}}, "Open Print from the editor."},
      {"html missing", "main", Json::object(), "Missing or oversized print document."},
      {"html not text", "main", {{"html", 12}}, "Missing or oversized print document."},
      {"payload not an object", "main", "html", "Missing or oversized print document."},
      {"html over 64 MiB", "main", {{"html", std::string(67108864 + 1, 'a')}}, "Missing or oversized print document."},
  };
  for (const Case& c : cases) {
    const CallOutcome outcome = call_on_worker("start_print", {{"payload", c.payload}}, c.label);
    EXPECT_FALSE(outcome.ok) << c.what;
    EXPECT_EQ(outcome.error, c.error) << c.what;
  }
  // None of the refused calls opened a window or left a job.
  EXPECT_TRUE(windows_.opened.empty());
  EXPECT_EQ(jobs(), 0u);
}

TEST_F(PrintCommandsTest, StartPrintAcceptsHtmlOfExactly64MiB) {
  const CallOutcome outcome =
      call_on_worker("start_print", {{"payload", {{"html", std::string(67108864, 'a')}}}});
  // Exactly 67108864 characters are accepted, so the bound is inclusive.
  EXPECT_TRUE(outcome.ok) << outcome.error;
}

TEST_F(PrintCommandsTest, AWindowThatCannotBeMadeLeavesNoJob) {
  windows_.open_failure = "Cannot open display.";
  const CallOutcome outcome = call_on_worker("start_print", {{"payload", {{"html", "x"}}}});
  EXPECT_FALSE(outcome.ok);
  // The window system's message is passed through unchanged.
  EXPECT_EQ(outcome.error, "Cannot open display.");
  EXPECT_EQ(jobs(), 0u);
}

TEST_F(PrintCommandsTest, AClosedPrintWindowTakesItsUnfetchedJobAlong) {
  ASSERT_TRUE(call_on_worker("start_print", {{"payload", {{"html", "x"}}}}).ok);
  EXPECT_EQ(jobs(), 1u);
  // Destroying the window runs the on_destroyed callback given to open_print_window, which must
  // drop the job that was never fetched.
  windows_.destroy_window(windows_.opened.at(0));
  EXPECT_EQ(jobs(), 0u);
}

TEST_F(PrintCommandsTest, APdfPartIsRenderedOnPaperOfItsSizeAndEverythingIsCleanedUp) {
  const CallOutcome outcome = call_on_worker("export_pdf_part", {{"payload", pdf_part(210, 297)}});
  ASSERT_TRUE(outcome.ok) << outcome.error;
  // The result is the PDF bytes as base64, and decoding them gives back exactly what the scripted
  // printing wrote.
  const Base64Decoded bytes = base64_decode(outcome.result.get<std::string>());
  ASSERT_TRUE(bytes.ok);
  EXPECT_EQ(std::string(bytes.bytes.begin(), bytes.bytes.end()), "%PDF-1.7 part");

  ASSERT_EQ(windows_.opened.size(), 1u);
  const std::string label = windows_.opened[0];
  EXPECT_EQ(label.rfind("pdf-", 0), 0u);
  // The page saw the part with the native flag.
  const CallOutcome job = windows_.job_seen.at(label);
  ASSERT_TRUE(job.ok);
  Json expected = pdf_part(210, 297);
  // The page's job is the part it was given, plus "nativePdf": true.
  expected["nativePdf"] = true;
  EXPECT_EQ(job.result, expected);
  ASSERT_EQ(windows_.printed.size(), 1u);
  EXPECT_DOUBLE_EQ(windows_.printed[0].size.width_mm, 210);
  EXPECT_DOUBLE_EQ(windows_.printed[0].size.height_mm, 297);
  // The output is named document.pdf inside a folder the export chooses.
  EXPECT_EQ(fs::path(windows_.printed[0].path).filename(), "document.pdf");

  EXPECT_FALSE(windows_.window_open(label));
  // After success the window is closed, the output folder is removed, and no job or waiter
  // remains.
  EXPECT_FALSE(fs::exists(windows_.output_folder));
  EXPECT_EQ(jobs(), 0u);
  EXPECT_EQ(waiters(), 0u);
}

TEST_F(PrintCommandsTest, PdfPageSizesFrom20To1200MillimetresAreAccepted) {
  struct Case {
    Json width, height;
    bool accepted;
  };
  // 20 mm and 1200 mm are accepted on either side, while 19.9, 19.99 and 1200.1 are refused.
  // Fractional sizes pass; a text width, a null width and a negative height fail.
  const std::vector<Case> cases = {
      {19.9, 297, false}, {20, 297, true},   {1200, 20, true},      {1200.1, 297, false},
      {210, 19.99, false}, {148.5, 210.25, true}, {"210", 297, false}, {nullptr, 297, false},
      {210, -297, false},
  };
  for (const Case& c : cases) {
    // Starts from a valid part and replaces only the page, so the size is the only thing that can
    // be wrong.
    Json payload = pdf_part(0, 0);
    payload["page"] = {{"widthMm", c.width}, {"heightMm", c.height}};
    const CallOutcome outcome = call_on_worker("export_pdf_part", {{"payload", payload}});
    EXPECT_EQ(outcome.ok, c.accepted) << c.width << " x " << c.height << ": " << outcome.error;
    if (!c.accepted) {
      EXPECT_EQ(outcome.error, "Invalid PDF page size.");
    }
  }
  Json no_page = pdf_part(210, 297);
  // A payload with no "page" at all gives the same invalid-size error.
  no_page.erase("page");
  EXPECT_EQ(call_on_worker("export_pdf_part", {{"payload", no_page}}).error, "Invalid PDF page size.");
}

TEST_F(PrintCommandsTest, PdfPartRefusalsBeforeAnyWindow) {
  struct Case {
    const char* what;
    std::string label;
    Json payload;
    std::string error;
  };
  // Each of these is refused before any window opens: a caller label other than the editor, empty
  // html, html one character over 64 MiB, and html that is not text.
  const std::vector<Case> cases = {
      {"from another window", "pdf-1", pdf_part(210, 297), "Open PDF export from the editor."},
      {"empty html", "main", pdf_part(210, 297, ""), "Missing or oversized PDF document."},
      {"html over 64 MiB", "main", pdf_part(210, 297, std::string(67108864 + 1, 'a')),
       "Missing or oversized PDF document."},
      {"html not text", "main", {{"page", {{"widthMm", 210}, {"heightMm", 297}}}, {"html", false}},
       "Missing or oversized PDF document."},
  };
  for (const Case& c : cases) {
    const CallOutcome outcome = call_on_worker("export_pdf_part", {{"payload", c.payload}}, c.label);
    EXPECT_FALSE(outcome.ok) << c.what;
    EXPECT_EQ(outcome.error, c.error) << c.what;
  }
  EXPECT_TRUE(windows_.opened.empty());
}

TEST_F(PrintCommandsTest, EveryWayAPdfPartCanFailHasItsMessageAndLeavesNothingBehind) {
  struct Case {
    const char* what;
    PageDoes page;
    PrintDoes print;
    std::string error;
  };
  // Each case sets the page and print behaviour. With the 300 ms limits, PageDoes::Nothing runs
  // into the readiness limit and PrintDoes::Hang into the writing limit.
  const std::vector<Case> cases = {
      {"the page reports a failure", PageDoes::Fail, PrintDoes::WritePdf, "The page broke."},
      {"the page never gets ready", PageDoes::Nothing, PrintDoes::WritePdf, "Timed out preparing the PDF."},
      {"the window goes before the page is ready", PageDoes::CloseWindow, PrintDoes::WritePdf,
       "The PDF preview was closed."},
      {"printing fails", PageDoes::Ready, PrintDoes::Fail, "The printer broke."},
      {"printing ends without an answer", PageDoes::Ready, PrintDoes::Drop, "The Windows PDF renderer stopped."},
      {"printing never ends", PageDoes::Ready, PrintDoes::Hang, "The Windows PDF renderer timed out."},
      {"no file was written", PageDoes::Ready, PrintDoes::WriteNothing, "WebView2 could not save the PDF."},
      {"the file is not a PDF", PageDoes::Ready, PrintDoes::WriteText, "The PDF renderer returned an invalid file."},
      {"the file is over 64 MiB", PageDoes::Ready, PrintDoes::WriteHuge, "The PDF exceeds 64 MB."},
  };
  for (const Case& c : cases) {
    windows_.page_does = c.page;
    windows_.print_does = c.print;
    // Cleared so that a case which never reached printing skips the folder check below.
    windows_.output_folder.clear();
    const CallOutcome outcome = call_on_worker("export_pdf_part", {{"payload", pdf_part(210, 297)}});
    EXPECT_FALSE(outcome.ok) << c.what;
    EXPECT_EQ(outcome.error, c.error) << c.what;
    // opened.back() is the window this case opened, and it must be closed whatever the failure
    // was.
    EXPECT_FALSE(windows_.window_open(windows_.opened.back())) << c.what;
    // Only cases that reached print_to_pdf have an output folder, and that folder must be gone.
    if (!windows_.output_folder.empty()) {
      EXPECT_FALSE(fs::exists(windows_.output_folder)) << c.what;
    }
    EXPECT_EQ(jobs(), 0u) << c.what;
    EXPECT_EQ(waiters(), 0u) << c.what;
  }
}

TEST_F(PrintCommandsTest, APdfWindowThatCannotBeMadeGivesTheWindowSystemsMessage) {
  windows_.open_failure = "Cannot open display.";
  const CallOutcome outcome = call_on_worker("export_pdf_part", {{"payload", pdf_part(210, 297)}});
  EXPECT_EQ(outcome.error, "Cannot open display.");
  // A failed open leaves neither a job nor a waiter.
  EXPECT_EQ(jobs(), 0u);
  EXPECT_EQ(waiters(), 0u);
}

TEST_F(PrintCommandsTest, NativePdfReadyNeedsAWaitingExport) {
  // A ready report from a label that no export waits on is refused, whether or not it carries an
  // error field.
  const CallOutcome outcome = call("native_pdf_ready", Json::object(), "pdf-nobody");
  EXPECT_FALSE(outcome.ok);
  EXPECT_EQ(outcome.error, "No PDF export is waiting for this window.");
  EXPECT_EQ(call("native_pdf_ready", {{"error", nullptr}}, "main").error,
            "No PDF export is waiting for this window.");
}

}  // namespace
}  // namespace orlix::test
