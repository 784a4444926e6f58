#include <gtest/gtest.h>
#include <cstdio>
#include <fcntl.h>
#include <io.h>
#include <string>

int HoldScheduleLock(const char* file, const char* folder);

int main(int argc, char** argv)
{
    if (argc == 4 && std::string(argv[1]) == "--hold-lock")
        return HoldScheduleLock(argv[2], argv[3]);
    // Text mode would end each line with "\r\n", and test discovery would
    // take the "\r" for part of the names.
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
