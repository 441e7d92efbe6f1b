// A writer of files for keeps in a process of its own, for tests that kill
// it or run it beside another:
//   hold TARGET BYTES     writes BYTES bytes into TARGET's new file, says
//                         "ready" and waits for a line on its input before
//                         it puts the file in place
//   loop TARGET BYTES     writes TARGET whole again and again, until killed
//   append PATH TEXT      appends TEXT to PATH
// The exit code is 0, or the error number of the write that failed.
#include "durable/File.h"
#include "durable/FileWrites.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

namespace {

int Hold(const char* target, size_t bytes)
{
    durable::File file(target);
    if (!file.Open() || !file.Write(std::string(bytes, 'n')))
        return file.Error();
    std::puts("ready");
    std::fflush(stdout);
    char line[16];
    if (!std::fgets(line, sizeof line, stdin))
        return ECANCELED;
    return file.Commit() ? 0 : file.Error();
}

int Loop(const char* target, size_t bytes)
{
    std::puts("ready");
    std::fflush(stdout);
    for (char c = 'a';; c = c == 'z' ? 'a' : char(c + 1)) {
        if (const int error = durable::WriteFile(target, std::string(bytes, c)))
            return error;
    }
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 4 && std::strcmp(argv[1], "hold") == 0)
        return Hold(argv[2], std::strtoul(argv[3], nullptr, 10));
    if (argc == 4 && std::strcmp(argv[1], "loop") == 0)
        return Loop(argv[2], std::strtoul(argv[3], nullptr, 10));
    if (argc == 4 && std::strcmp(argv[1], "append") == 0)
        return durable::AppendFile(argv[2], argv[3]);
    std::fputs("usage: durable_test_writer hold|loop TARGET BYTES | append PATH TEXT\n", stderr);
    return EINVAL;
}
