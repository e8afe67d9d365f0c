// The local library search over a plain POSIX socket: a non-blocking connect
// waited for with poll, a send time-out on the socket, and reads each given
// what is left of one 4-second window.
#include "references/local_library_search.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

namespace orlix {

namespace {

using Clock = std::chrono::steady_clock;
// Both connect_loopback and receive_all start their own deadline of this length. Sending is
// bounded separately by the 4-second SO_SNDTIMEO.
constexpr std::chrono::milliseconds kLimit{4000};
constexpr const char* kPath = "/api/users/0/items/top";

// Every failure leaves through here with one of the three code strings, and search_local_library
// lets them propagate.
[[noreturn]] void fail(const char* code) { throw LibrarySearchError(code); }

// Closes the socket on every way out.
class Socket {
 public:
  // SOCK_CLOEXEC keeps the descriptor out of programs started with exec. A failed socket() leaves
  // fd_ at -1, which connect_loopback turns into kLibraryUnavailable.
  Socket() : fd_(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {}
  ~Socket() {
    if (fd_ >= 0) ::close(fd_);
  }
  // Copying is deleted so that exactly one object closes the descriptor.
  Socket(const Socket&) = delete;
  Socket& operator=(const Socket&) = delete;
  int fd() const { return fd_; }

 private:
  int fd_;
};

// Clamped at 0, because a negative poll timeout would mean waiting without limit.
int remaining_ms(Clock::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
  return left > 0 ? static_cast<int>(left) : 0;
}

void connect_loopback(const Socket& socket, std::uint16_t port) {
  if (socket.fd() < 0) fail(kLibraryUnavailable);
  const int flags = ::fcntl(socket.fd(), F_GETFL, 0);
  // Non-blocking, so that connect returns EINPROGRESS at once and the wait can be bounded by poll.
  if (flags < 0 || ::fcntl(socket.fd(), F_SETFL, flags | O_NONBLOCK) < 0) fail(kLibraryUnavailable);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(socket.fd(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    if (errno != EINPROGRESS) fail(kLibraryUnavailable);
    const auto deadline = Clock::now() + kLimit;
    pollfd waiting{socket.fd(), POLLOUT, 0};
    int ready;
    // A poll interrupted by a signal is retried with only the time left, so interruptions do not
    // stretch the 4 seconds.
    do {
      ready = ::poll(&waiting, 1, remaining_ms(deadline));
    } while (ready < 0 && errno == EINTR);
    // 0 means the deadline passed; a negative value is a poll error other than EINTR.
    if (ready <= 0) fail(kLibraryUnavailable);
    int problem = 0;
    socklen_t size = sizeof problem;
    // Writability only says the attempt finished. SO_ERROR tells whether it succeeded; for
    // example, it is nonzero when nothing listens on the port.
    if (::getsockopt(socket.fd(), SOL_SOCKET, SO_ERROR, &problem, &size) != 0 || problem != 0) fail(kLibraryUnavailable);
  }
  // Blocking again: sends wait at most the socket's own time-out.
  if (::fcntl(socket.fd(), F_SETFL, flags) < 0) fail(kLibraryUnavailable);
  // This bounds each blocking send call to 4 seconds, not the whole send_all loop.
  timeval limit{4, 0};
  if (::setsockopt(socket.fd(), SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit) != 0) fail(kLibraryUnavailable);
}

void send_all(const Socket& socket, std::string_view bytes) {
  while (!bytes.empty()) {
    // MSG_NOSIGNAL makes a peer that closed the connection produce an error instead of a SIGPIPE
    // that would end the process.
    const ssize_t sent = ::send(socket.fd(), bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (sent < 0 && errno == EINTR) continue;
    // A timed-out send (-1) and a zero-byte send both fail, so the loop cannot spin.
    if (sent <= 0) fail(kLibraryUnavailable);
    bytes.remove_prefix(static_cast<std::size_t>(sent));
  }
}

std::string receive_all(const Socket& socket) {
  std::string received;
  char chunk[8192];
  // One deadline covers the whole answer: each poll waits only for what is left, so a server that
  // trickles bytes is still stopped after 4 seconds.
  const auto deadline = Clock::now() + kLimit;
  for (;;) {
    const int left = remaining_ms(deadline);
    if (left == 0) fail(kLibraryUnavailable);
    pollfd waiting{socket.fd(), POLLIN, 0};
    const int ready = ::poll(&waiting, 1, left);
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) fail(kLibraryUnavailable);
    // The socket is blocking again, but poll reported data, so recv returns without waiting.
    const ssize_t got = ::recv(socket.fd(), chunk, sizeof chunk, 0);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) fail(kLibraryUnavailable);
    // End of stream marks the end of the answer, which the request's "Connection: close" asks the
    // server to give after responding.
    if (got == 0) return received;
    received.append(chunk, static_cast<std::size_t>(got));
    // Checked after each chunk, so at most the limit plus 8192 bytes are ever held.
    if (received.size() > kLocalLibraryResponseLimit) fail(kLibraryResponseInvalid);
  }
}

// Well-formed UTF-8: no stray continuation bytes, no overlong forms, no
// surrogates, nothing above U+10FFFF.
bool is_utf8(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size()) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (byte < 0x80) {
      ++i;
      continue;
    }
    std::size_t length;
    std::uint32_t code;
    // 0xC0 and 0xC1 are refused because they can only begin overlong two-byte forms; 0xF5 and
    // above would exceed U+10FFFF.
    if (byte >= 0xC2 && byte <= 0xDF) {
      length = 2;
      code = byte & 0x1Fu;
    } else if (byte >= 0xE0 && byte <= 0xEF) {
      length = 3;
      code = byte & 0x0Fu;
    } else if (byte >= 0xF0 && byte <= 0xF4) {
      length = 4;
      code = byte & 0x07u;
    } else {
      return false;
    }
    if (i + length > text.size()) return false;
    for (std::size_t k = 1; k < length; ++k) {
      const auto next = static_cast<unsigned char>(text[i + k]);
      if ((next & 0xC0u) != 0x80u) return false;
      code = (code << 6) | (next & 0x3Fu);
    }
    // For example, E0 80 80 decodes to 0, below 0x800, so it is refused as overlong; ED A0 80
    // decodes to 0xD800, a surrogate.
    if ((length == 3 && (code < 0x800 || (code >= 0xD800 && code <= 0xDFFF))) ||
        (length == 4 && (code < 0x10000 || code > 0x10FFFF))) {
      return false;
    }
    i += length;
  }
  return true;
}

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; }

