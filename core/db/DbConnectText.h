#pragma once

#include <QString>

// The stored connection texts keep the forms the settings dialog and the
// connection-lookup service write:
//   1 SQL Server  "driver={SQL Server};Server=host,port;DATABASE=..;UID=..;PWD=..;"
//   2 Access      "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=path;Jet OLEDB:..."
//   3 PostgreSQL  "Provider=MSDASQL.1;Password=..;User Properties=\"DRIVER={PostgreSQL};..\""
// They are translated into what the Qt drivers take only when connecting:
// kind 1 runs on ODBC with FreeTDS, kind 2 on an SQLite file at the path,
// kind 3 on ODBC with the PostgreSQL Unicode driver.

enum DbKind
{
    kDbSqlServer = 1,
    kDbAccess = 2,
    kDbPostgreSql = 3,
};

// The kind a connection text names (case-sensitive substring tests, in this
// order): 1 with "driver={SQL Server};", 2 with
// "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=", else 3.
int DbKindOfText(const QString& text);

// The database file of an Access text: the text after "Data Source=" up to
// ";Jet" (or up to the next ";" when there is no ";Jet"); empty when the text
// names no data source.
QString DbAccessPathOf(const QString& text);

// The address of the connection-lookup service ("http://" + the installation's
// service host + "/cs/"), and whether a stored text names it.
QString DbLookupServiceAddress();
bool IsDbLookupServiceText(const QString& text);

// What QSqlDatabase needs for a connection text.
struct DbDriverSettings
{
    QString driverName;   // "QODBC" or "QSQLITE"
    QString databaseName; // ODBC connection string or SQLite file path
    QString options;      // QSqlDatabase connect options
    // The server's host name or address as the text gives it (kinds 1 and
    // 3); empty for a file.
    QString host;
    int kind = kDbAccess;
    // Why the driver cannot be given the text (a value its connection
    // string cannot carry); empty when it can.
    QString problem;
};

// The seconds a driver waits for its server's answer when it logs in.
inline constexpr int kDbLoginSeconds = 10;

DbDriverSettings TranslateConnectText(const QString& text);

// The same settings aimed at one address of the server (as a number), the
// driver waiting loginSeconds for it; the server keeps its name where the
// driver uses it beyond finding the server.
DbDriverSettings AtServerAddress(const DbDriverSettings& settings, const QString& address, int loginSeconds);

// The stored texts of a database server, as the settings dialog writes
// them: each value (SQL Server's host and port as one) as it stands where
// the text reads it back whole, else in braces with every "}" doubled; in
// the quoted part of the PostgreSQL text every '"' is doubled too. Any text
// the user typed comes back the same when the text is read.
QString SqlServerStoredText(const QString& host, const QString& port, const QString& database, const QString& user,
                            const QString& password);
QString PostgreSqlStoredText(const QString& host, const QString& port, const QString& database,
                             const QString& user, const QString& password);

// What the settings dialog shows of a stored SQL Server text.
struct DbServerFields
{
    QString host;
    QString port;
    QString database;
};
DbServerFields SqlServerFieldsOf(const QString& text);

// The SQL Server host splice: when the Server field of a SQL Server text (the
// text after "{SQL Server};Server=" up to the first "," or ";") holds a "/"
// after its first character, it is a web address whose reply is the host.
// Only that field is replaced. Returns false, with the reason in failure,
// when the reply is empty; a text without such a host is left as it is.
bool SpliceSqlServerHost(QString& text, QString& failure);
