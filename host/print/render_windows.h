// The windows the print area renders in, behind an interface so that tests
// can stand in for the window system. Every member runs on the UI thread.
#pragma once

#include <functional>
#include <optional>
#include <string>

namespace orlix {

// A paper size in millimetres; the printed page has no margins.
struct PaperSize {
  double width_mm = 0;
  double height_mm = 0;
};

class RenderWindows {
 public:
  virtual ~RenderWindows() = default;

  // Opens the rendering page in a new window under `label`: a visible print
  // window, or a PDF window that is never shown and never takes the focus.
  // `on_destroyed` runs once when that window goes away, however it goes.
  // Answers the window system's message when no window could be made.
  virtual std::optional<std::string> open_print_window(const std::string& label,
                                                       std::function<void()> on_destroyed) = 0;
  virtual std::optional<std::string> open_pdf_window(const std::string& label,
                                                     std::function<void()> on_destroyed) = 0;

  // Destroys the labelled window without a close request; no window, no-op.
  virtual void destroy_window(const std::string& label) = 0;

  // Prints every page of the labelled window's page to a PDF file at `path`,
  // with backgrounds and without margins, on paper of `size`. `done` runs
  // once on the UI thread: with nothing when the file was written, else with
  // the failure's text. `done` is dropped without being called when the
  // printing can no longer finish.
  virtual void print_to_pdf(const std::string& label, const PaperSize& size,
                            const std::string& path,
                            std::function<void(std::optional<std::string>)> done) = 0;
};

}  // namespace orlix
