// The soundtrack generator is deterministic: a second run writes exactly the
// bytes the build wrote.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {
// A file that cannot be opened gives an empty vector, not an error, so callers check for emptiness
// themselves.
std::vector<char> readBytes(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  return std::vector<char>(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}
}  // namespace

TEST(AudioGenerator, SecondRunWritesIdenticalBytes) {
  std::string pattern = (std::filesystem::temp_directory_path() / "qiv_audio_XXXXXX").string();
  // mkdtemp overwrites the six X characters in place, so the folder path can be built from pattern
  // only after this call.
  ASSERT_NE(mkdtemp(pattern.data()), nullptr);
  const std::filesystem::path folder(pattern);
  const std::filesystem::path mp3 = folder / "soundtrack.mp3", tables = folder / "envelope_tables.cpp";
  const std::string command = "tools/qiv_audio_generate " + mp3.string() + " " + tables.string();
  ASSERT_EQ(std::system(command.c_str()), 0) << command;

  const std::vector<char> builtMp3 = readBytes("data/soundtrack.mp3");
  const std::vector<char> builtTables = readBytes("generated/envelope_tables.cpp");
  // Without these two checks, a missing built file and an empty new one would compare as equal.
  ASSERT_FALSE(builtMp3.empty());
  ASSERT_FALSE(builtTables.empty());
  // Comparing inside EXPECT_TRUE keeps a mismatch from printing both files' contents.
  EXPECT_TRUE(readBytes(mp3) == builtMp3) << "the mp3 differs between runs";
  EXPECT_TRUE(readBytes(tables) == builtTables) << "the tables differ between runs";
  std::filesystem::remove_all(folder);
}
