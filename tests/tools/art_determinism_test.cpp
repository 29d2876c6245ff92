// The art generator makes the same bytes on every run: it is run twice into
// temporary folders (once on one thread, once on two) and both runs must
// match each other and the outputs of the build itself.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <unistd.h>

namespace fs = std::filesystem;

namespace {

std::string readBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Only standard output is discarded, so the generator's error messages still show in the test log.
// The result is the status from std::system, where 0 means the command ran and succeeded.
int runGenerator(const std::string& arguments) {
    const std::string command = std::string("\"") + QIV_BUILD_DIR + "/tools/qiv_art\" " + arguments + " > /dev/null";
    return std::system(command.c_str());
}

TEST(ArtDeterminism, TwoRunsMatchEachOtherAndTheBuild) {
    const fs::path root = fs::temp_directory_path() / ("qiv_art_test_" + std::to_string(getpid()));
    const fs::path first = root / "first", second = root / "second";
    fs::create_directories(first);
    fs::create_directories(second);
    ASSERT_EQ(runGenerator("pictures \"" + first.string() + "\" 1"), 0);
    ASSERT_EQ(runGenerator("pictures \"" + second.string() + "\" 2"), 0);
    for (const fs::path& folder : {first, second}) {
        // Written into the same folders as the pictures, so the walk below compares these sources
        // as well.
        ASSERT_EQ(runGenerator("meshes \"" + (folder / "embedded_meshes.cpp").string() + "\""), 0);
        ASSERT_EQ(runGenerator("title \"" + (folder / "title_picture.cpp").string() + "\""), 0);
    }

    int pictures = 0;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(first)) {
        if (!entry.is_regular_file()) continue;
        const fs::path relative = fs::relative(entry.path(), first);
        SCOPED_TRACE(relative.string());
        const std::string bytes = readBytes(entry.path());
        // readBytes returns an empty string for a missing file, so without this check an empty
        // file here would match one that does not exist on the other side.
        EXPECT_FALSE(bytes.empty());
        EXPECT_EQ(bytes, readBytes(second / relative)) << "differs between runs";
        if (relative.extension() == ".jpg") {
            ++pictures;
            // "data" and "generated" are relative paths, so the test has to run in the folder that
            // holds both.
            EXPECT_EQ(bytes, readBytes(fs::path("data") / relative)) << "differs from the build's data folder";
        } else {
            EXPECT_EQ(bytes, readBytes(fs::path("generated") / relative)) << "differs from the build's source";
        }
    }
    // Guards against a walk that finds too few pictures, since a loop over nothing would pass.
    EXPECT_EQ(pictures, 44 + 21);
    // A failed ASSERT returns before this line and leaves the generated files in place; a failed
    // EXPECT does not.
    fs::remove_all(root);
}

}  // namespace
