// Raw DEFLATE through zlib, 32 KiB of output at a time, never more than one
// byte past the declared size, so a lying size cannot make us expand a bomb.
#include "archive/entry_inflation.h"

#include <zlib.h>

#include <algorithm>

#include "archive/base64.h"

namespace orlix {

namespace {

// Leaves `bytes` empty, so callers tell failure from success by testing `bytes` rather than by
// reading `error`.
InflatedEntry inflate_failure(std::string message) {
  InflatedEntry out;
  out.error = std::move(message);
  return out;
}

}  // namespace

InflatedEntry inflate_raw_entry(const std::uint8_t* data, std::size_t size, std::uint64_t declared) {
  z_stream stream{};
  // Negative window bits select raw DEFLATE with a 32 KiB window and no zlib or gzip header, which
  // matches how ZIP stores method-8 data.
  if (inflateInit2(&stream, -15) != Z_OK) {
    return inflate_failure(stream.msg ? stream.msg : "The inflater could not start.");
  }
  // zlib's input pointer is not const, but inflate only reads through it.
  stream.next_in = const_cast<Bytef*>(data);
  stream.avail_in = static_cast<uInt>(size);

  // Allowing one byte beyond the declared size shows that a stream is too long without inflating
  // the rest of it. For example, declared 10 gives a limit of 11; a stream that yields 11 bytes
  // stops the loop and then fails the size check. The UINT64_MAX case keeps the addition from
  // wrapping to zero.
  const std::uint64_t limit = declared == UINT64_MAX ? declared : declared + 1;
  std::vector<std::uint8_t> out;
  std::uint8_t buffer[32 * 1024];
  std::string error;
  while (out.size() < limit) {
    // Each round asks for at most the bytes still allowed, so `out` never grows past `limit`.
    const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(sizeof buffer, limit - out.size()));
    stream.next_out = buffer;
    stream.avail_out = static_cast<uInt>(want);
    const int status = inflate(&stream, Z_NO_FLUSH);
    // The bytes produced this round are the requested amount minus what zlib left unused in
    // `avail_out`.
    out.insert(out.end(), buffer, buffer + (want - stream.avail_out));
    // A stream that ends early still leaves here and is caught by the size check below.
    if (status == Z_STREAM_END) break;
    if (status == Z_OK) continue;
    // A buffer error with no input left means the compressed bytes ran out before the
    // end-of-stream marker.
    if (status == Z_BUF_ERROR && stream.avail_in == 0) {
      error = "The compressed data ends before the end of its stream.";
    } else {
      error = stream.msg ? stream.msg : zError(status);
    }
    break;
  }
  // This is reached on every path after a successful init, including errors and hitting the limit.
  inflateEnd(&stream);
  if (!error.empty()) return inflate_failure(error);
  if (out.size() != declared) return inflate_failure(kEntrySizeMismatch);
  InflatedEntry result;
  result.bytes = std::move(out);
  return result;
}

DecompressedEntry decompress_package_entry(std::string_view encoded, std::uint64_t declared) {
  DecompressedEntry out;
  // Both limits are checked before any decoding, so an oversized request costs no work.
  if (declared > kMaxInflatedEntryBytes || encoded.size() > kMaxEncodedEntryChars) {
    out.error = kEntryTooLarge;
    return out;
  }
  const Base64Decoded compressed = base64_decode(encoded);
  if (!compressed.ok) {
    out.error = compressed.error;
    return out;
  }
  const InflatedEntry inflated = inflate_raw_entry(compressed.bytes.data(), compressed.bytes.size(), declared);
  if (!inflated.bytes) {
    out.error = inflated.error;
    return out;
  }
  // The inflated bytes are returned in the same Base64 form in which they arrived.
  out.base64 = base64_encode(*inflated.bytes);
  return out;
}

}  // namespace orlix
