// File service benchmark: write_project of a 60 MiB project package (a first
// save and a save over the existing file, which also keeps the .bak) and
// opening it again with pick_project, next to plain write+fsync and read of
// the same bytes. Every measurement runs in a fresh process (this program
// started again with a mode argument) so that each peak resident size
// (getrusage ru_maxrss) belongs to that operation alone. Repeats each
// measurement and prints medians and ratios against the references, plus
// the time this machine takes to fill a fresh buffer of the package's size.
//
//   file-service-bench [--runs N] [--folder DIR]
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zip.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <map>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/command_table.h"
#include "app/host_context.h"
#include "archive/base64.h"
#include "project/file_dialogs.h"
#include "project/project_commands.h"

namespace fs = std::filesystem;
using orlix::Json;

namespace {

// Size of the random media entry. The package also holds three small JSON entries and zip headers,
// so it is slightly larger than this, and raw-read only checks that it got at least this many
// bytes.
constexpr std::size_t kMediaBytes = 60u * 1024 * 1024;

// Answers every dialog with one path.
class FixedDialogs : public orlix::FileDialogs {
 public:
  explicit FixedDialogs(std::string path) : path_(std::move(path)) {}
  // measure builds this with its target, so whichever of these dialogs a project command asks, the
  // answer is that one file and no user is needed.
  orlix::DialogChoice open_project(const std::string&, const orlix::FileFilter&) override { return path_; }
  orlix::DialogChoice save_file(const std::string&, const std::string&, const std::vector<orlix::FileFilter>&) override {
    return path_;
  }
  orlix::DialogChoice open_attachment(const std::string&, const orlix::FileFilter&) override { return path_; }
  orlix::DialogChoices open_projects(const std::string&, const orlix::FileFilter&) override {
    return std::vector<std::string>{path_};
  }

 private:
  std::string path_;
};

// ru_maxrss is the process's resident high-water mark so far, in kibibytes on Linux. It never
// falls, so a reading taken before a step and one taken after it bracket the growth that step
// caused.
long peak_kib() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

// The string is sized once from fstat and filled by repeated reads. A read that fails, or returns
// 0 before the string is full, throws.
std::string read_all(const std::string& path) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) throw std::runtime_error("cannot open " + path);
  struct stat info;
  fstat(fd, &info);
  std::string bytes(static_cast<std::size_t>(info.st_size), '\0');
  std::size_t filled = 0;
  while (filled < bytes.size()) {
    const ssize_t step = read(fd, bytes.data() + filled, bytes.size() - filled);
    if (step <= 0) throw std::runtime_error("cannot read " + path);
    filled += static_cast<std::size_t>(step);
  }
  close(fd);
  return bytes;
}

// The loop resumes after partial writes. The fsync before close means the reference time covers
// getting the bytes to the device, not only into the page cache.
void write_all_synced(const std::string& path, const std::string& bytes) {
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) throw std::runtime_error("cannot create " + path);
  for (std::size_t at = 0; at < bytes.size();) {
    const ssize_t step = write(fd, bytes.data() + at, bytes.size() - at);
    if (step <= 0) throw std::runtime_error("cannot write " + path);
    at += static_cast<std::size_t>(step);
  }
  fsync(fd);
  close(fd);
}

// The Base64 text of a file, encoded piece by piece so that the raw bytes
// never sit in memory beside it (the host receives only the text).
std::string base64_of_file(const std::string& path) {
  const std::size_t size = fs::file_size(path);
  std::string text;
  // Reserves the exact encoded length: 4 characters for each started group of 3 bytes. For
  // example, 10 bytes gives (10 + 2) / 3 * 4 = 16 characters, so the appends below never
  // reallocate.
  text.reserve((size + 2) / 3 * 4);
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) throw std::runtime_error("cannot open " + path);
  // 3 MiB is divisible by 3, so every full piece encodes with no '=' padding. Joining the pieces
  // therefore gives the same text as encoding the whole file at once, and only the last, short
  // piece can end in padding.
  std::vector<std::uint8_t> piece(3 * 1024 * 1024);  // a multiple of 3: no padding inside
  for (;;) {
    std::size_t filled = 0;
    // Fills the whole piece before encoding. A short read left in the middle of the file would
    // otherwise put a padded group inside the text.
    while (filled < piece.size()) {
      const ssize_t step = read(fd, piece.data() + filled, piece.size() - filled);
      if (step < 0) throw std::runtime_error("cannot read " + path);
      if (step == 0) break;
      filled += static_cast<std::size_t>(step);
    }
    // Reached when the file size is an exact multiple of the piece size: the extra pass reads
    // nothing and adds no text.
    if (filled == 0) break;
    text += orlix::base64_encode(piece.data(), filled);
    // A piece that could not be filled means end of file was reached.
    if (filled < piece.size()) break;
  }
  close(fd);
  return text;
}

