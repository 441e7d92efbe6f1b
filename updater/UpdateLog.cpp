#include "UpdateLog.h"

#include "FileBeside.h"
#include "UpdaterTexts.h"

#include <ctime>
#include <fcntl.h>
#include <unistd.h>

namespace updater {

namespace {

constexpr mode_t kLogMode = 0644;

std::string LocalTime()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    char text[32];
    if (!::localtime_r(&now, &local) || std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local) == 0)
        return {};
    return text;
}

} // namespace

void WriteUpdateLog(const std::string& folder, const std::string& text)
{
    const std::string entry = LocalTime() + '\n' + text + "\n\n";
    const int fd = ::open((folder + kLogName).c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, kLogMode);
    if (fd < 0)
        return;
    if (WriteAll(fd, entry.data(), entry.size()))
        ::fdatasync(fd);
    ::close(fd);
}

} // namespace updater
