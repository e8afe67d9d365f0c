// libFuzzer entry: feeds each input to the archive check and the entry
// inflation; a broken promise aborts so the fuzzer keeps the input.
#include <cstdio>
#include <cstdlib>

#include "fuzz/archive_fuzz_body.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (auto broken = orlix::fuzz::archive_step(data, size)) {
    std::fprintf(stderr, "archive fuzzing: %s\n", broken->c_str());
    std::abort();
  }
  return 0;
}
