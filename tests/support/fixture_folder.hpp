// Throw-away folders of music files for the music tests.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

namespace murk::test {

class FixtureFolder {
 public:
  explicit FixtureFolder(const std::string& name);
  ~FixtureFolder();
  FixtureFolder(const FixtureFolder&) = delete;
  FixtureFolder& operator=(const FixtureFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }
  void add_bytes(const std::string& name, const std::string& bytes) const;
  void add_track(const std::string& name, const std::string& asset) const;  // copy of an asset
  void add_wav(const std::string& name) const;  // half a second of a 440 Hz tone
  void add_folder(const std::string& name) const;
  void add_fifo(const std::string& name) const;  // a named pipe no one writes to
  void add_link(const std::string& name, const std::filesystem::path& target) const;

 private:
  std::filesystem::path path_;
};

}  // namespace murk::test
