// One PDF part: a temporary folder, a document job, a hidden window, the wait
// for its page, the printing to a file and the file's checks. Whatever
// happens after the job is stored, the window, the job, the waiter and the
// folder are gone when the command ends.
#include "print/pdf_part_export.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <future>
#include <iterator>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "app/app_identity.h"
#include "app/ui_thread.h"
#include "archive/base64.h"
#include "print/document_jobs.h"
#include "print/print_payload_check.h"

namespace orlix {

namespace {

namespace fs = std::filesystem;

// mkdtemp replaces the trailing XXXXXX in place and creates the folder, so it needs a writable,
// NUL-terminated copy of the pattern rather than the string's own buffer.
fs::path make_temp_folder() {
  std::error_code error;
  const fs::path base = fs::temp_directory_path(error);
  if (error) throw CommandError(error.message());
  std::string pattern = (base / "orlix-pdf-XXXXXX").string();
  std::vector<char> text(pattern.begin(), pattern.end());
  text.push_back('\0');
  if (mkdtemp(text.data()) == nullptr) throw CommandError(std::strerror(errno));
  return fs::path(text.data());
}

// Ends the part: destroys the window, removes the job and the waiter and
// deletes the folder.
class PartCleanup {
 public:
  PartCleanup(PlatformServices& platform, RenderWindows& windows, PdfWaiters& waiters,
              EditorState& state, std::string label, fs::path folder)
      : platform_(platform), windows_(windows), waiters_(waiters), state_(state),
        label_(std::move(label)), folder_(std::move(folder)) {}
  PartCleanup(const PartCleanup&) = delete;
  PartCleanup& operator=(const PartCleanup&) = delete;
  // Each step runs even if an earlier one fails, because failures are swallowed; a destructor must
  // not throw.
  ~PartCleanup() {
    try {
      // The window is destroyed on the UI thread, and the destructor waits for that before the job
      // and folder go.
      run_on_ui(platform_, [this]() {
        windows_.destroy_window(label_);
        return true;
      });
    } catch (...) {
      // The window goes with the main loop in any case.
    }
    try {
      drop_document_job(state_, label_);
    } catch (...) {
    }
    // Dropping the waiter breaks its promise, so a future still waiting on it ends as abandoned.
    waiters_.drop(state_, label_);
    std::error_code ignored;
    // The error_code overload keeps remove_all from throwing, so a folder that is already gone is
    // ignored.
    fs::remove_all(folder_, ignored);
  }

 private:
  PlatformServices& platform_;
  RenderWindows& windows_;
  PdfWaiters& waiters_;
  EditorState& state_;
  std::string label_;
  fs::path folder_;
};

// Written means the file was saved, Failed means the renderer gave a message, TimedOut means there
// was no answer within the limit, and Stopped means the done callback was dropped without being
// called.
enum class PrintEnd { Written, Failed, TimedOut, Stopped };

struct PrintResult {
  PrintEnd end = PrintEnd::Stopped;
  std::string error;
};

PrintResult print_window(PlatformServices& platform, RenderWindows& windows,
                         const std::string& label, const PaperSize& size, const fs::path& path,
                         std::chrono::milliseconds limit) {
  auto written = std::make_shared<std::promise<std::optional<std::string>>>();
  std::future<std::optional<std::string>> outcome = written->get_future();
  // Only the callback keeps the promise, so a callback that is dropped
  // unanswered breaks it.
  platform.post_to_ui([&windows, label, size, target = path.string(),
                       written = std::move(written)]() mutable {
    // The extra shared_ptr layer lets whichever copy of the callback runs first answer and release
    // the promise. A later call finds it empty and returns.
    auto holder = std::make_shared<std::shared_ptr<std::promise<std::optional<std::string>>>>(
        std::move(written));
    windows.print_to_pdf(label, size, target, [holder](std::optional<std::string> failure) {
      if (!*holder) return;
      (*holder)->set_value(std::move(failure));
      holder->reset();
    });
  });
  // After a timeout the callback may still fire; the holder keeps the promise alive, so its late
  // value simply goes unread.
  if (outcome.wait_for(limit) != std::future_status::ready) return {PrintEnd::TimedOut, ""};
  try {
    std::optional<std::string> failure = outcome.get();
    if (failure) return {PrintEnd::Failed, *failure};
    return {PrintEnd::Written, ""};
  } catch (const std::future_error&) {
    return {PrintEnd::Stopped, ""};
  }
}

std::vector<std::uint8_t> read_pdf(const fs::path& path) {
  std::error_code error;
  // The size is checked before any read, so a file of 67108865 bytes is refused without being
  // loaded.
  const std::uintmax_t size = fs::file_size(path, error);
  if (error) throw CommandError("WebView2 could not save the PDF.");
  if (size > kMaxPdfBytes) throw CommandError("The PDF exceeds 64 MB.");
  std::ifstream in(path, std::ios::binary);
  if (!in) throw CommandError("WebView2 could not save the PDF.");
  std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                  std::istreambuf_iterator<char>());
  static const char kMagic[] = "%PDF-";
  // At least five bytes are needed for the "%PDF-" header; shorter files are rejected before
  // memcmp.
  if (bytes.size() <= 4 || std::memcmp(bytes.data(), kMagic, 5) != 0) {
    throw CommandError("The PDF renderer returned an invalid file.");
  }
  return bytes;
}

}  // namespace

