// The GTK clipboard: rich reads (HTML and text), text and HTML writes.
#include "platform/gtk_clipboard.h"

#include <memory>
#include <utility>

#include <gtk/gtk.h>

namespace orlix {

namespace {

GtkClipboard* system_clipboard() {
  return gtk_clipboard_get_for_display(gdk_display_get_default(), GDK_SELECTION_CLIPBOARD);
}

// On a failed conversion the error is freed and "" is returned, so undecodable UTF-16 reads as
// empty.
std::string convert_utf16(const unsigned char* data, std::size_t length, const char* from) {
  gsize written = 0;
  GError* error = nullptr;
  gchar* converted = g_convert(reinterpret_cast<const gchar*>(data), static_cast<gssize>(length),
                               "UTF-8", from, nullptr, &written, &error);
  if (converted == nullptr) {
    g_error_free(error);
    return "";
  }
  std::string text(converted, written);
  g_free(converted);
  return text;
}

std::string valid_utf8_or_empty(std::string text) {
  if (!g_utf8_validate(text.data(), static_cast<gssize>(text.size()), nullptr)) return "";
  return text;
}

// Carries the caller's callback and the content gathered across the two chained clipboard
// requests; the text callback frees it.
struct RichRead {
  std::function<void(ClipboardContent)> done;
  ClipboardContent content;
};

// These values tell the get function below which target a paste asks for.
enum TargetInfo : guint { kHtmlTarget = 1, kTextTarget = 2 };

// A copy of the offered HTML and alt text, kept while the clipboard owns the data and deleted by
// the clear function.
struct HtmlOffer {
  std::string html;
  std::optional<std::string> alt_text;
};

}  // namespace

std::string decode_clipboard_html(const unsigned char* data, std::size_t length) {
  if (data == nullptr || length == 0) return "";
  std::string text;
  // A leading FF FE means UTF-16LE and FE FF UTF-16BE; the two mark bytes are skipped before
  // conversion.
  if (length >= 2 && data[0] == 0xFF && data[1] == 0xFE) {
    text = convert_utf16(data + 2, length - 2, "UTF-16LE");
  } else if (length >= 2 && data[0] == 0xFE && data[1] == 0xFF) {
    text = convert_utf16(data + 2, length - 2, "UTF-16BE");
  } else {
    // A UTF-8 mark EF BB BF is dropped: for 10 bytes starting with it, the text is the last 7.
    std::size_t start = (length >= 3 && data[0] == 0xEF && data[1] == 0xBB && data[2] == 0xBF) ? 3 : 0;
    text.assign(reinterpret_cast<const char*>(data) + start, length - start);
  }
  while (!text.empty() && text.back() == '\0') text.pop_back();
  return valid_utf8_or_empty(std::move(text));
}

void request_rich_clipboard(std::function<void(ClipboardContent)> done) {
  // HTML is requested first and the text inside its callback, so done runs once, after both reads;
  // the inner callback's unique_ptr frees the state.
  auto* read = new RichRead{std::move(done), {}};
  gtk_clipboard_request_contents(
      system_clipboard(), gdk_atom_intern_static_string("text/html"),
      +[](GtkClipboard* clipboard, GtkSelectionData* selection, gpointer data) {
        auto* read = static_cast<RichRead*>(data);
        // A missing selection or a non-positive length leaves the HTML empty.
        if (selection != nullptr && gtk_selection_data_get_length(selection) > 0) {
          read->content.html = decode_clipboard_html(
              gtk_selection_data_get_data(selection),
              static_cast<std::size_t>(gtk_selection_data_get_length(selection)));
        }
        gtk_clipboard_request_text(
            clipboard,
            +[](GtkClipboard*, const gchar* text, gpointer data) {
              std::unique_ptr<RichRead> read(static_cast<RichRead*>(data));
              if (text != nullptr) read->content.text = valid_utf8_or_empty(text);
              read->done(std::move(read->content));
            },
            read);
      },
      read);
}

void request_clipboard_text(std::function<void(std::string)> done) {
  // The callback is moved to the heap and freed by the unique_ptr in the reply, which always
  // arrives once.
  auto* callback = new std::function<void(std::string)>(std::move(done));
  gtk_clipboard_request_text(
      system_clipboard(),
      +[](GtkClipboard*, const gchar* text, gpointer data) {
        std::unique_ptr<std::function<void(std::string)>> done(
            static_cast<std::function<void(std::string)>*>(data));
        (*done)(text == nullptr ? std::string() : valid_utf8_or_empty(text));
      },
      callback);
}

std::optional<std::string> set_clipboard_text(const std::string& text) {
  // Invalid UTF-8 is refused before the clipboard is touched.
  if (!g_utf8_validate(text.data(), static_cast<gssize>(text.size()), nullptr)) {
    return std::string("The clipboard text is not valid text.");
  }
  gtk_clipboard_set_text(system_clipboard(), text.data(), static_cast<gint>(text.size()));
  // Null targets let a clipboard manager keep every target after the app exits.
  gtk_clipboard_set_can_store(system_clipboard(), nullptr, 0);
  return std::nullopt;
}

std::optional<std::string> set_clipboard_html(const std::string& html,
                                              const std::optional<std::string>& alt_text) {
  GtkTargetList* targets = gtk_target_list_new(nullptr, 0);
  gtk_target_list_add(targets, gdk_atom_intern_static_string("text/html"), 0, kHtmlTarget);
  // Plain-text targets are offered only when alt text exists; without it the clipboard holds HTML
  // alone.
  if (alt_text) gtk_target_list_add_text_targets(targets, kTextTarget);
  gint count = 0;
  GtkTargetEntry* entries = gtk_target_table_new_from_list(targets, &count);
  gtk_target_list_unref(targets);

  auto* offer = new HtmlOffer{html, alt_text};
  // The get function serves HTML for kHtmlTarget and the alt text for the text targets; the clear
  // function deletes the offer when the clipboard lets go.
  gboolean taken = gtk_clipboard_set_with_data(
      system_clipboard(), entries, static_cast<guint>(count),
      +[](GtkClipboard*, GtkSelectionData* selection, guint info, gpointer data) {
        auto* offer = static_cast<HtmlOffer*>(data);
        if (info == kHtmlTarget) {
          gtk_selection_data_set(selection, gtk_selection_data_get_target(selection), 8,
                                 reinterpret_cast<const guchar*>(offer->html.data()),
                                 static_cast<gint>(offer->html.size()));
        } else if (offer->alt_text) {
          gtk_selection_data_set_text(selection, offer->alt_text->data(),
                                      static_cast<gint>(offer->alt_text->size()));
        }
      },
      +[](GtkClipboard*, gpointer data) { delete static_cast<HtmlOffer*>(data); }, offer);
  // The call keeps its own copy of the target table, so the local one is freed here.
  gtk_target_table_free(entries, count);
  // When setting fails GTK ignores the callbacks, so the offer is deleted here instead of by the
  // clear function.
  if (!taken) {
    delete offer;
    return std::string("The clipboard could not be written.");
  }
  gtk_clipboard_set_can_store(system_clipboard(), nullptr, 0);
  return std::nullopt;
}

}  // namespace orlix
