// Project archive check over libzip, reading the archive straight from memory.
#include "archive/project_archive_check.h"

#include <zip.h>

#include <limits>
#include <memory>

namespace orlix {

namespace {

struct ArchiveCloser {
  // `zip_discard` closes the archive without writing anything back, as fits a read-only check.
  void operator()(zip_t* archive) const { zip_discard(archive); }
};
using ArchivePtr = std::unique_ptr<zip_t, ArchiveCloser>;

// The reader's complaint as a sentence for the user.
std::string reader_message(zip_error_t* error) {
  // Only the codes a damaged or unsupported project typically raises get their own sentence; any
  // other code falls back to libzip's own text.
  switch (zip_error_code_zip(error)) {
    case ZIP_ER_NOZIP:
      return "The file is not a ZIP archive, or the archive is damaged.";
    case ZIP_ER_INCONS:
      return "The project archive is damaged: its directory and its entries disagree.";
    case ZIP_ER_EXISTS:
      return "The project archive contains the same entry name twice.";
    case ZIP_ER_NOPASSWD:
    case ZIP_ER_ENCRNOTSUPP:
      return "The project archive contains an encrypted entry.";
    case ZIP_ER_COMPNOTSUPP:
      return "The project archive uses an unsupported compression method.";
    default:
      return std::string("The project archive cannot be read: ") + zip_error_strerror(error) + ".";
  }
}

// Opens one entry the way a reader would before reading it, which refuses
// encrypted entries and unknown compression. Returns the reader's complaint.
std::optional<std::string> open_entry(zip_t* archive, zip_uint64_t index) {
  // Opening an entry is enough to make libzip refuse encryption or an unknown method; no data is
  // read.
  zip_file_t* file = zip_fopen_index(archive, index, 0);
  if (!file) return reader_message(zip_get_error(archive));
  // The handle is closed at once, since only whether it opened matters.
  zip_fclose(file);
  return std::nullopt;
}

}  // namespace

std::optional<std::string> check_project_archive(const std::uint8_t* data, std::size_t size) {
  // The file size is checked first, before libzip sees the bytes at all.
  if (size > kMaxProjectFileBytes) return std::string(kProjectFileTooLarge);

  zip_error_t error;
  zip_error_init(&error);
  // With `freep` set to 0 the source does not free `data`, so the caller's buffer must outlive the
  // archive.
  zip_source_t* source = zip_source_buffer_create(data, size, 0, &error);
  if (!source) {
    std::string message = reader_message(&error);
    zip_error_fini(&error);
    return message;
  }
  // ZIP_CHECKCONS makes libzip read every entry's local header while opening
  // and compare it with the directory, so damaged headers surface here.
  ArchivePtr archive(zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &error));
  if (!archive) {
    // The archive takes ownership of the source only when opening succeeds, so the source is freed
    // here on failure.
    zip_source_free(source);
    std::string message = reader_message(&error);
    zip_error_fini(&error);
    return message;
  }
  zip_error_fini(&error);

  const zip_int64_t count = zip_get_num_entries(archive.get(), 0);
  // A negative count is libzip's error signal and is reported through the archive's error.
  if (count < 0) return reader_message(zip_get_error(archive.get()));
  // The entry count is bounded before the per-entry loop, so at most 4096 entries are opened and
  // statted.
  if (static_cast<std::uint64_t>(count) > kMaxProjectEntries) return std::string(kTooManyProjectEntries);

  std::uint64_t expanded = 0;
  for (zip_uint64_t index = 0; index < static_cast<zip_uint64_t>(count); ++index) {
    // The first entry that will not open ends the check with its complaint.
    if (auto complaint = open_entry(archive.get(), index)) return complaint;
    zip_stat_t info;
    zip_stat_init(&info);
    if (zip_stat_index(archive.get(), index, 0, &info) != 0) return reader_message(zip_get_error(archive.get()));
    // An entry whose size libzip does not report adds nothing to the total.
    const std::uint64_t declared = (info.valid & ZIP_STAT_SIZE) ? info.size : 0;
    // The sum saturates at the largest value instead of wrapping, so huge declared sizes still
    // exceed the limit.
    expanded = declared > std::numeric_limits<std::uint64_t>::max() - expanded
                   ? std::numeric_limits<std::uint64_t>::max()
                   : expanded + declared;
    if (expanded > kMaxExpandedProjectBytes) return std::string(kExpandedProjectTooLarge);
  }

  // Each required entry must exist under its exact name and must open, which repeats the open test
  // for these three by name.
  for (const char* required : {"manifest.json", "document.json", "creation-evidence.json"}) {
    const zip_int64_t index = zip_name_locate(archive.get(), required, 0);
    if (index < 0) return std::string("Orlix Write project is missing ") + required + ".";
    if (auto complaint = open_entry(archive.get(), static_cast<zip_uint64_t>(index))) return complaint;
  }
  return std::nullopt;
}

std::optional<std::string> check_project_archive(const std::string& bytes) {
  // This overload only reinterprets the string's bytes; it does not copy them.
  return check_project_archive(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
}

}  // namespace orlix
