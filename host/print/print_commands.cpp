// The print area's host commands.
#include "print/print_commands.h"

#include <memory>
#include <optional>
#include <string>

#include "app/app_identity.h"
#include "app/host_context.h"
#include "app/ui_thread.h"
#include "print/document_jobs.h"
#include "print/pdf_waiters.h"
#include "print/print_payload_check.h"

namespace orlix {

namespace {

// The payload is stored under a fresh print label and a visible window is opened to fetch it
// through print_payload; null is returned once the window is open, without waiting for printing.
Json start_print(const CallContext& call, const Json& payload, RenderWindows& windows) {
  if (call.window_label != kMainWindowLabel) throw CommandError("Open Print from the editor.");
  if (!print_html_fits(payload)) throw CommandError(kOversizedPrint);
  PlatformServices* platform = call.host.platform;
  if (platform == nullptr) throw CommandError("Printing needs a window system.");
  EditorState& state = call.host.state;
  const std::string label = new_render_label(kPrintLabelPrefix);
  store_document_job(state, label, payload);
  std::optional<std::string> not_opened;
  try {
    not_opened = run_on_ui(*platform, [&]() {
      // The window's teardown drops its job, so a window closed before fetching leaves no job
      // behind.
      return windows.open_print_window(label, [&state, label]() { drop_document_job(state, label); });
    });
  } catch (...) {
    drop_document_job(state, label);
    throw;
  }
  if (not_opened) {
    drop_document_job(state, label);
    throw CommandError(*not_opened);
  }
  return nullptr;
}

}  // namespace

// The handlers hold windows by reference and keep one shared PdfWaiters, so native_pdf_ready
// answers the export that registered under the same window label.
void register_print_commands(CommandTable& table, RenderWindows& windows, PdfTimeLimits limits) {
  // Handlers are copied into the table; they share one waiter table, which
  // lives as long as any of them.
  auto waiters = std::make_shared<PdfWaiters>();

  table.bind("start_print", [&windows](const CallContext& call, const Json& args) {
    return start_print(call, args.at("payload"), windows);
  });
  table.bind("print_payload", [](const CallContext& call, const Json&) -> Json {
    // The calling window's own label selects the job, and taking removes it, so each window
    // receives its payload at most once.
    std::optional<Json> job = take_document_job(call.host.state, call.window_label);
    if (!job) throw CommandError("No print job is available.");
    return *job;
  });
  table.bind("export_pdf_part", [&windows, waiters, limits](const CallContext& call, const Json& args) {
    return export_pdf_part(call, args.at("payload"), windows, *waiters, limits);
  });
  table.bind("native_pdf_ready", [waiters](const CallContext& call, const Json& args) -> Json {
    PdfReadiness readiness;
    auto error = args.find("error");
    // A missing or non-string error counts as ready; a string becomes the failure text the waiting
    // export throws.
    if (error != args.end() && error->is_string()) readiness = error->get<std::string>();
    if (!waiters->answer(call.host.state, call.window_label, std::move(readiness))) {
      throw CommandError("No PDF export is waiting for this window.");
    }
    return nullptr;
  });
}

}  // namespace orlix