// The second white-space-separated word of the status line, or "".
std::string status_of(std::string_view header) {
  // Only the first line is examined, without its CR, so "HTTP/1.0 200 OK\r" yields "200".
  std::string_view line = header.substr(0, header.find('\n'));
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  std::size_t i = 0;
  for (int word = 0; word < 2; ++word) {
    while (i < line.size() && is_space(line[i])) ++i;
    const std::size_t start = i;
    while (i < line.size() && !is_space(line[i])) ++i;
    // A status line with a single word yields "", because start equals i at the line's end.
    if (word == 1) return std::string(line.substr(start, i - start));
  }
  return {};
}

}  // namespace

std::string form_encode(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  // In the worst case every byte becomes three characters.
  out.reserve(text.size() * 3);
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    const bool plain = (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') || (byte >= '0' && byte <= '9') ||
                       byte == '-' || byte == '.' || byte == '_' || byte == '*';
    if (plain) {
      out.push_back(c);
    } else if (byte == ' ') {
      out.push_back('+');
    } else {
      out.push_back('%');
      out.push_back(kHex[byte >> 4]);
      out.push_back(kHex[byte & 0x0F]);
    }
  }
  return out;
}

std::string library_request(std::string_view query, std::uint16_t port) {
  std::string request = "GET ";
  request += kPath;
  // 26 is one more than the 25 items shown, which lets parse_library_response report whether more
  // exist.
  request += "?format=csljson&limit=26&q=";
  request += form_encode(query);
  request += " HTTP/1.0\r\n";
  request += "Host: 127.0.0.1:" + std::to_string(port) + "\r\n";
  request += "Zotero-API-Version: 3\r\n";
  request += "Connection: close\r\n";
  request += "\r\n";
  return request;
}

nlohmann::json parse_library_response(std::string_view response) {
  // Checked here too, so a response passed in directly gets the same bound as one read by
  // receive_all.
  if (response.size() > kLocalLibraryResponseLimit) fail(kLibraryResponseInvalid);
  const std::size_t end = response.find("\r\n\r\n");
  if (end == std::string_view::npos) fail(kLibraryResponseInvalid);
  const std::string_view header = response.substr(0, end);
  if (!is_utf8(header)) fail(kLibraryResponseInvalid);
  const std::string status = status_of(header);
  if (status == "403") fail(kLibraryApiDisabled);
  // Any other status, including an empty one from a malformed status line, counts as unavailable.
  if (status != "200") fail(kLibraryUnavailable);
  // With exceptions turned off, bad JSON yields a discarded value instead of a throw, and is
  // mapped to kLibraryResponseInvalid.
  const nlohmann::json body = nlohmann::json::parse(response.substr(end + 4), nullptr, false);
  if (body.is_discarded()) fail(kLibraryResponseInvalid);
  const nlohmann::json* list = nullptr;
  // Accepts either a bare array or an object whose "items" is an array.
  if (body.is_object()) {
    const auto found = body.find("items");
    if (found == body.end() || !found->is_array()) fail(kLibraryResponseInvalid);
    list = &*found;
  } else if (body.is_array()) {
    list = &body;
  } else {
    fail(kLibraryResponseInvalid);
  }
  nlohmann::json items = nlohmann::json::array();
  std::size_t objects = 0;
  for (const auto& element : *list) {
    // Elements that are not objects are neither shown nor counted.
    if (!element.is_object()) continue;
    ++objects;
    if (items.size() < kLocalLibraryShownItems) items.push_back(element);
  }
  // For example, 26 objects give 25 items with more true, while exactly 25 give more false.
  return {{"items", std::move(items)}, {"more", objects > kLocalLibraryShownItems}};
}

nlohmann::json search_local_library(std::string_view query, std::uint16_t port) {
  const std::string request = library_request(query, port);
  // The Socket closes the connection on return and on every throw.
  const Socket socket;
  connect_loopback(socket, port);
  send_all(socket, request);
  return parse_library_response(receive_all(socket));
}

}  // namespace orlix
