#pragma once

#include "db/DbConnectText.h"

#include <QStringList>

class QSqlDatabase;

// Opening a connection to a database server ends within a bound, however
// many addresses the server's name has: the driver gives each address its
// own wait, so a name with an address that drops every packet (an IPv6 and
// an IPv4 address, a firewall) would otherwise hold the program up twice as
// long or longer. Each address in turn gets its share of what is left of
// the bound, never less than the driver's shortest wait.
inline constexpr int kDbConnectBoundSeconds = kDbLoginSeconds;
inline constexpr int kDbShortestLoginSeconds = 2;

// The addresses of a server as numbers, in the order the system gives
// them; none for a name that does not resolve (the driver then says why).
QStringList DbServerAddresses(const QString& host);

// Opens db with the settings, one address after the other until one
// connects or the bound is spent; without addresses, once as the settings
// stand. False with the last attempt's error in db.lastError().
bool OpenWithinBound(QSqlDatabase& db, const DbDriverSettings& settings, const QStringList& addresses);
