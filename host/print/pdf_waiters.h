// PDF waiters: a one-shot notice from a PDF window's page that it is ready
// to be printed (or why it cannot be), which export_pdf_part waits for.
// The labels are kept in EditorState::pdf_waiters with the id of their
// notice here.
#pragma once

#include <chrono>
#include <future>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "app/guarded.h"
#include "app/host_context.h"

namespace orlix {

// The page's answer: nothing when ready, else its failure text.
using PdfReadiness = std::optional<std::string>;

enum class WaitEnd { Answered, TimedOut, Abandoned };

struct WaitResult {
  WaitEnd end = WaitEnd::Abandoned;
  PdfReadiness readiness;  // when Answered
};

class PdfWaiters {
 public:
  // Registers the waiter of `label` (replacing none: labels are new) and
  // returns what to wait on.
  std::shared_future<PdfReadiness> add(EditorState& state, const std::string& label);
  // Answers and removes the waiter of `label`; false when there is none.
  bool answer(EditorState& state, const std::string& label, PdfReadiness readiness);
  // Removes the waiter of `label` without an answer: a wait on it ends as
  // abandoned.
  void drop(EditorState& state, const std::string& label);

  static WaitResult wait(const std::shared_future<PdfReadiness>& notice,
                         std::chrono::milliseconds limit);

 private:
  std::shared_ptr<std::promise<PdfReadiness>> take(EditorState& state, const std::string& label);

  Guarded<std::map<int, std::shared_ptr<std::promise<PdfReadiness>>>> notices_;
  Guarded<int> next_id_;
};

}  // namespace orlix
