#pragma once
// Runs the whole program in-process on a fresh temporary directory, for the
// fuzz targets: no terminal, keys from a script, the virtual clock.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace quarvo::fuzz {

class ScratchDirectory {
 public:
  ScratchDirectory();
  ~ScratchDirectory();
  const std::filesystem::path& path() const { return path_; }
  void write(const std::string& name, const std::uint8_t* data, std::size_t size) const;
  // Names left in the directory, recursively, relative to it.
  std::vector<std::string> names() const;

 private:
  std::filesystem::path path_;
};

// Runs the program in `directory` with the arguments, typing `keys`.
int runProgramIn(const std::filesystem::path& directory, const std::vector<std::string>& arguments,
                 const std::string& keys);

// Aborts (a finding for the fuzzer) when a working file is left: a listing
// of the walk, a rebuilt image's temporary file, a copy's working file.
void requireNoWorkingFileLeft(const ScratchDirectory& directory);

}  // namespace quarvo::fuzz
