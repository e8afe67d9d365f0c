// A real app window under X: the bridge round trip, the close guard with
// finish_close, the content policy and secure context, link take-over,
// navigation rules and the refusal of requests from foreign pages.
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include "app/app_commands.h"
#include "app/dispatcher.h"
#include "app/host_context.h"
#include "app/shell_services.h"
#include "app/worker_pool.h"
#include "platform/app_window.h"
#include "platform/gtk_platform.h"
#include "platform/gtk_test_env.h"
#include "platform/web_context.h"
#include "support/test_assets.h"

namespace orlix {
namespace {

// The test page. Its inline script must not run under the content policy, and its four links each
// exercise one case of link take-over.
const char kPage[] = R"(<!doctype html>
<html><head><meta charset="utf-8"><title>Test page</title>
<script src="page.js"></script></head>
<body>
<a id="blank" href="https://example.org/blank" target="_blank">new window</a>
<a id="plain" href="https://example.org/plain">same window</a>
<a id="file" href="file:///etc/passwd" target="_blank">a file</a>
<a id="cancelled" href="mailto:ana@example.org" target="_blank">cancelled by the page</a>
<script>window.inlineRan = true;</script>
</body></html>)";

// The page script counts dirty-close events and keeps the last one. After the DOM loads, it
// cancels the default action of the "cancelled" link.
const char kPageScript[] = R"(
window.closeRequests = 0;
window.lastEvent = null;
__VELAR__.event.listen('orlix-dirty-close', (event) => {
  window.closeRequests += 1;
  window.lastEvent = event;
});
document.addEventListener('DOMContentLoaded', () => {
  document.getElementById('cancelled').addEventListener('click', (event) => event.preventDefault());
});
)";

class AppWindowTest : public ::testing::Test {
 protected:
  // These paths are served from a table under the app scheme: the page, its script and a JSON file
  // fetched by relative path.
  AppWindowTest()
      : assets_({{"/editor/index-tessel.html", kPage},
                 {"/editor/page.js", kPageScript},
                 {"/assets/i18n/hr.json", R"({"app.title":"Orlix Write","greeting":"Dobar dan"})"}}) {}

  void SetUp() override {
    // Without a display the test cannot open a window.
    ORLIX_REQUIRE_DISPLAY();
    platform_ = std::make_unique<GtkPlatform>();
    // The opener stub records each URL instead of launching anything. opened_mutex_ guards the
    // list, and opened() takes the same lock.
    platform_->set_opener([this](const std::string& url) -> std::optional<std::string> {
      std::lock_guard<std::mutex> hold(opened_mutex_);
      opened_.push_back(url);
      return std::nullopt;
    });
    host_.platform = platform_.get();
    // Commands are registered before the dispatcher is built over commands_.
    register_app_commands(commands_);
    pool_ = std::make_unique<WorkerPool>(2);
    dispatcher_ = std::make_unique<Dispatcher>(commands_, services_, host_, *pool_);

    WebContextOptions options;  // no folders: nothing is written to disk
    context_ = create_web_context(options, assets_.table());

    WindowSpec setup;
    setup.label = "main";
    setup.title = "Orlix Write";
    setup.width = 800;
    setup.height = 600;
    setup.min_width = 750;
    setup.min_height = 560;
    setup.uri = "orlix://app/editor/index-tessel.html";
    // The window loads setup.uri, which must name the page in the asset table.
    window_ = AppWindow::open(context_, *platform_, host_, *dispatcher_, setup);
    gtk_window_ = window_->window();
    view_ = window_->view();
    // The weak pointer sets gtk_window_ to null when GTK destroys the window; the tests detect a
    // finished close this way.
    g_object_add_weak_pointer(G_OBJECT(gtk_window_), reinterpret_cast<gpointer*>(&gtk_window_));
    // Waiting for the load and then checking the title confirms the page came from the asset
    // table.
    ASSERT_TRUE(test::loop_until([this] { return !webkit_web_view_is_loading(view_); }));
    ASSERT_EQ(script("return document.title"), "\"Test page\"");
  }

  void TearDown() override {
    // The window is destroyed only if a test has not already closed it.
    if (gtk_window_ != nullptr) gtk_widget_destroy(GTK_WIDGET(gtk_window_));
    // Queued worker jobs are drained before the pool is reset.
    if (pool_) test::loop_until([this] { return pool_->pending() == 0; });
    pool_.reset();
    if (context_ != nullptr) g_object_unref(context_);
  }

