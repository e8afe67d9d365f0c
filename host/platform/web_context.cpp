// The web context shared by the app's windows.
#include "platform/web_context.h"

#include <string>
#include <utility>

#include "app/app_identity.h"
#include "platform/asset_scheme.h"
#include "platform/content_sniffer.h"

namespace orlix {

namespace {

// Engine features the editor relies on that are off by default.
constexpr const char* kRequiredFeatures[] = {"CaretPositionFromPoint", "RequestIdleCallback"};

// The provider is heap-owned by the "automation-started" connection and freed by its
// destroy-notify.
void enable_automation(WebKitWebContext* context, std::function<WebKitWebView*()> view_for_session) {
  webkit_web_context_set_automation_allowed(context, TRUE);
  auto* provider = new std::function<WebKitWebView*()>(std::move(view_for_session));
  g_signal_connect_data(
      context, "automation-started",
      G_CALLBACK(+[](WebKitWebContext*, WebKitAutomationSession* session, gpointer data) {
        // Each WebDriver session is given the program's name and version as its application info.
        WebKitApplicationInfo* info = webkit_application_info_new();
        webkit_application_info_set_name(info, kProgramName);
        webkit_application_info_set_version(info, kVersionMajor, kVersionMinor, kVersionMicro);
        webkit_automation_session_set_application_info(session, info);
        webkit_application_info_unref(info);
        // Each session shares the same provider, passed on as data, so the view a session drives
        // is whatever the provider returns when it asks for one.
        g_signal_connect(session, "create-web-view",
                         G_CALLBACK(+[](WebKitAutomationSession*, gpointer data) -> WebKitWebView* {
                           return (*static_cast<std::function<WebKitWebView*()>*>(data))();
                         }),
                         data);
      }),
      provider, +[](gpointer data, GClosure*) {
        delete static_cast<std::function<WebKitWebView*()>*>(data);
      },
      static_cast<GConnectFlags>(0));
}

}  // namespace

WebContextOptions default_web_context_options() {
  WebContextOptions options;
  // The data and cache folders are the XDG user folders, each with the application id appended.
  options.data_folder = std::filesystem::path(g_get_user_data_dir()) / kApplicationId;
  options.cache_folder = std::filesystem::path(g_get_user_cache_dir()) / kApplicationId;
  return options;
}

WebKitWebContext* create_web_context(const WebContextOptions& options, const AssetTable& assets) {
  // An empty data folder selects an ephemeral manager, and the cache folder is then unused.
  WebKitWebsiteDataManager* data =
      options.data_folder.empty()
          ? webkit_website_data_manager_new_ephemeral()
          : webkit_website_data_manager_new("base-data-directory", options.data_folder.c_str(),
                                            "base-cache-directory", options.cache_folder.c_str(),
                                            nullptr);
  WebKitWebContext* context = webkit_web_context_new_with_website_data_manager(data);
  g_object_unref(data);

  // App assets are served through the app scheme, with content types found by sniff_content_type.
  register_asset_scheme(context, assets, sniff_content_type);

  // The language list must end with a null pointer.
  const gchar* languages[] = {"en_US", "hr_HR", "sl_SI", nullptr};
  webkit_web_context_set_spell_checking_enabled(context, TRUE);
  webkit_web_context_set_spell_checking_languages(context, languages);

  if (options.automation) enable_automation(context, options.automation_view);
  return context;
}

WebKitSettings* create_web_settings() {
  WebKitSettings* settings = webkit_settings_new();
  WebKitFeatureList* features = webkit_settings_get_all_features();
  // Each wanted feature is found by a linear search on its identifier that stops at the first
  // match; a feature the engine lacks only logs a warning.
  for (const char* wanted : kRequiredFeatures) {
    bool found = false;
    for (gsize i = 0; i < webkit_feature_list_get_length(features) && !found; ++i) {
      WebKitFeature* feature = webkit_feature_list_get(features, i);
      if (std::string(webkit_feature_get_identifier(feature)) == wanted) {
        webkit_settings_set_feature_enabled(settings, feature, TRUE);
        found = true;
      }
    }
    if (!found) g_warning("This web engine has no feature named %s.", wanted);
  }
  webkit_feature_list_unref(features);
  // Page scripts may not open windows on their own.
  webkit_settings_set_javascript_can_open_windows_automatically(settings, FALSE);
  return settings;
}

}  // namespace orlix
