// Document jobs, kept as JSON text until their window asks for them.
#include "print/document_jobs.h"

#include "project/project_tokens.h"

namespace orlix {

// The label is the given prefix followed by a fresh version-4 UUID, so each call yields a new key
// in the job table, for example "pdf-" then the UUID.
std::string new_render_label(const char* prefix) { return std::string(prefix) + random_uuid_v4(); }

void store_document_job(EditorState& state, const std::string& label, const Json& payload) {
  // The job is dumped without indentation, and invalid UTF-8 is replaced instead of throwing, so
  // storing does not fail on odd text; it is parsed back only when taken.
  std::string text = payload.dump(-1, ' ', false, Json::error_handler_t::replace);
  state.document_jobs.with([&](std::map<std::string, std::string>& jobs) {
    // Storing under a label that already has a job overwrites that job.
    jobs[label] = std::move(text);
  });
}

std::optional<Json> take_document_job(EditorState& state, const std::string& label) {
  std::optional<std::string> text = state.document_jobs.with(
      [&](std::map<std::string, std::string>& jobs) -> std::optional<std::string> {
        auto found = jobs.find(label);
        if (found == jobs.end()) return std::nullopt;
        // The text is moved out and the entry erased under the same lock, so each job can be taken
        // once; a second take of the label gives nothing.
        std::string taken = std::move(found->second);
        jobs.erase(found);
        return taken;
      });
  if (!text) return std::nullopt;
  return Json::parse(*text);
}

void drop_document_job(EditorState& state, const std::string& label) {
  state.document_jobs.with([&](std::map<std::string, std::string>& jobs) { jobs.erase(label); });
}

}  // namespace orlix