  // The script's value as JSON text; the error message when it throws.
  std::string script(const std::string& body) {
    // Script results come back as JSON text, so a string arrives with its quotes, like "\"main\"".
    test::ScriptResult result = test::run_script(view_, body);
    return result.ok ? result.json : "error: " + result.error;
  }

  // This polls until the expression's JSON text equals json exactly, e.g. "1" for a count.
  bool page_reaches(const std::string& expression, const std::string& json) {
    return test::loop_until([&] { return script("return " + expression) == json; });
  }

  std::vector<std::string> opened() {
    std::lock_guard<std::mutex> hold(opened_mutex_);
    // The list is returned as a copy taken under the lock.
    return opened_;
  }

  test::TestAssets assets_;
  std::unique_ptr<GtkPlatform> platform_;
  HostContext host_;
  CommandTable commands_ = declare_host_commands();
  CommandTable services_ = shell_services();
  std::unique_ptr<WorkerPool> pool_;
  std::unique_ptr<Dispatcher> dispatcher_;
  WebKitWebContext* context_ = nullptr;
  AppWindow* window_ = nullptr;
  GtkWindow* gtk_window_ = nullptr;  // becomes null when destroyed
  WebKitWebView* view_ = nullptr;
  std::mutex opened_mutex_;
  std::vector<std::string> opened_;
};

TEST_F(AppWindowTest, BridgeRunsCommandsAndServicesAndReportsRefusalsAsText) {
  EXPECT_EQ(script(R"(return await __VELAR__.core.invoke('set_project_dirty',
                        {dirty: true, title: 'Essay * — Orlix Write'}))"),
            "null");
  EXPECT_TRUE(host_.state.dirty.load());
  EXPECT_STREQ(gtk_window_get_title(gtk_window_), "Essay * — Orlix Write");

  // Worker command: the result crosses back as an object.
  EXPECT_EQ(script(R"(const r = await __VELAR__.core.invoke('read_rich_clipboard');
                       return [typeof r.html, typeof r.text])"),
            R"(["string","string"])");

  // NAME and ARGS are each replaced once. A rejection arrives in the page as a plain string, which
  // the result's first element shows.
  const std::string rejection = R"(
      try { await __VELAR__.core.invoke(NAME, ARGS); return 'resolved'; }
      catch (error) { return [typeof error, error]; })";
  auto rejected = [&](const std::string& name, const std::string& args) {
    std::string body = rejection;
    body.replace(body.find("NAME"), 4, name);
    body.replace(body.find("ARGS"), 4, args);
    return script(body);
  };
  // An unknown command, a wrongly typed argument and an unavailable command are each refused with
  // text. None of them clears the dirty flag set above.
  EXPECT_EQ(rejected("'save_everything'", "{}"), R"(["string","Unknown host command: save_everything"])");
  EXPECT_EQ(rejected("'set_project_dirty'", "{dirty: 'yes', title: 'x'}"),
            R"(["string","set_project_dirty: argument \"dirty\" must be a boolean"])");
  EXPECT_EQ(rejected("'pick_project'", "undefined"),
            R"(["string","pick_project is not available in this version."])");
  EXPECT_TRUE(host_.state.dirty.load());

  EXPECT_EQ(script("return __VELAR__.window.getCurrentWindow().label"), "\"main\"");
  EXPECT_EQ(script("return await __VELAR__.window.getCurrentWindow().toggleMaximize()"), "null");
  // The bridge object and its core member are frozen for page scripts.
  EXPECT_EQ(script("return [Object.isFrozen(__VELAR__), Object.isFrozen(__VELAR__.core)]"), "[true,true]");
}

