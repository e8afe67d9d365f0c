// Reading many project files for the teacher's check of submissions: each
// file is read and its archive checked as an open does, but no token is
// handed out, so nothing can be written back to any of them.
#pragma once

#include <string>
#include <vector>

#include "app/command_table.h"

namespace orlix {

inline constexpr std::size_t kMaxSubmissions = 300;
inline constexpr std::uint64_t kMaxSubmissionBytes = 1024ull * 1024 * 1024;  // 1 GiB read in all
inline constexpr const char* kTooManySubmissions = "Choose at most 300 files at a time.";
inline constexpr const char* kSubmissionsTooLarge = "The chosen files together exceed 1 GB; check them in smaller groups.";

// One entry per path, in the order given: {path, name, packageBase64,
// evidenceCheck} for a file that reads and passes the archive check (the
// check answer of its evidence record, as evidence_check_project gives it;
// absent when the record is not a JSON object or its entry cannot be read),
// else {path, name, error} with the reason. More than kMaxSubmissions paths
// throw CommandError.
Json read_submissions(const std::vector<std::string>& paths);

}  // namespace orlix
