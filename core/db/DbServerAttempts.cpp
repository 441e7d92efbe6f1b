/*
 * Resolves a server name to its numeric addresses and opens a connection by trying each address in
 * turn, so the whole attempt stays within a bound. DbServerAddresses provides the list, and
 * OpenWithinBound aims the settings at one address at a time through AtServerAddress. Each attempt
 * gets a login wait equal to the time left, split evenly over the addresses not yet tried.
 */
#include "db/DbServerAttempts.h"

#include <QElapsedTimer>
#include <QSqlDatabase>

#include <netdb.h>
#include <sys/socket.h>

#include <algorithm>

QStringList DbServerAddresses(const QString& host)
{
    QStringList addresses;
    addrinfo hints{};
    // Both IPv4 and IPv6 addresses are asked for.
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (host.isEmpty() || getaddrinfo(host.toUtf8().constData(), nullptr, &hints, &found) != 0)
        return addresses;
    for (const addrinfo* entry = found; entry; entry = entry->ai_next) {
        char number[NI_MAXHOST];
        // Each entry is turned into its numeric form, and an address that repeats across entries
        // is kept only once.
        if (getnameinfo(entry->ai_addr, entry->ai_addrlen, number, sizeof number, nullptr, 0, NI_NUMERICHOST) == 0
            && !addresses.contains(QString::fromLatin1(number)))
            addresses.append(QString::fromLatin1(number));
    }
    freeaddrinfo(found);
    return addresses;
}

bool OpenWithinBound(QSqlDatabase& db, const DbDriverSettings& settings, const QStringList& addresses)
{
    if (addresses.isEmpty()) {
        db.setDatabaseName(settings.databaseName);
        db.setConnectOptions(settings.options);
        return db.open();
    }
    QElapsedTimer clock;
    clock.start();
    constexpr qint64 boundMs = kDbConnectBoundSeconds * 1000;
    for (qsizetype i = 0; i < addresses.size(); ++i) {
        const qint64 leftMs = boundMs - clock.elapsed();
        // Too little left for the driver's shortest wait: the attempts end
        // with the last one's reason.
        if (i > 0 && leftMs < kDbShortestLoginSeconds * 1000)
            break;
        // For example, with 20 s left and 2 addresses untried, the share is 10 s. With 3 s left
        // and 2 addresses untried, the share is 1.5 s, which is raised to the shortest wait of 2
        // s.
        const qint64 shareMs = leftMs / (addresses.size() - i);
        const int seconds = std::max<int>(kDbShortestLoginSeconds, int(shareMs / 1000));
        const DbDriverSettings aimed = AtServerAddress(settings, addresses[i], seconds);
        db.setDatabaseName(aimed.databaseName);
        db.setConnectOptions(aimed.options);
        if (db.open())
            return true;
    }
    return false;
}