// A project package with the three required entries and one stored 60 MiB
// entry of random bytes (media does not compress).
void make_package(const std::string& path) {
  std::string media(kMediaBytes, '\0');
  std::mt19937_64 random(20261213);
  // Writes 8 random bytes per step. 60 MiB is a multiple of 8, so every byte is covered, and the
  // fixed seed makes the package identical in every run.
  for (std::size_t at = 0; at + 8 <= media.size(); at += 8) {
    const std::uint64_t value = random();
    std::memcpy(media.data() + at, &value, 8);
  }
  const std::string manifest = "{\n  \"schema\": \"orlix.write\",\n  \"version\": 1\n}\n";
  const std::string document = "{\n  \"blocks\": []\n}\n";
  const std::string evidence = "{\n  \"events\": []\n}\n";

  int error = 0;
  zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
  if (!archive) throw std::runtime_error("cannot create the package");
  // zip_source_buffer with freep 0 neither copies nor frees the data. libzip reads it at
  // zip_close, so the strings above must still be alive then, which they are as locals of this
  // function.
  const auto add = [&](const char* name, const std::string& data) {
    zip_source_t* source = zip_source_buffer(archive, data.data(), data.size(), 0);
    const zip_int64_t index = zip_file_add(archive, name, source, ZIP_FL_ENC_UTF_8);
    if (index < 0) throw std::runtime_error(zip_strerror(archive));
    // ZIP_CM_STORE keeps each entry uncompressed, so the stored media is as large as the random
    // bytes.
    zip_set_file_compression(archive, static_cast<zip_uint64_t>(index), ZIP_CM_STORE, 0);
  };
  add("manifest.json", manifest);
  add("document.json", document);
  add("creation-evidence.json", evidence);
  add("media/recording.webm", media);
  // libzip writes the archive to disk here, not at zip_file_add.
  if (zip_close(archive) != 0) throw std::runtime_error("cannot write the package");
}

struct Sample {
  double seconds = 0;
  // Resident peak after the measured step; peak_kib minus base_kib is the step's growth.
  long peak_kib = 0;
  long base_kib = 0;  // resident peak just before the measured step
};

