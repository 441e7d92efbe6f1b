#pragma once

#include <QString>

#include <atomic>
#include <ostream>
#include <mutex>
#include <thread>

// A stand-in SQL Server on a loopback port that reads what FreeTDS sends to
// sign in: it answers the pre-login (no encryption), takes the login packet
// and closes the connection, so that the sign-in fails after the driver has
// said who signs in. Connections are served in turn on a thread of its own;
// stopped with the object.
class TdsLoginCatcher
{
public:
    struct Login
    {
        QString user;
        QString password;
        QString database;
        bool operator==(const Login&) const = default;
        friend void PrintTo(const Login& login, std::ostream* out)
        {
            *out << '[' << login.user.toStdString() << "] [" << login.password.toStdString() << "] ["
                 << login.database.toStdString() << ']';
        }
    };

    TdsLoginCatcher();
    ~TdsLoginCatcher();
    TdsLoginCatcher(const TdsLoginCatcher&) = delete;
    TdsLoginCatcher& operator=(const TdsLoginCatcher&) = delete;

    QString Problem() const { return m_strProblem; }
    int Port() const { return m_nPort; }
    // The last login read, and how many were read.
    Login LastLogin();
    int Logins();

private:
    void Serve();
    void Answer(int connection);

    int m_listener = -1;
    int m_nPort = 0;
    QString m_strProblem;
    std::atomic<bool> m_bStopping{false};
    std::thread m_thread;
    std::mutex m_mutex;
    Login m_last;
    int m_nLogins = 0;
};
