// RenderWindows on GTK and WebKitGTK: the rendering page in app windows
// (an ordinary window for printing, an off-screen one for PDF parts) and
// WebKitPrintOperation printing to a PDF file through GTK's "Print to File"
// printer, without a dialog.
#pragma once

#include "platform/gtk_platform.h"
#include "print/render_windows.h"

namespace orlix {

inline constexpr const char* kRenderPageAssetKey = "/editor/export-document-pdf.html";

class GtkRenderWindows : public RenderWindows {
 public:
  explicit GtkRenderWindows(GtkPlatform& platform) : platform_(platform) {}

  std::optional<std::string> open_print_window(const std::string& label,
                                               std::function<void()> on_destroyed) override;
  std::optional<std::string> open_pdf_window(const std::string& label,
                                             std::function<void()> on_destroyed) override;
  void destroy_window(const std::string& label) override;
  void print_to_pdf(const std::string& label, const PaperSize& size, const std::string& path,
                    std::function<void(std::optional<std::string>)> done) override;

 private:
  std::optional<std::string> open(const std::string& label, const char* title, int width,
                                  int height, bool offscreen, std::function<void()> on_destroyed);

  GtkPlatform& platform_;
};

}  // namespace orlix
