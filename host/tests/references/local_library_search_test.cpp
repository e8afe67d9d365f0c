// The local library search against a small server on the loopback interface
// (an ephemeral port): the exact request, the answers it understands, the
// three failure codes, the 4-second receiving window and the 4 MiB bound.
// The command itself is checked where nothing listens on the library's port.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>

#include "app/command_table.h"
#include "app/host_context.h"
#include "references/local_library_search.h"
#include "references/references_commands.h"

namespace orlix::test {
namespace {

using Clock = std::chrono::steady_clock;

// Accepts one connection, reads the request up to its empty line, keeps it
// and hands the connection to `answer`; closes it afterwards. The server
// stops waiting once the test has finished with it.
class FakeLibrary {
 public:
  using Answer = std::function<void(int client, const std::atomic<bool>& stop)>;

  explicit FakeLibrary(Answer answer) : answer_(std::move(answer)) {
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int yes = 1;
    ::setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    // A backlog of 4; serve accepts only one connection.
    if (::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(listener_, 4) != 0) {
      throw std::runtime_error("the fake library cannot listen");
    }
    socklen_t size = sizeof address;
    ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &size);
    port_ = ntohs(address.sin_port);
    thread_ = std::thread([this] { serve(); });
  }

  // stop_ is set before join so that serve's polling and any hold loop both end. Without it, join
  // would wait for a connection that may never come. The listener is closed only after the thread
  // that polls it has ended.
  ~FakeLibrary() {
    stop_ = true;
    thread_.join();
    ::close(listener_);
  }

  std::uint16_t port() const { return port_; }
  // The request as received; complete once the search has returned, since
  // the answer is only sent after it.
  std::string request() const {
    // served_ is set only after the request has been read, so asking before any connection gives
    // an error rather than an empty text.
    if (!served_) throw std::logic_error("no request has been served yet");
    return request_;
  }

 private:
  void serve() {
    pollfd waiting{listener_, POLLIN, 0};
    // Waits in 50 ms slices, so a stop is noticed even if no client ever connects.
    while (!stop_ && ::poll(&waiting, 1, 50) == 0) {
    }
    if (stop_) return;
    const int client = ::accept(listener_, nullptr, nullptr);
    if (client < 0) return;
    char chunk[1024];
    // Reads until the blank line that ends the header, or until the client closes; the request has
    // no body.
    while (request_.find("\r\n\r\n") == std::string::npos) {
      const ssize_t got = ::recv(client, chunk, sizeof chunk, 0);
      if (got <= 0) break;
      request_.append(chunk, static_cast<std::size_t>(got));
    }
    // Set before answering, so request() can be read as soon as the search returns.
    served_ = true;
    answer_(client, stop_);
    ::close(client);
  }