// One measurement inside a child process. `source` is the package; `target`
// the file the step writes or reads.
Sample measure(const std::string& mode, const std::string& source, const std::string& target) {
  using Clock = std::chrono::steady_clock;
  Sample sample;
  // The source is read before the base reading, so the reference write starts from bytes already
  // in memory, and the buffer counts in the base rather than in the step.
  if (mode == "raw-write") {
    const std::string bytes = read_all(source);
    sample.base_kib = peak_kib();
    const auto start = Clock::now();
    write_all_synced(target, bytes);
    sample.seconds = std::chrono::duration<double>(Clock::now() - start).count();
  } else if (mode == "fresh-memory") {
    sample.base_kib = peak_kib();
    const auto start = Clock::now();
    std::vector<std::uint8_t> buffer(fs::file_size(source), 1);
    sample.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    if (buffer.back() != 1) throw std::runtime_error("the buffer was not filled");
  } else if (mode == "raw-read") {
    sample.base_kib = peak_kib();
    const auto start = Clock::now();
    const std::string bytes = read_all(target);
    sample.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    if (bytes.size() < kMediaBytes) throw std::runtime_error("short read");
  } else if (mode == "write-new" || mode == "write-over" || mode == "open") {
    // Builds a host whose table declares every command but binds only the project commands, with
    // dialogs that answer with `target`.
    orlix::HostContext host;
    FixedDialogs dialogs(target);
    orlix::CommandTable table = orlix::declare_host_commands();
    orlix::register_project_commands(table, dialogs);
    const orlix::CallContext call{"main", host};
    if (mode == "open") {
      // The base is taken after the table and host are set up, so only pick_project itself shows
      // as step time and growth.
      sample.base_kib = peak_kib();
      const auto start = Clock::now();
      const orlix::CallOutcome opened = table.call("pick_project", Json::object(), call);
      sample.seconds = std::chrono::duration<double>(Clock::now() - start).count();
      if (!opened.ok) throw std::runtime_error("pick_project: " + opened.error);
    } else {
      // The token in pick_save's result is what write_project receives below.
      const orlix::CallOutcome chosen = table.call("pick_save", {{"kind", "owrite"}, {"title", "Bench"}}, call);
      if (!chosen.ok) throw std::runtime_error("pick_save: " + chosen.error);
      // The arguments as the bridge hands them over: the Base64 text in JSON.
      Json args = Json::object();
      args["token"] = chosen.result["token"];
      // The Base64 text is built before the base reading, so its memory counts in the base and the
      // step growth shows only what write_project adds on top.
      args["bytesBase64"] = base64_of_file(source);
      sample.base_kib = peak_kib();
      const auto start = Clock::now();
      const orlix::CallOutcome written = table.call("write_project", args, call);
      sample.seconds = std::chrono::duration<double>(Clock::now() - start).count();
      if (!written.ok) throw std::runtime_error("write_project: " + written.error);
    }
  } else {
    throw std::runtime_error("unknown mode " + mode);
  }
  // Read after every mode's step, so peak_kib is the process's high-water mark including that
  // step.
  sample.peak_kib = peak_kib();
  return sample;
}

