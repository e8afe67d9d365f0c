// Reading a file for the editor with the 64 MiB bound: projects, attachments
// and the existing file behind a save target.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace orlix {

inline constexpr std::size_t kMaxEditorFileBytes = 67'108'864;  // 64 MiB
inline constexpr const char* kEditorFileTooLarge = "This build supports projects up to 64 MB.";
inline constexpr const char* kNotARegularFile = "Not a regular file.";

enum class Links { Follow, DoNotFollow };

// Reads the whole file. At most one byte more than `limit` is read; when that
// many arrive the read fails with `too_large`. Folders, devices and pipes are
// refused without reading (a pipe would never end); with Links::DoNotFollow a
// symbolic link is refused too. Failures throw CommandError with the message
// for the user.
std::vector<std::uint8_t> read_bounded_file(const std::string& path, Links links,
                                            std::size_t limit = kMaxEditorFileBytes,
                                            const char* too_large = kEditorFileTooLarge);

// The same, except that a file that does not exist gives nothing instead of
// a failure.
std::optional<std::vector<std::uint8_t>> read_bounded_file_if_present(const std::string& path, Links links,
                                                                      std::size_t limit, const char* too_large);

// The same bound and refusals, with the content handed to `piece` as it is
// read instead of being kept: no piece goes past `limit`. Returns the size.
using FilePiece = std::function<void(const std::uint8_t* data, std::size_t size)>;
std::size_t read_bounded_file_in_pieces(const std::string& path, Links links, const FilePiece& piece,
                                        std::size_t limit = kMaxEditorFileBytes,
                                        const char* too_large = kEditorFileTooLarge);

}  // namespace orlix
