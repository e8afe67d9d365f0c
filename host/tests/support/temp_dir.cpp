// A temporary folder for one test, removed with everything in it afterwards.
#include "support/temp_dir.h"

#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

namespace orlix::test {

// mkdtemp replaces the trailing XXXXXX in place and creates the folder, so it needs a writable,
// NUL-terminated copy of the pattern.
TempDir::TempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "orlix-test-XXXXXX").string();
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  if (mkdtemp(buffer.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = buffer.data();
}

// Errors are swallowed so the destructor never throws, even if something in the folder cannot be
// removed.
TempDir::~TempDir() {
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

// The relative path may include folders, which are created first; an existing file is truncated
// and overwritten.
std::filesystem::path TempDir::write(const std::filesystem::path& relative,
                                     const std::string& bytes) const {
  const std::filesystem::path target = path_ / relative;
  std::filesystem::create_directories(target.parent_path());
  std::ofstream out(target, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // Any stream failure, from opening or from writing, becomes a runtime_error naming the file.
  if (!out) throw std::runtime_error("cannot write " + target.string());
  return target;
}

}  // namespace orlix::test
