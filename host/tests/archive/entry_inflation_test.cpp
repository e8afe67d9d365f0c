// decompress_package_entry: limits, Base64, raw inflation and the size check,
// directly and through the command table.
#include <gtest/gtest.h>

#include "app/command_table.h"
#include "app/host_context.h"
#include "archive/archive_commands.h"
#include "archive/base64.h"
#include "archive/entry_inflation.h"
#include "zip_fixture.h"

namespace orlix::test {
namespace {

std::string b64(const std::string& bytes) {
  return base64_encode(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
}

// This helper assumes a successful entry; callers use it only after asserting that base64 holds a
// value.
std::string text_of(const DecompressedEntry& entry) {
  const std::vector<std::uint8_t> bytes = base64_decode(*entry.base64).bytes;
  return std::string(bytes.begin(), bytes.end());
}

TEST(EntryInflation, Cases) {
  std::string content;
  for (int i = 0; i < 5000; ++i) content += "line " + std::to_string(i) + " of a carried-over media entry\n";
  ASSERT_GT(content.size(), 3u * 32 * 1024);  // several passes through the output buffer
  // raw_deflate writes a stream with no zlib header, which is the form the decoder is given in
  // every case except the one that adds a header.
  const std::string deflated = raw_deflate(content);
  std::string corrupt = deflated;
  corrupt[0] = static_cast<char>(0x07);  // final block of the reserved type 3

  struct Case {
    const char* name;
    std::string encoded;
    std::uint64_t size;
    std::optional<std::string> content;  // expected output, else...
    // An empty message means that any non-empty error other than the size message is accepted; see
    // the branch below.
    std::string message;                 // ...the expected message ("" = any non-empty)
  };
  // The two 128 MiB cases show the limit is inclusive: 134,217,728 (128 × 1024 × 1024) gets past
  // the limit and fails only on the size check, while one byte more is refused as too large.
  const Case cases[] = {
      {"valid", b64(deflated), content.size(), content, ""},
      {"empty entry", b64(raw_deflate("")), 0, std::string(), ""},
      {"size one larger", b64(deflated), content.size() + 1, std::nullopt, "Damaged archive entry size."},
      {"size one smaller", b64(deflated), content.size() - 1, std::nullopt, "Damaged archive entry size."},
      {"size zero for content", b64(deflated), 0, std::nullopt, "Damaged archive entry size."},
      {"corrupt deflate", b64(corrupt), content.size(), std::nullopt, "invalid block type"},
      {"truncated deflate", b64(deflated.substr(0, deflated.size() / 2)), content.size(), std::nullopt, ""},
      {"zlib header instead of raw", b64(std::string("\x78\x9c", 2) + deflated), content.size(), std::nullopt, ""},
      {"bad Base64 character", "QUJD*A==", 3, std::nullopt, ""},
      {"Base64 without padding", b64(deflated).substr(0, b64(deflated).find('=')), content.size(), std::nullopt, ""},
      {"size above 128 MiB", b64(deflated), 134'217'729, std::nullopt, "The project archive entry is too large."},
      {"size of exactly 128 MiB passes the limit", b64(deflated), 134'217'728, std::nullopt,
       "Damaged archive entry size."},
  };
  for (const Case& c : cases) {
    const DecompressedEntry out = decompress_package_entry(c.encoded, c.size);
    // Cases with expected content must succeed and round-trip; all other cases must fail with no
    // output.
    if (c.content) {
      ASSERT_TRUE(out.base64.has_value()) << c.name << ": " << out.error;
      EXPECT_EQ(text_of(out), *c.content) << c.name;
    } else {
      EXPECT_FALSE(out.base64.has_value()) << c.name;
      if (c.message.empty()) {
        EXPECT_FALSE(out.error.empty()) << c.name;
        // This keeps failures such as damaged deflate data or bad Base64 from being passed off as
        // a size mismatch.
        EXPECT_NE(out.error, "Damaged archive entry size.") << c.name;
      } else {
        EXPECT_EQ(out.error, c.message) << c.name;
      }
    }
  }
}

TEST(EntryInflation, EncodedTextLongerThanTheLimitIsRefusedUnread) {
  // At exactly the limit the text is read and fails for another reason, since its zero decoded
  // bytes are no deflate stream; one character more must be refused before any decoding.
  std::string encoded(kMaxEncodedEntryChars, 'A');  // valid Base64 of zero bytes
  DecompressedEntry at_limit = decompress_package_entry(encoded, 10);
  EXPECT_NE(at_limit.error, "The project archive entry is too large.");
  EXPECT_FALSE(at_limit.error.empty());
  encoded.push_back('A');
  EXPECT_EQ(decompress_package_entry(encoded, 10).error, "The project archive entry is too large.");
}

// A deflate stream that is flushed after `content` and then runs into bytes
// that are no valid block: whoever reads past the content meets an error.
std::string flushed_then_garbage(const std::string& content) {
  z_stream stream{};
  // Window bits of -15 select raw deflate with no zlib header or trailer, matching what
  // decompress_package_entry expects.
  EXPECT_EQ(deflateInit2(&stream, 6, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY), Z_OK);
  // deflateBound bounds a finished stream; the 16 extra bytes leave headroom for the flush marker.
  std::string out(deflateBound(&stream, content.size()) + 16, '\0');
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(content.data()));
  stream.avail_in = static_cast<uInt>(content.size());
  stream.next_out = reinterpret_cast<Bytef*>(out.data());
  stream.avail_out = static_cast<uInt>(out.size());
  // A full flush writes out all the input and byte-aligns it without writing a final block, so the
  // stream never ends and deflate returns Z_OK, not Z_STREAM_END.
  EXPECT_EQ(deflate(&stream, Z_FULL_FLUSH), Z_OK);
  out.resize(stream.total_out);
  deflateEnd(&stream);
  // total_out trims the buffer to the bytes actually written before the 0xff bytes are appended.
  return out + std::string(8, '\xff');
}

TEST(EntryInflation, ReadingStopsOneBytePastTheDeclaredSize) {
  const std::string content(4000, 'a');
  const std::string encoded = b64(flushed_then_garbage(content));
  // Declared smaller than the content: stopped before the garbage, so only the size is wrong.
  EXPECT_EQ(decompress_package_entry(encoded, 1000).error, "Damaged archive entry size.");
  // Declared as the whole content: the reader looks for the stream's end and meets the garbage.
  const DecompressedEntry past = decompress_package_entry(encoded, content.size());
  EXPECT_FALSE(past.base64.has_value());
  EXPECT_FALSE(past.error.empty());
  // The failure must come from the inflater, not from the size comparison, which shows the reader
  // went on past the declared size.
  EXPECT_NE(past.error, "Damaged archive entry size.");
}

TEST(EntryInflation, TheCommandTakesWholeByteCountsOnly) {
  // The archive command is registered into a table that already holds the declared host commands.
  CommandTable table = declare_host_commands();
  register_archive_commands(table);
  HostContext host;
  const CallContext context{"main", host};
  const std::string encoded = b64(raw_deflate("hello"));

  // A signed, an unsigned and a whole floating-point 5 are all accepted as the same byte count.
  for (const Json& size : {Json(5), Json(5u), Json(5.0)}) {
    const CallOutcome outcome = table.call("decompress_package_entry", {{"encoded", encoded}, {"size", size}}, context);
    ASSERT_TRUE(outcome.ok) << size.dump() << ": " << outcome.error;
    EXPECT_EQ(outcome.result, b64("hello"));
  }
  // A huge but whole number is reported against the size limit rather than as a malformed
  // argument.
  const CallOutcome huge = table.call("decompress_package_entry", {{"encoded", encoded}, {"size", 1e30}}, context);
  EXPECT_EQ(huge.error, "The project archive entry is too large.");
  const CallOutcome mismatch = table.call("decompress_package_entry", {{"encoded", encoded}, {"size", 6}}, context);
  EXPECT_EQ(mismatch.error, "Damaged archive entry size.");
  // Negative, fractional, string and null sizes must all fail with some message.
  for (const Json& size : {Json(-1), Json(4.5), Json("5"), Json(nullptr)}) {
    const CallOutcome outcome = table.call("decompress_package_entry", {{"encoded", encoded}, {"size", size}}, context);
    EXPECT_FALSE(outcome.ok) << size.dump();
    EXPECT_FALSE(outcome.error.empty()) << size.dump();
  }
}

}  // namespace
}  // namespace orlix::test
