// The editor–host command vocabulary: every host command with its argument
// keys, their types and the thread it runs on. Handlers are bound by areas.
#include "app/command_table.h"

namespace orlix {

CommandTable declare_host_commands() {
  using T = ArgType;
  CommandTable table("host command");
  // Project files.
  table.declare("pick_project", {}, Runs::Worker);
  table.declare("pick_submissions", {}, Runs::Worker);
  table.declare("open_recent_project", {{"path", T::String}}, Runs::Worker);
  table.declare("launch_project", {}, Runs::Worker);
  table.declare("pick_save", {{"kind", T::String}, {"title", T::String}}, Runs::Worker);
  table.declare("write_project", {{"token", T::String}, {"bytesBase64", T::String}}, Runs::Worker);
  table.declare("record_recent_project", {{"token", T::String}}, Runs::UI);
  table.declare("list_recent_projects", {}, Runs::UI);
  // Window state.
  table.declare("set_project_dirty", {{"dirty", T::Bool}, {"title", T::String}}, Runs::UI);
  table.declare("finish_close", {}, Runs::UI);
  // Attachments, packages and the clipboard.
  table.declare("pick_attachment", {{"kind", T::String}}, Runs::Worker);
  table.declare("decompress_package_entry", {{"encoded", T::String}, {"size", T::Number}},
                Runs::Worker);
  table.declare("read_rich_clipboard", {}, Runs::Worker);
  // Printing and PDF. The payloads are checked by their handlers.
  table.declare("start_print", {{"payload", T::Any}}, Runs::Worker);
  table.declare("print_payload", {}, Runs::UI);
  table.declare("export_pdf_part", {{"payload", T::Any}}, Runs::Worker);
  table.declare("native_pdf_ready", {{"error", T::OptionalString}}, Runs::UI);
  // Reference manager.
  table.declare("search_local_zotero", {{"query", T::String}}, Runs::Worker);
  // Fonts: the families installed on the system.
  table.declare("list_system_fonts", {}, Runs::Worker);
  // Preferences; the settings value is checked by its handler.
  table.declare("preferences_read", {}, Runs::UI);
  table.declare("preferences_write", {{"settings", T::Any}}, Runs::UI);
  // Evidence signing identity.
  table.declare("evidence_identity", {{"signerId", T::StringOrNull}}, Runs::UI);
  table.declare("evidence_sign", {{"signerId", T::String}, {"payload", T::String}}, Runs::UI);
  // Signs and checks the new signature under the stored public key, so a
  // build's read-back need not send the payload again to verify it.
  table.declare("evidence_sign_checked", {{"signerId", T::String}, {"payload", T::String}}, Runs::UI);
  table.declare("evidence_sign_continued",
                {{"signerId", T::String}, {"baseId", T::String}, {"keepBytes", T::Number}, {"tail", T::String},
                 {"payloadSha256", T::String}},
                Runs::UI);
  table.declare("evidence_verify",
                {{"publicKey", T::String}, {"signature", T::String}, {"payload", T::String}},
                Runs::UI);
  // The evidence record of a project file opened or written under a token,
  // checked from the file's bytes (chain, canonical texts and signature).
  table.declare("evidence_check_project", {{"token", T::String}}, Runs::Worker);
  // Spelling review: the compiled-in Hunspell dictionaries; the words list
  // is checked by its handler.
  table.declare("spelling_check", {{"lang", T::String}, {"words", T::Any}}, Runs::Worker);
  table.declare("spelling_suggest", {{"lang", T::String}, {"word", T::String}}, Runs::Worker);
  return table;
}

}  // namespace orlix