TEST_F(AppWindowTest, DirtyMainWindowIsHeldOncePerRequestUntilFinishClose) {
  ASSERT_EQ(script("return await __VELAR__.core.invoke('set_project_dirty', {dirty: true, title: 'x'})"),
            "null");
  // With the project dirty, each close request emits one event to the page, and the window stays
  // open.
  gtk_window_close(gtk_window_);
  ASSERT_TRUE(page_reaches("window.closeRequests", "1"));
  gtk_window_close(gtk_window_);
  ASSERT_TRUE(page_reaches("window.closeRequests", "2"));
  EXPECT_NE(gtk_window_, nullptr);
  // Objects cross from the page without their key order: compare as JSON.
  EXPECT_EQ(Json::parse(script("return window.lastEvent")),
            Json({{"event", "orlix-dirty-close"}, {"payload", nullptr}}));
  EXPECT_EQ(script("return window.closeRequests"), "2");

  // The editor answers with finish_close: the flag clears and the window goes
  // (taking the page with it, so nothing waits for the script).
  test::start_script(view_, "__VELAR__.core.invoke('finish_close', {});");
  // Closing is observed through the weak pointer becoming null.
  EXPECT_TRUE(test::loop_until([this] { return gtk_window_ == nullptr; }));
  EXPECT_FALSE(host_.state.dirty.load());
  // The platform no longer knows a window labelled "main" once it is closed.
  EXPECT_EQ(platform_->window("main"), nullptr);
}

TEST_F(AppWindowTest, CleanMainWindowClosesAtOnce) {
  // Without the dirty flag, a close request destroys the window with no event.
  gtk_window_close(gtk_window_);
  EXPECT_TRUE(test::loop_until([this] { return gtk_window_ == nullptr; }));
}

TEST_F(AppWindowTest, PagesAreASecureContextUnderThePolicy) {
  // The inline script did not run, and the app origin counts as a secure context.
  EXPECT_EQ(script("return [typeof window.inlineRan, isSecureContext, location.origin]"),
            R"(["undefined",true,"orlix://app"])");
  // WebCrypto digest is used as a probe that secure-context APIs work on these pages.
  EXPECT_EQ(script(R"(const digest = await crypto.subtle.digest('SHA-256', new TextEncoder().encode('abc'));
                       return Array.from(new Uint8Array(digest), (b) => b.toString(16).padStart(2, '0')).join(''))"),
            "\"ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad\"");
  // Relative references resolve against /editor/ and fetch reads the table.
  EXPECT_EQ(script("return (await (await fetch('../assets/i18n/hr.json')).json()).greeting"), "\"Dobar dan\"");
  // localStorage works within the page even though the context has no folders.
  EXPECT_EQ(script(R"(localStorage.setItem('orlix-test', 'kept'); return localStorage.getItem('orlix-test'))"),
            "\"kept\"");
  // A path missing from the asset table answers 404 as plain text.
  EXPECT_EQ(script(R"(const r = await fetch('missing.js'); return [r.status, r.headers.get('content-type')])"),
            R"([404,"text/plain"])");
  // The page's response carries a content policy whose seventh directive limits scripts to the
  // app's own origin.
  EXPECT_EQ(script(R"(const r = await fetch('index-tessel.html');
                       return [r.headers.get('content-type'), r.headers.get('content-security-policy').split('; ')[6]])"),
            R"(["text/html","script-src 'self'"])");
  EXPECT_EQ(script("return [typeof document.caretPositionFromPoint, typeof requestIdleCallback]"),
            R"(["function","function"])");
}

TEST_F(AppWindowTest, LinksForNewWindowsGoToTheSystemOpener) {
  const std::string click = R"(document.getElementById(ID).dispatchEvent(new MouseEvent('click',
      Object.assign({bubbles: true, cancelable: true, button: 0}, INIT))); return 1)";
  auto click_on = [&](const std::string& id, const std::string& init) {
    std::string body = click;
    body.replace(body.find("ID"), 2, "'" + id + "'");
    body.replace(body.find("INIT"), 4, init);
    return script(body);
  };
  // Each of these clicks must stay away from the opener: a non-web URL, a cancelled click, a
  // modifier the browser keeps, or a non-primary button.
  EXPECT_EQ(click_on("file", "{}"), "1");                  // not a web address
  EXPECT_EQ(click_on("cancelled", "{}"), "1");             // the page cancelled it
  EXPECT_EQ(click_on("blank", "{altKey: true}"), "1");     // Alt is the browser's own
  EXPECT_EQ(click_on("blank", "{metaKey: true}"), "1");
  EXPECT_EQ(click_on("blank", "{button: 1}"), "1");        // not the primary button
  EXPECT_EQ(click_on("blank", "{}"), "1");                 // target _blank
  // Only the plain primary click on the _blank link reaches the opener.
  ASSERT_TRUE(test::loop_until([this] { return opened().size() == 1; }));
  // A Ctrl click on a same-window link is also handed to the opener.
  ASSERT_EQ(script(R"(document.getElementById('plain').dispatchEvent(new MouseEvent('click',
                        {bubbles: true, cancelable: true, button: 0, ctrlKey: true}));
                      return 1)"),
            "1");
  ASSERT_TRUE(test::loop_until([this] { return opened().size() == 2; }));
  EXPECT_EQ(opened(), (std::vector<std::string>{"https://example.org/blank", "https://example.org/plain"}));
  // Neither click navigated the page itself.
  EXPECT_EQ(script("return location.href"), "\"orlix://app/editor/index-tessel.html\"");

  // The opener service itself refuses other schemes.
  EXPECT_EQ(script(R"(try { await __VELAR__.opener.openUrl('file:///etc/passwd'); return 'opened'; }
                       catch (error) { return error.startsWith('Only web (http, https)'); })"),
            "true");
}

