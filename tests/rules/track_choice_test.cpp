#include "audio/track_choice.hpp"

#include <gtest/gtest.h>

#include <fstream>

namespace murk {
namespace {

using Names = std::vector<std::string>;

TEST(ChooseTrack, PerLevel) {
  struct Case {
    int level;
    Names names;
    std::optional<std::string> chosen;
  };
  const Case cases[] = {
      {1, {}, std::nullopt},
      {2, {}, std::nullopt},
      {1, {"b.mp3", "a.mp3"}, "b.mp3"},  // listing order, not sorted
      {2, {"b.mp3", "a.mp3"}, "static_sound.mp3"},
      {2, {"b.mp3"}, "static_sound.mp3"},  // asked for even when absent
      {3, {"b.mp3", "a.mp3"}, "a.mp3"},
      {7, {"b.mp3", "a.mp3", "c.wav"}, "a.mp3"},
      {3, {"only.wav"}, "only.wav"},
      {1, {"only.wav"}, "only.wav"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(choose_track(c.level, c.names), c.chosen) << "level " << c.level;
  }
}

TEST(ListTracks, KeepsExactLowerCaseEndingsOfAnyEntryKindInListingOrder) {
  const auto dir = std::filesystem::path(::testing::TempDir()) / "murk_list_tracks";
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir / "folder.mp3");
  for (const char* name : {"a.mp3", "b.wav", "C.MP3", "d.Mp3", "e.mp3.txt", "f.ogg", ".mp3"}) {
    std::ofstream(dir / name) << "x";
  }
  Names listed = list_tracks(dir);
  // The expected order is the directory's own.
  Names expected;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    const std::string name = entry.path().filename().string();
    if (name == "a.mp3" || name == "b.wav" || name == "folder.mp3" || name == ".mp3") {
      expected.push_back(name);
    }
  }
  EXPECT_EQ(listed, expected);
  EXPECT_EQ(listed.size(), 4u);
  std::filesystem::remove_all(dir);
}

TEST(ListTracks, AFolderThatCannotBeListedHasNone) {
  EXPECT_TRUE(list_tracks("/nonexistent/murkhollow").empty());
}

}  // namespace
}  // namespace murk
