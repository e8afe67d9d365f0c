// PDF waiters.
#include "print/pdf_waiters.h"

#include <utility>

namespace orlix {

// Ids come from a guarded counter, so each call gets a new one. The promise is kept in notices_
// under the id, and EditorState maps the label to that id.
std::shared_future<PdfReadiness> PdfWaiters::add(EditorState& state, const std::string& label) {
  const int id = next_id_.with([](int& next) { return ++next; });
  auto notice = std::make_shared<std::promise<PdfReadiness>>();
  std::shared_future<PdfReadiness> future = notice->get_future().share();
  notices_.with([&](std::map<int, std::shared_ptr<std::promise<PdfReadiness>>>& all) {
    // The shared_future is taken before the promise is stored, so the caller keeps it even if the
    // promise is later taken and dropped.
    all[id] = notice;
  });
  state.pdf_waiters.with([&](std::map<std::string, int>& waiters) { waiters[label] = id; });
  return future;
}

// The label's entry is removed first and then its promise. A missing entry in either map gives
// null, so a second take of the same label finds nothing.
std::shared_ptr<std::promise<PdfReadiness>> PdfWaiters::take(EditorState& state, const std::string& label) {
  const std::optional<int> id =
      state.pdf_waiters.with([&](std::map<std::string, int>& waiters) -> std::optional<int> {
        auto found = waiters.find(label);
        if (found == waiters.end()) return std::nullopt;
        const int taken = found->second;
        waiters.erase(found);
        return taken;
      });
  if (!id) return nullptr;
  return notices_.with([&](std::map<int, std::shared_ptr<std::promise<PdfReadiness>>>& all)
                           -> std::shared_ptr<std::promise<PdfReadiness>> {
    auto found = all.find(*id);
    if (found == all.end()) return nullptr;
    auto notice = std::move(found->second);
    all.erase(found);
    return notice;
  });
}

bool PdfWaiters::answer(EditorState& state, const std::string& label, PdfReadiness readiness) {
  auto notice = take(state, label);
  if (!notice) return false;
  // The value is set after take has released both locks.
  notice->set_value(std::move(readiness));
  return true;
}

// A label with no waiter, such as one already answered, leaves nothing to do.
void PdfWaiters::drop(EditorState& state, const std::string& label) {
  // The promise ends here unanswered, which a waiting future sees as broken.
  take(state, label);
}

WaitResult PdfWaiters::wait(const std::shared_future<PdfReadiness>& notice,
                            std::chrono::milliseconds limit) {
  // When a wait times out, the promise stays registered until it is answered or dropped.
  if (notice.wait_for(limit) != std::future_status::ready) return {WaitEnd::TimedOut, std::nullopt};
  try {
    return {WaitEnd::Answered, notice.get()};
  } catch (const std::future_error&) {
    return {WaitEnd::Abandoned, std::nullopt};
  }
}

}  // namespace orlix
