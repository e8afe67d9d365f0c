// Native open and save dialogs, shown without a nested main loop: the dialog
// answers through its "response" signal, which resolves the waiting worker.
#include "platform/gtk_file_dialogs.h"

#include <cctype>
#include <functional>
#include <memory>
#include <utility>

#include "app/ui_thread.h"

namespace orlix {

namespace {

// Lives from show() until the dialog answers.
struct PendingDialog {
  // The waiting caller's resolver; it must run exactly once, from on_response.
  std::function<void(DialogChoice)> done;
};

void on_response(GtkNativeDialog* dialog, gint response, gpointer data) {
  // Taking ownership here frees the pending state on every return path.
  std::unique_ptr<PendingDialog> pending(static_cast<PendingDialog*>(data));
  DialogChoice choice;
  if (response == GTK_RESPONSE_ACCEPT) {
    // Only local files have a file name; anything else is an empty path.
    gchar* file_name = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(dialog));
    choice = file_name != nullptr ? std::string(file_name) : std::string();
    g_free(file_name);
  }
  // The handler is disconnected before the dialog is released so no further response reaches the
  // freed state.
  g_signal_handlers_disconnect_by_func(dialog, reinterpret_cast<gpointer>(on_response), data);
  g_object_unref(dialog);  // the signal emission keeps it alive until it returns
  // The caller is resolved last, after the dialog's cleanup.
  pending->done(std::move(choice));
}

struct PendingChoices {
  std::function<void(DialogChoices)> done;
};

// Accepting always gives a list, possibly empty; any other response leaves the optional empty, so
// a cancel differs from an empty selection.
void on_choices(GtkNativeDialog* dialog, gint response, gpointer data) {
  std::unique_ptr<PendingChoices> pending(static_cast<PendingChoices*>(data));
  DialogChoices choices;
  if (response == GTK_RESPONSE_ACCEPT) {
    choices.emplace();
    GSList* names = gtk_file_chooser_get_filenames(GTK_FILE_CHOOSER(dialog));
    for (GSList* item = names; item != nullptr; item = item->next) {
      choices->emplace_back(static_cast<const char*>(item->data));
    }
    g_slist_free_full(names, g_free);
  }
  g_signal_handlers_disconnect_by_func(dialog, reinterpret_cast<gpointer>(on_choices), data);
  g_object_unref(dialog);
  pending->done(std::move(choices));
}

// Each extension becomes one case-insensitive glob, all under the filter's name.
GtkFileFilter* gtk_filter(const FileFilter& filter) {
  GtkFileFilter* made = gtk_file_filter_new();
  gtk_file_filter_set_name(made, filter.name.c_str());
  for (const std::string& extension : filter.extensions) {
    gtk_file_filter_add_pattern(made, case_insensitive_pattern(extension).c_str());
  }
  return made;
}

}  // namespace

// Each letter becomes a bracket pair of both cases, others stay, e.g. "md2" gives "*.[mM][dD]2".
std::string case_insensitive_pattern(const std::string& extension) {
  std::string pattern = "*.";
  for (char c : extension) {
    const unsigned char u = static_cast<unsigned char>(c);
    if (std::isalpha(u)) {
      pattern += '[';
      pattern += static_cast<char>(std::tolower(u));
      pattern += static_cast<char>(std::toupper(u));
      pattern += ']';
    } else {
      pattern += c;
    }
  }
  return pattern;
}

DialogChoice GtkFileDialogs::open_project(const std::string& window_label, const FileFilter& filter) {
  return show(Request{false, window_label, "", {filter}});
}

DialogChoice GtkFileDialogs::save_file(const std::string& window_label, const std::string& suggested_name,
                                       const std::vector<FileFilter>& filters) {
  return show(Request{true, window_label, suggested_name, filters});
}

// Same request as open_project: an open dialog with one filter and no suggested name.
DialogChoice GtkFileDialogs::open_attachment(const std::string& window_label, const FileFilter& filter) {
  return show(Request{false, window_label, "", {filter}});
}

DialogChoices GtkFileDialogs::open_projects(const std::string& window_label, const FileFilter& filter) {
  GtkPlatform& platform = platform_;
  // The label and filter are captured by value because the lambda runs on the UI thread while this
  // call waits for done.
  return await_on_ui<DialogChoices>(platform, [&platform, window_label, filter](
                                                  std::function<void(DialogChoices)> done) {
    GtkFileChooserNative* dialog = gtk_file_chooser_native_new(
        nullptr, platform.window(window_label), GTK_FILE_CHOOSER_ACTION_OPEN, nullptr, nullptr);
    gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(dialog), TRUE);
    GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
    // Local-only files guarantee file names, which on_choices reads.
    gtk_file_chooser_set_local_only(chooser, TRUE);
    gtk_file_chooser_set_select_multiple(chooser, TRUE);
    gtk_file_chooser_add_filter(chooser, gtk_filter(filter));
    // The pending state is freed in on_choices when the dialog answers.
    g_signal_connect(dialog, "response", G_CALLBACK(on_choices), new PendingChoices{std::move(done)});
    gtk_native_dialog_show(GTK_NATIVE_DIALOG(dialog));
  });
}

DialogChoice GtkFileDialogs::show(Request request) {
  GtkPlatform& platform = platform_;
  // The request is moved into the lambda, which builds the dialog on the UI thread.
  return await_on_ui<DialogChoice>(platform, [&platform, request = std::move(request)](
                                                 std::function<void(DialogChoice)> done) {
    GtkWindow* parent = platform.window(request.window_label);
    GtkFileChooserNative* dialog = gtk_file_chooser_native_new(
        nullptr, parent, request.save ? GTK_FILE_CHOOSER_ACTION_SAVE : GTK_FILE_CHOOSER_ACTION_OPEN, nullptr,
        nullptr);
    gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(dialog), TRUE);
    GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
    gtk_file_chooser_set_local_only(chooser, TRUE);
    gtk_file_chooser_set_select_multiple(chooser, FALSE);
    for (const FileFilter& filter : request.filters) gtk_file_chooser_add_filter(chooser, gtk_filter(filter));
    if (request.save) {
      // Save dialogs ask before overwriting and start with the suggested name; open dialogs get
      // neither.
      gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);
      gtk_file_chooser_set_current_name(chooser, request.suggested_name.c_str());
    }
    g_signal_connect(dialog, "response", G_CALLBACK(on_response), new PendingDialog{std::move(done)});
    gtk_native_dialog_show(GTK_NATIVE_DIALOG(dialog));
  });
}

}  // namespace orlix
