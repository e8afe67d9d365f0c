// pick_attachment: kinds, their filters and extensions, and what the editor
// receives for a chosen file.
#include <algorithm>

#include "project_test_host.h"

namespace orlix::test {
namespace {

using PickAttachment = ProjectHostTest;

TEST_F(PickAttachment, EachKindOffersItsFilterAndAcceptsOnlyItsExtensions) {
  // Every kind is tried with every file in `all`, so each kind meets both its own extensions and
  // all the others. Icon reuses the image filter and list, so the two kinds must behave the same.
  const struct {
    std::string kind, filter;
    std::vector<std::string> extensions;
  } kinds[] = {
      {"image", "Images", {"png", "jpg", "jpeg", "webp", "gif", "svg", "bmp"}},
      {"icon", "Images", {"png", "jpg", "jpeg", "webp", "gif", "svg", "bmp"}},
      {"audio", "Audio", {"mp3", "wav", "ogg", "m4a"}},
      {"video", "Video", {"mp4", "webm", "mov", "m4v"}},
      {"csl", "CSL-JSON", {"json"}},
  };
  // "txt" belongs to no kind, so every kind must refuse it.
  const std::vector<std::string> all = {"png", "jpg", "jpeg", "webp", "gif", "svg", "bmp", "mp3", "wav",
                                        "ogg", "m4a", "mp4", "webm", "mov", "m4v", "json", "txt"};
  // Each file holds its own extension as its bytes, so the expected base64 and size follow from
  // the name. For example, "f.jpeg" holds "jpeg" and has size 4.
  for (const std::string& extension : all) write_file(docs_ / ("f." + extension), extension);

  for (const auto& k : kinds) {
    SCOPED_TRACE(k.kind);
    for (const std::string& extension : all) {
      // The answer is queued before the call, and each call consumes exactly one answer.
      dialogs_.answer(docs_ / ("f." + extension));
      const CallOutcome picked = call("pick_attachment", {{"kind", k.kind}});
      // Acceptance comes from the kind's own list, so "json" passes only under csl and "png" only
      // under image and icon.
      const bool accepted = std::find(k.extensions.begin(), k.extensions.end(), extension) != k.extensions.end();
      EXPECT_EQ(picked.ok, accepted) << extension << ": " << picked.error;
      if (accepted) {
        // For an accepted file, the editor gets the file's bytes as base64, its file name, the
        // extension without the dot, and the byte count.
        EXPECT_EQ(picked.result, (Json{{"bytesBase64", base64_of(extension)},
                                       {"name", "f." + extension},
                                       {"extension", extension},
                                       {"size", extension.size()}}));
      } else {
        EXPECT_EQ(picked.error, "Choose a supported file type.");
      }
      // The dialog is asked for even when the chosen file is then refused. The filter check
      // therefore runs on every call, and back() is the request this call just made.
      EXPECT_EQ(dialogs_.requests.back().dialog, "attachment");
      EXPECT_EQ(dialogs_.requests.back().filters.size(), 1u);
      EXPECT_EQ(dialogs_.requests.back().filters[0].name, k.filter);
      EXPECT_EQ(dialogs_.requests.back().filters[0].extensions, k.extensions);
    }
  }
}

TEST_F(PickAttachment, RefusesUnknownKindsNamesWithoutExtensionAndOversizedFiles) {
  // An unknown kind fails before any dialog opens. No answer is queued, so an opened dialog would
  // also fail the test through ScriptedDialogs.
  EXPECT_EQ(failure("pick_attachment", {{"kind", "pdf"}}), "Unknown attachment type.");
  EXPECT_TRUE(dialogs_.requests.empty());

  // A cancelled dialog is not an error: the call succeeds with a null result.
  dialogs_.answer(std::nullopt);
  EXPECT_EQ(ok("pick_attachment", {{"kind", "image"}}), nullptr);

  // A file named "png" or ".png" has no extension, so neither counts as an image.
  write_file(docs_ / "png", "no extension");
  write_file(docs_ / ".png", "hidden, no extension");
  write_file(docs_ / "huge.wav", "");
  // 67,108,865 bytes is 64 MiB plus one, the smallest size over the limit. resize_file makes the
  // file that large without writing data.
  fs::resize_file(docs_ / "huge.wav", 67'108'865);
  const struct {
    fs::path file;
    const char* kind;
    std::string expected;
  } cases[] = {
      {docs_ / "png", "image", "Choose a supported file type."},
      {docs_ / ".png", "image", "Choose a supported file type."},
      {docs_ / "missing.png", "image", "No such file or directory"},
      {docs_ / "huge.wav", "audio", "This build supports projects up to 64 MB."},
  };
  for (const auto& c : cases) {
    dialogs_.answer(c.file);
    EXPECT_EQ(failure("pick_attachment", {{"kind", c.kind}}), c.expected) << c.file;
  }
}

TEST_F(PickAttachment, ANameThatIsNotUtf8IsReportedAsAttachment) {
  // The byte 0xE8 followed by "." is not valid UTF-8. The name is therefore replaced by
  // "Attachment", while the extension ".PNG" is still read and lowercased to "png". The empty file
  // gives empty base64 and size 0.
  const fs::path file = docs_ / std::string("slika\xe8.PNG");
  write_file(file, "");
  dialogs_.answer(file);
  EXPECT_EQ(ok("pick_attachment", {{"kind", "icon"}}),
            (Json{{"bytesBase64", ""}, {"name", "Attachment"}, {"extension", "png"}, {"size", 0}}));
}

}  // namespace
}  // namespace orlix::test
