// qiv_art: makes the show's pictures, embedded meshes and title picture.
//
//   qiv_art pictures <data folder> [threads]   every JPEG of the show
//   qiv_art meshes <file.cpp>                  the seven embedded meshes
//   qiv_art title <file.cpp>                   the settings dialog's title picture
//   qiv_art contact <data folder> <file.png>   a labelled sheet of every picture
//   qiv_art icon <size> <file.png>             the program's icon, size x size
//
// Picture jobs are independent, so they run on up to two threads; each job
// writes only its own files, and the bytes do not depend on the order.
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <thread>

#include "art.h"

static void runPictureJobs(const std::string& dataDir, int threadCount) {
    const std::span<const PictureJob> jobs = pictureJobs();
    std::error_code error;
    std::filesystem::create_directories(dataDir + "/dens", error);
    if (error) failGeneration("cannot create " + dataDir + "/dens");

    std::atomic<std::size_t> next{0};
    auto worker = [&] {
        for (std::size_t i = next++; i < jobs.size(); i = next++) jobs[i].make(dataDir);
    };
    std::vector<std::thread> helpers;
    for (int t = 1; t < threadCount; ++t) helpers.emplace_back(worker);
    worker();
    for (std::thread& helper : helpers) helper.join();

    for (const char* file : pictureFiles())
        if (!std::filesystem::exists(dataDir + "/" + file)) failGeneration(std::string("no job made ") + file);
}

int main(int argc, char** argv) {
    const std::string command = argc > 1 ? argv[1] : "";
    if (command == "pictures" && (argc == 3 || argc == 4)) {
        const int threads = argc == 4 ? std::atoi(argv[3]) : 2;
        runPictureJobs(argv[2], threads < 1 ? 1 : threads);
    } else if (command == "meshes" && argc == 3) {
        writeEmbeddedMeshes(argv[2]);
    } else if (command == "title" && argc == 3) {
        writeTitlePicture(argv[2]);
    } else if (command == "contact" && argc == 4) {
        writeContactSheet(argv[2], argv[3]);
    } else if (command == "icon" && argc == 4 && std::atoi(argv[2]) >= 16 && std::atoi(argv[2]) <= 1024) {
        writeIcon(std::atoi(argv[2]), argv[3]);
    } else {
        std::fprintf(stderr,
                     "usage: qiv_art pictures <data folder> [threads]\n"
                     "       qiv_art meshes <file.cpp>\n"
                     "       qiv_art title <file.cpp>\n"
                     "       qiv_art contact <data folder> <file.png>\n"
                     "       qiv_art icon <size 16-1024> <file.png>\n");
        return 2;
    }
    return 0;
}
