// The document job table: the payload each rendering window fetches once,
// under the window's label.
#pragma once

#include <optional>
#include <string>

#include "app/command_table.h"
#include "app/host_context.h"

namespace orlix {

inline constexpr const char* kPrintLabelPrefix = "print-";
inline constexpr const char* kPdfLabelPrefix = "pdf-";

// prefix followed by a new random version-4 UUID.
std::string new_render_label(const char* prefix);

void store_document_job(EditorState& state, const std::string& label, const Json& payload);
// Removes and returns the job of `label`, or nothing when there is none.
std::optional<Json> take_document_job(EditorState& state, const std::string& label);
void drop_document_job(EditorState& state, const std::string& label);

}  // namespace orlix
