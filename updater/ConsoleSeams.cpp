/*
 * Answers the updater's seams on a terminal: Confirm asks on standard input, messages go to
 * standard error, and program starts go to ProgramStart's functions with the ready limit given at
 * construction and the fixed kSettleTime.
 */
#include "ConsoleSeams.h"

#include "ProgramStart.h"
#include "UpdaterTexts.h"

#include <iostream>
#include <unistd.h>

namespace updater {

ConsoleSeams::ConsoleSeams(std::chrono::milliseconds readyLimit) : m_readyLimit(readyLimit) {}

bool ConsoleSeams::Confirm(const std::string& text, const std::string& caption)
{
    if (!::isatty(STDIN_FILENO))
        return false;
    std::cout << caption << '\n' << text << kConsoleAnswerHint << std::flush;
    std::string answer;
    if (!std::getline(std::cin, answer))
        return false;
    // Leading blanks are skipped and only the first character counts: "  yes" is Yes, while an
    // empty line or "no" is No.
    const auto first = answer.find_first_not_of(" \t");
    return first != std::string::npos && (answer[first] == 'y' || answer[first] == 'Y');
}

void ConsoleSeams::ShowMessage(const std::string& text)
{
    std::cerr << text << std::endl;
}

bool ConsoleSeams::StartProgram(const std::string& path)
{
    return StartDetached(path);
}

StartOutcome ConsoleSeams::StartAndAwaitReady(const std::string& path, std::string& failure)
{
    return updater::StartAndAwaitReady(path, m_readyLimit, kSettleTime, failure);
}

} // namespace updater
