// Rendering windows and printing to PDF on WebKitGTK.
#include "platform/gtk_render_windows.h"

#include <memory>
#include <utility>

#include "app/app_identity.h"
#include "app/url_policy.h"
#include "platform/app_window.h"

namespace orlix {

namespace {

// Runs the stored function once when the window is destroyed.
void call_on_destroy(GtkWindow* window, std::function<void()> fn) {
  // The function is heap-owned by the signal connection and freed by the destroy-notify below.
  auto* stored = new std::function<void()>(std::move(fn));
  g_signal_connect_data(
      window, "destroy",
      G_CALLBACK(+[](GtkWidget*, gpointer data) {
        auto* f = static_cast<std::function<void()>*>(data);
        // An empty function is skipped, and clearing it after the call means a repeated destroy
        // emission cannot run it twice.
        if (*f) (*f)();
        *f = nullptr;
      }),
      stored, +[](gpointer data, GClosure*) { delete static_cast<std::function<void()>*>(data); },
      static_cast<GConnectFlags>(0));
}

// One print operation and the callback it owes an answer.
struct PdfPrinting {
  // Called once, from the "finished" handler, with the message the "failed" handler stored, or
  // with nothing on success.
  std::function<void(std::optional<std::string>)> done;
  std::optional<std::string> failure;
};

}  // namespace

// The factory returns only a failure message, so the new window and view are looked up afterwards
// by label.
std::optional<std::string> GtkRenderWindows::open(const std::string& label, const char* title,
                                                  int width, int height, bool offscreen,
                                                  std::function<void()> on_destroyed) {
  WindowSpec spec;
  spec.label = label;
  spec.title = title;
  spec.width = width;
  spec.height = height;
  // Every rendering window loads the same page from the app's origin.
  spec.uri = app_origin() + kRenderPageAssetKey;
  spec.offscreen = offscreen;
  // A PDF window shares the editor's web process, which spares starting one
  // for every part; the print window, which shows the system's print dialog,
  // keeps a process of its own.
  if (offscreen) spec.related_view = platform_.web_view(kMainWindowLabel);
  // A factory failure is passed to the caller unchanged.
  if (auto failure = platform_.open_window(spec)) return failure;
  GtkWindow* window = platform_.window(label);
  // The factory reported success, but no window was registered under this label.
  if (window == nullptr) return std::string("The rendering window could not be created.");
  call_on_destroy(window, std::move(on_destroyed));
  // A rendering page whose web process ended can never answer: its window goes.
  g_signal_connect(platform_.web_view(label), "web-process-terminated",
                   G_CALLBACK(+[](WebKitWebView* view, WebKitWebProcessTerminationReason, gpointer) {
                     // Destroying the toplevel fires the destroy handlers, so on_destroyed runs
                     // and the platform forgets the label.
                     GtkWidget* top = gtk_widget_get_toplevel(GTK_WIDGET(view));
                     if (top != nullptr) gtk_widget_destroy(top);
                   }),
                   nullptr);
  return std::nullopt;
}

std::optional<std::string> GtkRenderWindows::open_print_window(const std::string& label,
                                                               std::function<void()> on_destroyed) {
  // The print window is a visible 900×800 window with its own web process.
  return open(label, "Orlix Write", 900, 800, false, std::move(on_destroyed));
}

std::optional<std::string> GtkRenderWindows::open_pdf_window(const std::string& label,
                                                             std::function<void()> on_destroyed) {
  // The PDF window is an off-screen 1050×900 window.
  return open(label, "Orlix Write PDF", 1050, 900, true, std::move(on_destroyed));
}

void GtkRenderWindows::destroy_window(const std::string& label) {
  GtkWindow* window = platform_.window(label);
  // An unknown label is ignored; destroying the window runs its on_destroyed callback.
  if (window != nullptr) gtk_widget_destroy(GTK_WIDGET(window));
}

void GtkRenderWindows::print_to_pdf(const std::string& label, const PaperSize& size,
                                    const std::string& path,
                                    std::function<void(std::optional<std::string>)> done) {
  WebKitWebView* view = platform_.web_view(label);
  if (view == nullptr) {
    // Early failures call done synchronously; otherwise done is called later, from the "finished"
    // handler.
    done(std::string("The PDF preview was closed."));
    return;
  }
  GError* error = nullptr;
  // GLib converts only absolute file names to URIs, so a relative path fails here and the failure
  // is reported through done.
  gchar* uri = g_filename_to_uri(path.c_str(), nullptr, &error);
  if (uri == nullptr) {
    std::string message = error != nullptr ? error->message : "The PDF file name is not usable.";
    if (error != nullptr) g_error_free(error);
    done(message);
    return;
  }

  // The paper is the requested size in millimetres, and the margins are zero so the full sheet is
  // printable.
  GtkPaperSize* paper = gtk_paper_size_new_custom("orlix-page", "Orlix page", size.width_mm,
                                                  size.height_mm, GTK_UNIT_MM);
  GtkPageSetup* setup = gtk_page_setup_new();
  gtk_page_setup_set_paper_size(setup, paper);
  gtk_page_setup_set_orientation(setup, GTK_PAGE_ORIENTATION_PORTRAIT);
  gtk_page_setup_set_top_margin(setup, 0, GTK_UNIT_MM);
  gtk_page_setup_set_bottom_margin(setup, 0, GTK_UNIT_MM);
  gtk_page_setup_set_left_margin(setup, 0, GTK_UNIT_MM);
  gtk_page_setup_set_right_margin(setup, 0, GTK_UNIT_MM);

  GtkPrintSettings* settings = gtk_print_settings_new();
  // GTK names its file printer in the user's language.
  gtk_print_settings_set_printer(settings, g_dgettext("gtk30", "Print to File"));
  // With the file printer, its output URI and PDF format preset, printing writes the file straight
  // to path.
  gtk_print_settings_set(settings, GTK_PRINT_SETTINGS_OUTPUT_URI, uri);
  gtk_print_settings_set(settings, GTK_PRINT_SETTINGS_OUTPUT_FILE_FORMAT, "pdf");
  gtk_print_settings_set_paper_size(settings, paper);
  gtk_print_settings_set_orientation(settings, GTK_PAGE_ORIENTATION_PORTRAIT);
  gtk_print_settings_set_print_pages(settings, GTK_PRINT_PAGES_ALL);
  gtk_print_settings_set_n_copies(settings, 1);
  g_free(uri);

  WebKitPrintOperation* operation = webkit_print_operation_new(view);
  webkit_print_operation_set_page_setup(operation, setup);
  webkit_print_operation_set_print_settings(operation, settings);
  g_object_unref(settings);
  g_object_unref(setup);
  gtk_paper_size_free(paper);

  // The "finished" handler takes ownership of this record and deletes it.
  auto* printing = new PdfPrinting{std::move(done), std::nullopt};
  g_signal_connect(operation, "failed",
                   G_CALLBACK(+[](WebKitPrintOperation*, GError* failure, gpointer data) {
                     auto* p = static_cast<PdfPrinting*>(data);
                     // The message is only stored here; it is reported when "finished" follows.
                     p->failure = failure != nullptr && failure->message != nullptr
                                      ? std::string(failure->message)
                                      : std::string("WebView2 could not save the PDF.");
                   }),
                   printing);
  // "finished" follows "failed" too; the operation is released there.
  g_signal_connect(operation, "finished",
                   G_CALLBACK(+[](WebKitPrintOperation* op, gpointer data) {
                     std::unique_ptr<PdfPrinting> p(static_cast<PdfPrinting*>(data));
                     // Disconnecting both handlers before the record is deleted keeps any later
                     // emission from reaching freed data; the unref releases the reference from
                     // webkit_print_operation_new.
                     g_signal_handlers_disconnect_by_data(op, data);
                     g_object_unref(op);
                     if (p->done) p->done(p->failure);
                   }),
                   printing);
  // Returns at once; the result arrives through "finished".
  webkit_print_operation_print(operation);
}

}  // namespace orlix
