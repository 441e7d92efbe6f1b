// A writer of files for keeps in a process of its own, for tests that kill
// it or run it beside another:
//   hold TARGET BYTES      writes BYTES bytes into TARGET's new file, says
//                          "ready" and waits for a line on its input before
//                          it puts the file in place
//   loop TARGET BYTES [N]  writes TARGET whole again and again, until killed
//                          or N times
//   family FOLDER FILES    writes FILES working files of one family
//                          (FOLDER/0 ...), each closed, says "ready" and
//                          waits for a line before it puts them in place
//   families FOLDER N      writes a family of working files and puts them in
//                          place, N times
//   sweep FOLDER N         removes the leftovers of cut-off writes from
//                          FOLDER N times, and says how many it removed
//   append PATH TEXT       appends TEXT to PATH
// The exit code is 0, or the error number of the write that failed.
#include "durable/File.h"
#include "durable/FileFamily.h"
#include "durable/FileWrites.h"
#include "durable/Leftovers.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr size_t kFamilyFiles = 8;

bool WaitForLine()
{
    std::puts("ready");
    std::fflush(stdout);
    char line[16];
    return std::fgets(line, sizeof line, stdin) != nullptr;
}

int Hold(const char* target, size_t bytes)
{
    durable::File file(target);
    if (!file.Open() || !file.Write(std::string(bytes, 'n')))
        return file.Error();
    if (!WaitForLine())
        return ECANCELED;
    return file.Commit() ? 0 : file.Error();
}

int Loop(const char* target, size_t bytes, long times)
{
    std::puts("ready");
    std::fflush(stdout);
    for (long round = 0; times <= 0 || round < times; ++round) {
        const char c = char('a' + round % 26);
        if (const int error = durable::WriteFile(target, std::string(bytes, c)))
            return error;
    }
    return 0;
}

// Writes the files of one family, each closed once written; then, once
// `before` allows, puts them in place. 0 or the error of the file that failed.
template<typename Before>
int Family(const std::string& folder, size_t files, Before before)
{
    durable::FileFamily family;
    std::vector<std::unique_ptr<durable::File>> written;
    for (size_t i = 0; i < files; ++i) {
        written.push_back(std::make_unique<durable::File>(folder + '/' + std::to_string(i), durable::SystemFileSystem(),
                                                          &family));
        durable::File& file = *written.back();
        if (!file.Open() || !file.Write(std::string(4096, char('a' + i % 26))) || !file.Close())
            return file.Error();
    }
    if (!before())
        return ECANCELED;
    for (const auto& file : written)
        if (!file->PutInPlace())
            return file->Error();
    return 0;
}

int Families(const std::string& folder, long times)
{
    std::puts("ready");
    std::fflush(stdout);
    for (long round = 0; round < times; ++round)
        if (const int error = Family(folder, kFamilyFiles, [] { return true; }))
            return error;
    return 0;
}

int Sweep(const std::string& folder, long times)
{
    int removed = 0;
    for (long round = 0; round < times; ++round)
        removed += durable::RemoveLeftovers(folder);
    std::printf("%d\n", removed);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    const std::string mode = argc > 1 ? argv[1] : "";
    if (argc == 4 && mode == "hold")
        return Hold(argv[2], std::strtoul(argv[3], nullptr, 10));
    if ((argc == 4 || argc == 5) && mode == "loop")
        return Loop(argv[2], std::strtoul(argv[3], nullptr, 10), argc == 5 ? std::strtol(argv[4], nullptr, 10) : 0);
    if (argc == 4 && mode == "family")
        return Family(argv[2], std::strtoul(argv[3], nullptr, 10), WaitForLine);
    if (argc == 4 && mode == "families")
        return Families(argv[2], std::strtol(argv[3], nullptr, 10));
    if (argc == 4 && mode == "sweep")
        return Sweep(argv[2], std::strtol(argv[3], nullptr, 10));
    if (argc == 4 && mode == "append")
        return durable::AppendFile(argv[2], argv[3]);
    std::fputs("usage: durable_test_writer hold|loop TARGET BYTES [N] | family FOLDER FILES | families|sweep FOLDER N"
               " | append PATH TEXT\n",
               stderr);
    return EINVAL;
}
