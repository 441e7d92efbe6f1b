#pragma once

#include <chrono>
#include <string>
#include <sys/types.h>
#include <vector>

// A program of the tests run as a process of its own, with its input and
// output on pipes to the test; ended (SIGKILL) with the object if still
// running.
class TestProcess
{
public:
    explicit TestProcess(const std::vector<std::string>& arguments);
    ~TestProcess();
    TestProcess(const TestProcess&) = delete;
    TestProcess& operator=(const TestProcess&) = delete;

    bool Started() const { return m_pid > 0; }
    // Waits for the line on the process's output; false when it ended or the
    // time ran out first.
    bool WaitForLine(const std::string& line, std::chrono::milliseconds within = std::chrono::seconds(30));
    // Sends one line to the process's input.
    void SendLine(const std::string& line);
    void Kill(int signal);
    // Waits for the end: the exit code, or 128 + the signal that ended it.
    int Wait();
    // Whether it has ended within the time, without waiting further.
    bool EndsWithin(std::chrono::milliseconds time);

private:
    pid_t m_pid = -1;
    int m_input = -1;
    int m_output = -1;
    int m_status = -1;
    std::string m_read;
};

// The program path of the writer of files for keeps the tests kill.
std::string TestWriterPath();
