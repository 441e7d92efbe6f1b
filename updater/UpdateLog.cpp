#include "UpdateLog.h"

#include "UpdaterTexts.h"
#include "durable/FileWrites.h"

#include <ctime>

namespace updater {

namespace {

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
    // Nothing is told when the log cannot take the entry: it is what telling writes into.
    durable::AppendFile(folder + kLogName, entry);
}

} // namespace updater