// Runs one measurement in a fresh process and reads its sample back.
Sample run_child(const std::string& mode, const std::string& source, const std::string& target) {
  // The child's stdout becomes the pipe's write end, and its one printf line comes back through
  // it.
  int channel[2];
  if (pipe(channel) != 0) throw std::runtime_error("pipe failed");
  const pid_t child = fork();
  if (child < 0) throw std::runtime_error("fork failed");
  if (child == 0) {
    dup2(channel[1], STDOUT_FILENO);
    close(channel[0]);
    close(channel[1]);
    // /proc/self/exe runs this same program again (Linux), giving a new process whose ru_maxrss
    // starts fresh. "--child" plus three values makes argc 5, the form main checks for.
    execl("/proc/self/exe", "file-service-bench", "--child", mode.c_str(), source.c_str(), target.c_str(),
          static_cast<char*>(nullptr));
    // Reached only if exec failed. _exit skips the copied parent's atexit handlers and stdio
    // flushing.
    _exit(127);
  }
  // The parent must close its copy of the write end, or the read loop below would never see end of
  // file.
  close(channel[1]);
  std::string text;
  char buffer[256];
  // Reads until end of file, which comes when the child exits or closes stdout.
  for (ssize_t got; (got = read(channel[0], buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<std::size_t>(got));
  close(channel[0]);
  int status = 0;
  // Waits only after draining the pipe, so the child never blocks on a full pipe while the parent
  // waits.
  waitpid(child, &status, 0);
  Sample sample;
  // A child that threw prints its message to stderr and exits 1, so here `text` is usually empty.
  // Anything other than a clean exit with exactly three numbers counts as failure.
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 ||
      std::sscanf(text.c_str(), "%lf %ld %ld", &sample.seconds, &sample.peak_kib, &sample.base_kib) != 3) {
    throw std::runtime_error("the " + mode + " measurement failed: " + text);
  }
  return sample;
}

// Takes the values by copy, so sorting leaves the caller's vectors as they are. With an even count
// it picks the upper middle: 4 values give index 2, the third smallest. With the default 5 runs it
// is also index 2.
template <typename T>
T median(std::vector<T> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  try {
    // Child mode. run_child passes exactly "--child", the mode, the source and the target.
    if (argc == 5 && std::strcmp(argv[1], "--child") == 0) {
      const Sample sample = measure(argv[2], argv[3], argv[4]);
      // The line format that run_child reads back with sscanf: seconds, peak, base.
      std::printf("%.6f %ld %ld\n", sample.seconds, sample.peak_kib, sample.base_kib);
      return 0;
    }
    int runs = 5;
    std::string folder_option;
    // Options are read in name/value pairs. An unknown name skips the value after it, and a
    // trailing name with no value is ignored. A non-numeric run count gives atoi 0, which is
    // raised to 1.
    for (int i = 1; i + 1 < argc; i += 2) {
      if (std::strcmp(argv[i], "--runs") == 0) runs = std::max(1, std::atoi(argv[i + 1]));
      if (std::strcmp(argv[i], "--folder") == 0) folder_option = argv[i + 1];
    }
    // mkdtemp replaces the XXXXXX in place, which needs the writable buffer that
    // std::string::data() gives in C++17.
    std::string pattern = (folder_option.empty() ? fs::temp_directory_path() : fs::path(folder_option)).string() +
                          "/orlix-file-bench-XXXXXX";
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    // canonical resolves links in the temporary path, so every child gets the same resolved file
    // names.
    const fs::path folder = fs::canonical(pattern);
    const std::string source = (folder / "source.owrite").string();
    make_package(source);
    std::printf("package: %.1f MiB in %s\n", static_cast<double>(fs::file_size(source)) / (1024.0 * 1024.0),
                folder.c_str());

    const std::string project = (folder / "Bench.owrite").string();
    const std::string plain = (folder / "plain.bin").string();
    std::map<std::string, std::vector<Sample>> samples;
    for (int run = 0; run < runs; ++run) {
      // Alternate host steps and references so that a slow phase hits both.
      fs::remove(project);
      fs::remove(project + ".bak");
      fs::remove(plain);
      samples["write-new"].push_back(run_child("write-new", source, project));
      samples["raw-write"].push_back(run_child("raw-write", source, plain));
      samples["write-over"].push_back(run_child("write-over", source, project));
      samples["open"].push_back(run_child("open", source, project));
      samples["raw-read"].push_back(run_child("raw-read", source, project));
      // fresh-memory sizes its buffer from `source`; the `target` it is given is not used in that
      // mode.
      samples["fresh-memory"].push_back(run_child("fresh-memory", source, project));
    }

    // Each column gets its own median, so the median peak and median base may come from different
    // runs.
    std::map<std::string, Sample> m;
    for (const auto& [mode, list] : samples) {
      std::vector<double> seconds;
      std::vector<long> peaks, bases;
      for (const Sample& s : list) {
        seconds.push_back(s.seconds);
        peaks.push_back(s.peak_kib);
        bases.push_back(s.base_kib);
      }
      m[mode] = Sample{median(seconds), median(peaks), median(bases)};
    }
    std::printf("\nmedians of %d runs (time; peak resident size of the process; growth during the step)\n", runs);
    for (const char* mode : {"write-new", "write-over", "raw-write", "open", "raw-read", "fresh-memory"}) {
      const Sample& s = m[mode];
      // Step growth is computed from the two medians, not taken as the median of each run's
      // growth.
      std::printf("  %-10s %8.3f s  peak %7.1f MiB  step +%7.1f MiB\n", mode, s.seconds, s.peak_kib / 1024.0,
                  (s.peak_kib - s.base_kib) / 1024.0);
    }
    // A ratio above 1 means the host step took longer, or peaked higher, than its plain reference.
    const auto ratio = [&](const char* a, const char* b) {
      std::printf("  %-10s / %-9s time %5.2fx  peak memory %5.2fx\n", a, b, m[a].seconds / m[b].seconds,
                  static_cast<double>(m[a].peak_kib) / static_cast<double>(m[b].peak_kib));
    };
    std::printf("\nratios\n");
    ratio("write-new", "raw-write");
    ratio("write-over", "raw-write");
    ratio("open", "raw-read");
    std::printf("\nfresh-memory: filling a new buffer of the package's size, the machine's cost of\n"
                "first-touch page faults (the host steps fill about three such buffers).\n");
    // Reached only when every measurement succeeded. After an exception, the folder and its files
    // are left on disk.
    fs::remove_all(folder);
    return 0;
  } catch (const std::exception& error) {
    // Both parent and child report here; a child's message goes to stderr, not into the pipe.
    std::fprintf(stderr, "file-service-bench: %s\n", error.what());
    return 1;
  }
}