  Answer answer_;
  int listener_ = -1;
  std::uint16_t port_ = 0;
  std::thread thread_;
  // Shared with the answer function, which watches it to know when to let the connection go.
  std::atomic<bool> stop_{false};
  std::atomic<bool> served_{false};
  std::string request_;
};

void send_text(int client, const std::string& text) {
  std::size_t done = 0;
  while (done < text.size()) {
    // MSG_NOSIGNAL turns a send on a closed connection into an error return instead of a SIGPIPE
    // that would end the test. A partial send is continued from where it stopped.
    const ssize_t sent = ::send(client, text.data() + done, text.size() - done, MSG_NOSIGNAL);
    if (sent <= 0) return;
    done += static_cast<std::size_t>(sent);
  }
}

FakeLibrary::Answer replies(std::string response) {
  // The response is captured by value, so the function keeps it after the caller's string is gone.
  return [response](int client, const std::atomic<bool>&) { send_text(client, response); };
}

// Keeps the connection open, doing nothing, until the test is over.
void hold(const std::atomic<bool>& stop) {
  while (!stop) std::this_thread::sleep_for(std::chrono::milliseconds(20));
}

// A 200 answer with a JSON body and no Content-Length; the body ends when the connection closes,
// as HTTP/1.0 allows.
std::string ok(const std::string& body) { return "HTTP/1.0 200 OK\r\nContent-Type: application/json\r\n\r\n" + body; }

Json objects(int count) {
  Json list = Json::array();
  // Objects with the ids item0, item1 and so on, which the response test matches by index.
  for (int i = 0; i < count; ++i) list.push_back({{"id", "item" + std::to_string(i)}, {"title", "Title " + std::to_string(i)}});
  return list;
}

// The failure code of a search, or "" when it succeeded.
std::string code_of(std::string_view query, std::uint16_t port) {
  // Only LibrarySearchError is caught; any other exception escapes and fails the test.
  try {
    search_local_library(query, port);
    return "";
  } catch (const LibrarySearchError& error) {
    return error.what();
  }
}

TEST(LocalLibraryRequest, FormEncodesTheQueryIntoTheRequestTargetOnly) {
  struct Case {
    std::string query;
    std::string encoded;
  };
  // Letters, digits and - _ . * stay as they are, and a space becomes +. Every other byte,
  // including each UTF-8 byte and the reserved = ? # / % +, becomes %XX in upper-case hex. The
  // last case shows CR and LF are encoded too, so a query cannot add header lines.
  const Case cases[] = {
      {"", ""},
      {"plain-Text_1.5*", "plain-Text_1.5*"},
      {"climate change", "climate+change"},
      {"Šokac čaj & đak", "%C5%A0okac+%C4%8Daj+%26+%C4%91ak"},
      {"a=b?c#d/e%f+g", "a%3Db%3Fc%23d%2Fe%25f%2Bg"},
      {"x HTTP/1.1\r\nHost: elsewhere\r\n\r\n", "x+HTTP%2F1.1%0D%0AHost%3A+elsewhere%0D%0A%0D%0A"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(form_encode(c.query), c.encoded) << c.query;
    // limit=26 asks for one item more than the 25 returned, so a 26th item shows that more exist.
    // The Host header names the default port.
    EXPECT_EQ(library_request(c.query),
              "GET /api/users/0/items/top?format=csljson&limit=26&q=" + c.encoded +
                  " HTTP/1.0\r\nHost: 127.0.0.1:23119\r\nZotero-API-Version: 3\r\nConnection: close\r\n\r\n");
  }
}

TEST(LocalLibraryResponse, AnswersAndFailuresByTheirForm) {
  struct Case {
    const char* name;
    std::string response;
    std::string code;  // "" for an answer
    std::size_t items;
    bool more;
  };
  const Json thirty = objects(30);
  Json mixed = objects(25);
  for (const char* text : {"a", "b", "c"}) mixed.push_back(text);
  // Only objects count: 30 or 26 objects give 25 items with more set, while 25 objects and three
  // texts give 25 items without it. 403 means the API is switched off, and any other status or a
  // missing status word means unavailable. A body or header of the wrong form, including non-UTF-8
  // bytes or an encoded surrogate, means invalid.
  const Case cases[] = {
      {"object with 30 items", ok(Json{{"items", thirty}}.dump()), "", 25, true},
      {"list of 25 objects and 3 texts", ok(mixed.dump()), "", 25, false},
      {"exactly 26 objects", ok(objects(26).dump()), "", 25, true},
      {"empty list", ok("[]"), "", 0, false},
      {"forbidden", "HTTP/1.0 403 Forbidden\r\n\r\nno", kLibraryApiDisabled, 0, false},
      {"server error", "HTTP/1.0 500 Internal Server Error\r\n\r\n[]", kLibraryUnavailable, 0, false},
      {"no status word", "HTTP/1.0\r\n\r\n[]", kLibraryUnavailable, 0, false},
      {"body not JSON", ok("<html>not json</html>"), kLibraryResponseInvalid, 0, false},
      {"body a number", ok("42"), kLibraryResponseInvalid, 0, false},
      {"items not a list", ok(R"({"items":{"a":1}})"), kLibraryResponseInvalid, 0, false},
      {"object without items", ok(R"({"total":3})"), kLibraryResponseInvalid, 0, false},
      {"no separator", "HTTP/1.0 200 OK\r\n[]", kLibraryResponseInvalid, 0, false},
      {"too short", "HTT", kLibraryResponseInvalid, 0, false},
      {"header not UTF-8", "HTTP/1.0 200 OK\r\nX-Name: \xC3\x28\r\n\r\n[]", kLibraryResponseInvalid, 0, false},
      {"surrogate in header", "HTTP/1.0 200 OK\r\nX: \xED\xA0\x80\r\n\r\n[]", kLibraryResponseInvalid, 0, false},
      {"UTF-8 header", "HTTP/1.0 200 OK\r\nX-Name: Šokac\r\n\r\n[]", "", 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A case expecting a code fails inside the try if parsing succeeds. A case expecting an answer
    // fails in the catch, since its expected code is empty.
    try {
      const Json answer = parse_library_response(c.response);
      EXPECT_EQ(c.code, "");
      ASSERT_EQ(answer.at("items").size(), c.items);
      EXPECT_EQ(answer.at("more"), c.more);
      for (std::size_t i = 0; i < c.items; ++i) EXPECT_EQ(answer["items"][i].at("id"), "item" + std::to_string(i));
    } catch (const LibrarySearchError& error) {
      EXPECT_EQ(error.what(), c.code);
    }
  }
}

TEST(LocalLibrarySearch, SendsTheRequestAndReturnsItemsUnchanged) {
  const Json item = {{"id", "x1"}, {"type", "book"}, {"title", "Čitanka"}, {"author", {{{"literal", "Zavod"}}}}};
  Json body = {{"items", Json::array({item})}};
  FakeLibrary server(replies(ok(body.dump())));
  // Items come back exactly as sent, with more false since only one item arrived.
  const Json answer = search_local_library("Čitanka 2021", server.port());
  EXPECT_EQ(answer, (Json{{"items", Json::array({item})}, {"more", false}}));
  // Compared with library_request for the server's own port, since the Host header names the port.
  EXPECT_EQ(server.request(), library_request("Čitanka 2021", server.port()));
  EXPECT_NE(server.request().find("q=%C4%8Citanka+2021 HTTP/1.0\r\n"), std::string::npos);
}

TEST(LocalLibrarySearch, ReportsServerFailuresByCode) {
  {
    FakeLibrary server(replies("HTTP/1.0 403 Forbidden\r\nContent-Length: 0\r\n\r\n"));
    EXPECT_EQ(code_of("x", server.port()), kLibraryApiDisabled);
  }
  {
    FakeLibrary server(replies(ok("this is not JSON")));
    EXPECT_EQ(code_of("x", server.port()), kLibraryResponseInvalid);
  }
  {
    FakeLibrary server(replies(ok(Json{{"items", objects(30)}}.dump())));
    const Json answer = search_local_library("x", server.port());
    EXPECT_EQ(answer["items"].size(), 25u);
    EXPECT_TRUE(answer["more"].get<bool>());
  }
  {
    // Closed at once without a word.
    FakeLibrary server([](int, const std::atomic<bool>&) {});
    // An empty reply is too short to be a response, so it is invalid rather than unavailable.
    EXPECT_EQ(code_of("x", server.port()), kLibraryResponseInvalid);
  }
}

TEST(LocalLibrarySearch, StopsReadingPastFourMebibytes) {
  // The header, the brackets and kLocalLibraryResponseLimit spaces together exceed the bound.
  const std::string big = ok("[" + std::string(kLocalLibraryResponseLimit, ' ') + "]");
  FakeLibrary server([&big](int client, const std::atomic<bool>& stop) {
    send_text(client, big);
    // Holding the connection open means the search cannot stop at end of stream; it must stop at
    // the bound. Doing so reports invalid, not the unavailable a time-out gives.
    hold(stop);
  });
  EXPECT_EQ(code_of("x", server.port()), kLibraryResponseInvalid);
}

TEST(LocalLibrarySearch, ServersThatHoldTheAnswerFailAfterTheReadingWindow) {
  struct Case {
    const char* name;
    FakeLibrary::Answer answer;
  };
  const Case cases[] = {
      {"silent after the request", [](int, const std::atomic<bool>& stop) { hold(stop); }},
      {"header sent, then nothing",
       [](int client, const std::atomic<bool>& stop) {
         send_text(client, "HTTP/1.0 200 OK\r\n\r\n[");
         hold(stop);
       }},
      // Every byte comes well within a read's own time-out, but the whole
      // answer never does.
      {"a byte every 300 ms",
       [](int client, const std::atomic<bool>& stop) {
         // About 13 spaces arrive within 4 seconds, and the body never ends.
         send_text(client, "HTTP/1.0 200 OK\r\n\r\n");
         while (!stop) {
           send_text(client, " ");
           std::this_thread::sleep_for(std::chrono::milliseconds(300));
         }
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeLibrary server(c.answer);
    const auto start = Clock::now();
    EXPECT_EQ(code_of("x", server.port()), kLibraryUnavailable);
    const auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
    // 3,900 ms leaves 100 ms of slack below the 4-second window.
    EXPECT_GE(waited, 3900);  // the window was given in full
    EXPECT_LT(waited, 20000);  // and not more than once over
  }
}

TEST(LocalLibrarySearch, NothingListeningIsUnavailable) {
  // Binding to port 0 without listening takes a free port. Once the socket is closed nothing
  // listens there, so connecting is refused.
  int probe = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address);
  socklen_t size = sizeof address;
  ::getsockname(probe, reinterpret_cast<sockaddr*>(&address), &size);
  const std::uint16_t port = ntohs(address.sin_port);
  ::close(probe);  // a port that was free a moment ago and has no listener
  EXPECT_EQ(code_of("x", port), kLibraryUnavailable);
}

TEST(SearchLocalZoteroCommand, FailsWithTheCodeAsItsWholeText) {
  CommandTable table = declare_host_commands();
  register_references_commands(table);
  HostContext host;
  const CallOutcome outcome = table.call("search_local_zotero", {{"query", "anything"}}, CallContext{"main", host});
  // The command uses the library's fixed port, so if a library is really running on this machine
  // the failure check cannot be made, and the test is skipped.
  if (outcome.ok) GTEST_SKIP() << "a reference library answers on port 23119 of this machine";
  EXPECT_EQ(outcome.error, kLibraryUnavailable);
  const CallOutcome refused = table.call("search_local_zotero", {{"query", 5}}, CallContext{"main", host});
  EXPECT_FALSE(refused.ok);
  // A non-string query is refused by the argument check, and the message names the argument.
  EXPECT_EQ(refused.error, "search_local_zotero: argument \"query\" must be a string");
}

}  // namespace
}  // namespace orlix::test