Json export_pdf_part(const CallContext& call, const Json& payload, RenderWindows& windows,
                     PdfWaiters& waiters, const PdfTimeLimits& limits) {
  // Only the main editor window may start an export.
  if (call.window_label != kMainWindowLabel) throw CommandError("Open PDF export from the editor.");
  // The payload is checked before any folder, job or window exists, so a rejected payload leaves
  // nothing to undo.
  if (!pdf_html_fits(payload)) throw CommandError(kOversizedPdf);
  const std::optional<PaperSize> size = pdf_page_size(payload);
  if (!size) throw CommandError(kInvalidPdfPageSize);
  PlatformServices* platform = call.host.platform;
  if (platform == nullptr) throw CommandError("PDF export needs a window system.");
  EditorState& state = call.host.state;

  const fs::path folder = make_temp_folder();
  const fs::path output = folder / "document.pdf";
  const std::string label = new_render_label(kPdfLabelPrefix);
  Json job = payload;
  // The stored copy carries nativePdf set to true, and the caller's payload is unchanged.
  job["nativePdf"] = true;
  std::shared_future<PdfReadiness> notice;
  // Until PartCleanup exists, a failure here is undone by hand: the folder is removed, the job
  // dropped and the error rethrown.
  try {
    store_document_job(state, label, job);
    notice = waiters.add(state, label);
  } catch (...) {
    std::error_code ignored;
    fs::remove_all(folder, ignored);
    drop_document_job(state, label);
    throw;
  }
  // From here on every exit, each throw below included, runs PartCleanup's destructor.
  PartCleanup cleanup(*platform, windows, waiters, state, label, folder);

  const std::optional<std::string> not_opened = run_on_ui(*platform, [&]() {
    // The window's own teardown also drops the job and the waiter. A window that closes early
    // therefore ends the readiness wait below as abandoned instead of letting it run to its limit.
    return windows.open_pdf_window(label, [&state, &waiters, label]() {
      drop_document_job(state, label);
      waiters.drop(state, label);
    });
  });
  if (not_opened) throw CommandError(*not_opened);

  // This waits on the worker thread for native_pdf_ready from this window; an answer with text is
  // the page's failure.
  const WaitResult ready = PdfWaiters::wait(notice, limits.readiness);
  if (ready.end == WaitEnd::TimedOut) throw CommandError("Timed out preparing the PDF.");
  if (ready.end == WaitEnd::Abandoned) throw CommandError("The PDF preview was closed.");
  if (ready.readiness) throw CommandError(*ready.readiness);

  const PrintResult printed = print_window(*platform, windows, label, *size, output, limits.writing);
  switch (printed.end) {
    case PrintEnd::TimedOut: throw CommandError("The Windows PDF renderer timed out.");
    case PrintEnd::Stopped: throw CommandError("The Windows PDF renderer stopped.");
    case PrintEnd::Failed:
      throw CommandError(printed.error.empty() ? "WebView2 could not save the PDF." : printed.error);
    case PrintEnd::Written: break;
  }
  const std::vector<std::uint8_t> bytes = read_pdf(output);
  // The answer is built before cleanup deletes the folder and the file in it.
  return base64_encode(bytes);
}

}  // namespace orlix
