// The check the host runs on every project file it opens and on every
// package it is asked to write as ".owrite": size, entry count, declared
// expanded size and the three required entries.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace orlix {

inline constexpr std::uint64_t kMaxProjectFileBytes = 64ull * 1024 * 1024;
inline constexpr std::uint64_t kMaxProjectEntries = 4096;
inline constexpr std::uint64_t kMaxExpandedProjectBytes = 192ull * 1024 * 1024;

inline constexpr const char* kProjectFileTooLarge = "The file exceeds 64 MB.";
inline constexpr const char* kTooManyProjectEntries = "The project archive contains too many entries.";
inline constexpr const char* kExpandedProjectTooLarge = "The expanded archive is too large.";

// Nothing when the bytes pass, else the message for the user.
std::optional<std::string> check_project_archive(const std::uint8_t* data, std::size_t size);
std::optional<std::string> check_project_archive(const std::string& bytes);

}  // namespace orlix
