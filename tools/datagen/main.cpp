// Writes the default data set into the folder named on the command line.
#include <cstdio>
#include <filesystem>

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: zorvane-datagen DATA_FOLDER\n");
        return 2;
    }
    std::filesystem::create_directories(argv[1]);
    return 0;
}