TEST_F(AppWindowTest, MainFrameStaysOnTheAppsPages) {
  // window.open yields null instead of opening a window.
  EXPECT_EQ(script("return window.open('https://example.org/') === null"), "true");
  // Neither the ordinary link nor the file: navigation may move the main frame.
  script("document.getElementById('plain').click(); return 1");  // an ordinary link
  script("location.href = 'file:///etc/hostname'; return 1");
  // Waits for any load those attempts started, so the checks below see the final location.
  test::loop_until([this] { return !webkit_web_view_is_loading(view_); });
  EXPECT_EQ(script("return [location.href, typeof __VELAR__]"),
            R"(["orlix://app/editor/index-tessel.html","object"])");
  EXPECT_STREQ(webkit_web_view_get_uri(view_), "orlix://app/editor/index-tessel.html");
}

TEST_F(AppWindowTest, ForeignPagesGetNoBridgeAndTheirRequestsAreRefused) {
  // A page outside the app's scheme is loaded into the same view.
  webkit_web_view_load_html(view_, "<p>not ours</p>", "about:blank");
  ASSERT_TRUE(test::loop_until([this] {
    return !webkit_web_view_is_loading(view_) && script("return document.body.textContent") == "\"not ours\"";
  }));
  // The foreign page gets no bridge object, and its raw message is answered with a refusal in JSON
  // text.
  EXPECT_EQ(script(R"(return [typeof window.__VELAR__,
      await window.webkit.messageHandlers.velar.postMessage(
          JSON.stringify({cmd: 'set_project_dirty', args: {dirty: true, title: 'pwned'}}))])"),
            R"(["undefined","{\"ok\":false,\"error\":\"Host requests are accepted only from the app's own pages.\"}"])");
  // The refused request changed neither the dirty flag nor the window title.
  EXPECT_FALSE(host_.state.dirty.load());
  EXPECT_STREQ(gtk_window_get_title(gtk_window_), "Orlix Write");
}

TEST_F(AppWindowTest, EventsReachListenersUntilTheyUnlisten) {
  // listen resolves to a function that stops that listener.
  ASSERT_EQ(script(R"(window.seen = [];
      window.stop = await __VELAR__.event.listen('orlix-test', (event) => window.seen.push(event));
      await __VELAR__.event.listen('orlix-sentinel', () => { window.sentinel = true; });
      return typeof window.stop)"),
            "\"function\"");
  // Events are sent to the window by its label.
  platform_->emit_event("main", "orlix-test", Json{{"n", 1}});
  ASSERT_TRUE(page_reaches("window.seen.length", "1"));
  EXPECT_EQ(Json::parse(script("return window.seen[0]")),
            Json({{"event", "orlix-test"}, {"payload", {{"n", 1}}}}));

  // After stop(), the second test event must not be recorded.
  script("window.stop(); return 1");
  platform_->emit_event("main", "orlix-test", Json{{"n", 2}});
  platform_->emit_event("main", "orlix-sentinel", nullptr);
  // The sentinel is sent after the second event and awaited, so the length check runs after that
  // event would have arrived.
  ASSERT_TRUE(page_reaches("window.sentinel === true", "true"));
  EXPECT_EQ(script("return window.seen.length"), "1");
}

}  // namespace
}  // namespace orlix
