/* The start-up benchmark's yardstick: the smallest useful WebKitGTK program.
 * One GtkWindow with one WebKitWebView showing a short static page, with the
 * same automation hook the editor's host has, so WebKitWebDriver starts and
 * measures both the same way. The page marks "orlix:editor-ready" as soon as
 * it has run, like the editor does when its empty document is on screen. */
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>
#include <string.h>

static const char *kReferencePage =
    "<!doctype html><html lang=\"en\"><head><meta charset=\"utf-8\">"
    "<title>Reference view</title></head><body>"
    "<p>A plain page in a plain web view.</p>"
    "<script>performance.mark('orlix:editor-ready');"
    "document.documentElement.dataset.orlixReady='1';</script>"
    "</body></html>";

static WebKitWebView *main_view = NULL;

static WebKitWebView *on_create_web_view(WebKitAutomationSession *session, gpointer data) {
  (void)session;
  (void)data;
  return main_view;
}

static void on_automation_started(WebKitWebContext *context, WebKitAutomationSession *session,
                                  gpointer data) {
  (void)context;
  (void)data;
  WebKitApplicationInfo *info = webkit_application_info_new();
  webkit_application_info_set_name(info, "orlix-reference-view");
  webkit_application_info_set_version(info, 1, 0, 0);
  webkit_automation_session_set_application_info(session, info);
  webkit_application_info_unref(info);
  g_signal_connect(session, "create-web-view", G_CALLBACK(on_create_web_view), NULL);
}

int main(int argc, char **argv) {
  gboolean automation = FALSE;
  for (int i = 1; i < argc; ++i) {
    if (strcmp(argv[i], "--automation") == 0) automation = TRUE;
  }
  gtk_init(&argc, &argv);

  WebKitWebContext *context = webkit_web_context_get_default();
  if (automation) {
    webkit_web_context_set_automation_allowed(context, TRUE);
    g_signal_connect(context, "automation-started", G_CALLBACK(on_automation_started), NULL);
  }

  GtkWidget *window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(window), "Reference view");
  gtk_window_set_default_size(GTK_WINDOW(window), 1440, 900);
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), NULL);

  main_view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context,
                                           "is-controlled-by-automation", automation, NULL));
  gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(main_view));
  webkit_web_view_load_html(main_view, kReferencePage, "about:blank");
  gtk_widget_show_all(window);
  gtk_main();
  return 0;
}
