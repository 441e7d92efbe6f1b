/*
 * Runs a program as a child process with its standard input and output on pipes, so that a test
 * can wait for lines it prints, send it lines, signal it and learn how it ended. Output read ahead
 * of a match is kept in m_read between calls. The exit status is reaped once into m_status, which
 * Kill, Wait, EndsWithin and the destructor check first, so an ended process is not signalled or
 * waited for again.
 */
#include "TestProcess.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

TestProcess::TestProcess(const std::vector<std::string>& arguments)
{
    int input[2], output[2];
    // Close-on-exec keeps the parent's pipe ends out of the child; the dup2 actions clear that
    // flag on the child's descriptors 0 and 1.
    if (::pipe2(input, O_CLOEXEC) != 0)
        return;
    if (::pipe2(output, O_CLOEXEC) != 0) {
        ::close(input[0]);
        ::close(input[1]);
        return;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, input[0], 0);
    posix_spawn_file_actions_adddup2(&actions, output[1], 1);
    std::vector<char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    // argv[0] is used as a path with no PATH search; a failed spawn leaves Started() false.
    if (::posix_spawn(&m_pid, argv[0], &actions, nullptr, argv.data(), environ) != 0)
        m_pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    ::close(input[0]);
    ::close(output[1]);
    m_input = input[1];
    m_output = output[0];
}

TestProcess::~TestProcess()
{
    if (m_pid > 0 && m_status < 0) {
        Kill(SIGKILL);
        Wait();
    }
    if (m_input >= 0)
        ::close(m_input);
    if (m_output >= 0)
        ::close(m_output);
}

bool TestProcess::WaitForLine(const std::string& line, std::chrono::milliseconds within)
{
    const auto end = std::chrono::steady_clock::now() + within;
    for (;;) {
        const size_t found = m_read.find(line + '\n');
        if (found != std::string::npos) {
            // Everything up to and including the matched line is dropped, so a later wait cannot
            // match it again.
            m_read.erase(0, found + line.size() + 1);
            return true;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return false;
        pollfd ready{m_output, POLLIN, 0};
        // On a timeout or an interrupted poll, the loop goes back and recomputes the time left.
        if (::poll(&ready, 1, int(left.count())) <= 0)
            continue;
        char buffer[256];
        const ssize_t count = ::read(m_output, buffer, sizeof buffer);
        // A count of 0 means the child closed its output, which usually means it ended.
        if (count == 0 || (count < 0 && errno != EINTR))
            return false;
        if (count > 0)
            m_read.append(buffer, size_t(count));
    }
}

void TestProcess::SendLine(const std::string& line)
{
    const std::string text = line + '\n';
    // A short write is not retried.
    [[maybe_unused]] const ssize_t written = ::write(m_input, text.data(), text.size());
}

void TestProcess::Kill(int signal)
{
    if (m_pid > 0 && m_status < 0)
        ::kill(m_pid, signal);
}

int TestProcess::Wait()
{
    if (m_pid <= 0)
        return -1;
    if (m_status < 0) {
        int status = 0;
        while (::waitpid(m_pid, &status, 0) < 0 && errno == EINTR) {
        }
        m_status = status;
    }
    // A process ended by SIGKILL (9) gives 137; one that exits with 3 gives 3.
    return WIFEXITED(m_status) ? WEXITSTATUS(m_status) : 128 + WTERMSIG(m_status);
}

bool TestProcess::EndsWithin(std::chrono::milliseconds time)
{
    const auto end = std::chrono::steady_clock::now() + time;
    while (m_status < 0) {
        int status = 0;
        // With WNOHANG, waitpid returns 0 while the child still runs.
        if (::waitpid(m_pid, &status, WNOHANG) == m_pid) {
            m_status = status;
            break;
        }
        if (std::chrono::steady_clock::now() >= end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

std::string TestWriterPath()
{
    return DURABLE_TEST_WRITER_PATH;
}
