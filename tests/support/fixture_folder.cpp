/*
 * Gives a test a directory of its own under gtest's temporary directory, emptied on construction
 * and deleted with the object. The add functions fill it with entries by name: raw bytes, copied
 * assets, links, pipes or a synthesized WAV. They are const because they change the disk and not
 * path_.
 */
#include "support/fixture_folder.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <fstream>
#include <vector>

namespace murk::test {

// ctest runs each test case as a process of its own, side by side with other
// cases of the same fixture: the process id keeps their folders apart.
FixtureFolder::FixtureFolder(const std::string& name)
    : path_(std::filesystem::path(::testing::TempDir()) /
            ("murk_" + name + "_" + std::to_string(::getpid()))) {
  // Process ids get reused, so a killed run may have left a folder of this name with stale files.
  std::filesystem::remove_all(path_);
  std::filesystem::create_directories(path_);
}

FixtureFolder::~FixtureFolder() {
  // Taking an error_code keeps a failed removal from throwing, which in a destructor would end the
  // process.
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

void FixtureFolder::add_bytes(const std::string& name, const std::string& bytes) const {
  std::ofstream(path_ / name, std::ios::binary) << bytes;
}

void FixtureFolder::add_track(const std::string& name, const std::string& asset) const {
  std::filesystem::copy_file(std::filesystem::path(MURK_ASSETS_DIR) / asset, path_ / name);
}

void FixtureFolder::add_folder(const std::string& name) const {
  std::filesystem::create_directories(path_ / name);
}

void FixtureFolder::add_fifo(const std::string& name) const {
  // On failure ASSERT_EQ returns from this function only; the calling test carries on.
  ASSERT_EQ(::mkfifo((path_ / name).c_str(), 0644), 0) << name;
}

void FixtureFolder::add_link(const std::string& name, const std::filesystem::path& target) const {
  std::filesystem::create_symlink(target, path_ / name);
}

void FixtureFolder::add_wav(const std::string& name) const {
  constexpr std::uint32_t rate = 44100;
  constexpr std::uint16_t channels = 2;
  std::vector<std::int16_t> samples;
  for (std::uint32_t i = 0; i < rate / 2; ++i) {
    const auto v = static_cast<std::int16_t>(8000 * std::sin(2 * 3.14159265 * 440 * i / rate));
    samples.push_back(v);
    samples.push_back(v);
  }
  const auto data_size = static_cast<std::uint32_t>(samples.size() * 2);
  std::ofstream out(path_ / name, std::ios::binary);
  auto put32 = [&](std::uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
  auto put16 = [&](std::uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
  out << "RIFF";
  // The RIFF size leaves out its own first 8 bytes: 4 for "WAVE", 24 for the fmt chunk and 8 for
  // the data header make 36, so 88200 sample bytes give 88236.
  put32(36 + data_size);
  out << "WAVEfmt ";
  put32(16);
  put16(1);  // PCM
  put16(channels);
  put32(rate);
  put32(rate * channels * 2);
  put16(channels * 2);
  put16(16);
  out << "data";
  put32(data_size);
  out.write(reinterpret_cast<const char*>(samples.data()), data_size);
}

}  // namespace murk::test
