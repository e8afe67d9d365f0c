// Serves the app scheme (orlix://app/...) from the asset table.
#include "platform/asset_scheme.h"

#include <libsoup/soup.h>

#include <string>
#include <utility>

#include "app/app_identity.h"

namespace orlix {

namespace {

// The table is borrowed, not owned; one SchemeSource exists per registration and is freed by the
// destroy notify given to WebKit.
struct SchemeSource {
  const AssetTable* table;
  ContentSniffer sniff;
};

std::string host_of(const char* uri) {
  GUri* parsed = g_uri_parse(uri, G_URI_FLAGS_NONE, nullptr);
  if (parsed == nullptr) return "";
  const char* host = g_uri_get_host(parsed);
  std::string result = host == nullptr ? "" : host;
  g_uri_unref(parsed);
  return result;
}

void answer(WebKitURISchemeRequest* request, gpointer data) {
  const auto* source = static_cast<const SchemeSource*>(data);
  const char* path = webkit_uri_scheme_request_get_path(request);
  AssetResponse response = respond_to_asset_request(
      *source->table, host_of(webkit_uri_scheme_request_get_uri(request)),
      path == nullptr ? "" : path, source->sniff);

  // The body is moved to the heap and the GBytes takes ownership through its free function, so the
  // bytes are not copied and live as long as the stream needs them.
  auto* body = new std::string(std::move(response.body));
  GBytes* bytes = g_bytes_new_with_free_func(
      body->data(), body->size(), +[](gpointer text) { delete static_cast<std::string*>(text); },
      body);
  GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
  WebKitURISchemeResponse* reply =
      webkit_uri_scheme_response_new(stream, static_cast<gint64>(g_bytes_get_size(bytes)));
  webkit_uri_scheme_response_set_status(reply, static_cast<guint>(response.status),
                                        response.reason.c_str());
  webkit_uri_scheme_response_set_content_type(reply, response.content_type.c_str());
  // The content type is set both on the response and in its HTTP headers, followed by any headers
  // the asset response adds.
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_set_content_type(headers, response.content_type.c_str(), nullptr);
  for (const auto& header : response.headers) {
    soup_message_headers_append(headers, header.first.c_str(), header.second.c_str());
  }
  webkit_uri_scheme_response_set_http_headers(reply, headers);  // takes the headers
  webkit_uri_scheme_request_finish_with_response(request, reply);
  // After finish the request holds what it needs, so the local references to response, stream and
  // bytes are dropped.
  g_object_unref(reply);
  g_object_unref(stream);
  g_bytes_unref(bytes);
}

}  // namespace

void register_asset_scheme(WebKitWebContext* context, const AssetTable& table,
                           ContentSniffer sniff) {
  // Freed by the destroy notify passed alongside it when WebKit drops the scheme handler.
  auto* source = new SchemeSource{&table, std::move(sniff)};
  webkit_web_context_register_uri_scheme(
      context, kAppScheme, answer, source,
      +[](gpointer data) { delete static_cast<SchemeSource*>(data); });
  // Not registered as "local": WebKit gives local pages file-like unique
  // origins for requests, which makes fetch() of the app's own files fail.
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  webkit_security_manager_register_uri_scheme_as_secure(security, kAppScheme);
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, kAppScheme);
}

}  // namespace orlix
