#include "db/DbConnectText.h"

#include "db/DbFetch.h"
#include "db/DbTexts.h"

#include <QList>
#include <QPair>

#include <odbcinst.h>
#include <sql.h>

#include <cstdlib>
#include <string>

namespace
{

// Driver libraries by path, so nothing depends on their registration in
// odbcinst.ini.
const QString kFreeTdsLibrary = QStringLiteral("/usr/lib/x86_64-linux-gnu/odbc/libtdsodbc.so");
const QString kPsqlOdbcLibrary = QStringLiteral("/usr/lib/x86_64-linux-gnu/odbc/psqlodbcw.so");

// FreeTDS picks the protocol version the server offers and talks UTF-8.
const QString kFreeTdsExtras = QStringLiteral("TDS_Version=auto;ClientCharset=UTF-8;");
// Protocol "7.4-2": psqlODBC rolls back only the failed statement, so one
// failed statement does not abort the owner's transaction. Booleans stay
// the driver's "1"/"0" characters, text is varchar, bytea binary. The
// driver writes no logs of its own (Debian's entry of it turns its
// communication log on, a file in /tmp for every process).
const QString kPsqlOdbcExtras =
    QStringLiteral("Protocol=7.4-2;TextAsLongVarchar=0;ByteaAsLongVarBinary=1;CommLog=0;Debug=0;");

// CommLog=0 and Debug=0 keep psqlODBC's logs off while a connection is
// open, but the driver reads its settings for the whole process from
// unixODBC's odbcinst.ini as it loads, and goes back to them as its last
// connection closes, writing a line then; the driver manager's own trace is
// set there too. unixODBC reads odbcinst.ini from the folder ODBCSYSINI
// names the first time it is asked (once in the driver manager, once in the
// library the drivers ask) and keeps to that folder for the life of the
// process. The program names its drivers by their libraries and needs
// nothing of that file: before main, while one thread runs, both are first
// asked with ODBCSYSINI naming a folder that holds none ("/dev/null" holds
// nothing), and the variable is given back as it was for the programs the
// program starts.
bool IgnoreOdbcSystemSettings()
{
    const char* const given = std::getenv("ODBCSYSINI");
    const std::string kept = given ? given : "";
    setenv("ODBCSYSINI", "/dev/null", 1);
    char value[2];
    SQLGetPrivateProfileString("ODBC", "Trace", "", value, sizeof value, "odbcinst.ini");
    SQLHENV environment = SQL_NULL_HENV;
    if (SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &environment)))
        SQLFreeHandle(SQL_HANDLE_ENV, environment);
    if (given)
        setenv("ODBCSYSINI", kept.c_str(), 1);
    else
        unsetenv("ODBCSYSINI");
    return true;
}
[[maybe_unused]] const bool kOdbcSystemSettingsIgnored = IgnoreOdbcSystemSettings();

// The session's settings, given when it starts, so that resetting it for
// the next owner (DISCARD ALL, which sets every setting back to what the
// session started with) keeps them: a statement may run as long as the
// owners' 600 seconds; literals are read as the filling of templates
// escapes them, a backslash being a character like any other, whatever the
// server, the database or the role sets; dates and numbers come as
// psqlODBC reads them, as it sets them itself on connecting.
const QString kSessionOptions = QStringLiteral(
    "-c statement_timeout=600000 -c standard_conforming_strings=on -c DateStyle=ISO -c extra_float_digits=2");
// The attribute of psqlODBC that takes libpq's own settings.
const QString kPqOptions = QStringLiteral("pqopt=");

QString LoginTimeoutOption(int seconds)
{
    return QStringLiteral("SQL_ATTR_LOGIN_TIMEOUT=%1").arg(seconds);
}

using KeyValues = QList<QPair<QString, QString>>;

// A value that starts at `open` with "{" or a double quote and ends at the
// matching closing mark, which stands for itself inside the value when
// doubled. The value without its marks goes to value; the result is one
// past the closing mark (the text's end when it never closes).
qsizetype ReadEnclosedValue(const QString& text, qsizetype open, QString& value)
{
    const QChar close = text.at(open) == u'"' ? u'"' : u'}';
    value.clear();
    qsizetype i = open + 1;
    for (; i < text.size(); ++i) {
        if (text.at(i) != close) {
            value += text.at(i);
        } else if (i + 1 < text.size() && text.at(i + 1) == close) {
            value += close;
            ++i;
        } else {
            return i + 1;
        }
    }
    return i;
}

// "key=value;" pairs; a value may be quoted ("...") or braced ({...}), and may
// then hold ";" and its own closing mark doubled. Keys are trimmed (stored
// PostgreSQL texts hold tabs before PORT); values are taken as they stand,
// without their quotes or braces.
KeyValues ParsePairs(const QString& text)
{
    KeyValues pairs;
    qsizetype i = 0;
    const qsizetype length = text.size();
    while (i < length) {
        const qsizetype equals = text.indexOf(u'=', i);
        if (equals < 0)
            break;
        const QString key = text.mid(i, equals - i).trimmed();
        const qsizetype valueStart = equals + 1;
        QString value;
        const QChar first = valueStart < length ? text.at(valueStart) : QChar();
        if (first == u'"' || first == u'{') {
            i = text.indexOf(u';', ReadEnclosedValue(text, valueStart, value));
        } else {
            const qsizetype end = text.indexOf(u';', valueStart);
            value = text.mid(valueStart, end < 0 ? -1 : end - valueStart);
            i = end;
        }
        if (!key.isEmpty())
            pairs.append({key, value});
        if (i < 0)
            break;
        ++i;
    }
    return pairs;
}

QString ValueOf(const KeyValues& pairs, const QString& key)
{
    for (const auto& pair : pairs) {
        if (pair.first.compare(key, Qt::CaseInsensitive) == 0)
            return pair.second;
    }
    return QString();
}

// A value as a field of a stored text: as it stands where ParsePairs reads
// it back whole, else braced.
QString StoredValue(const QString& value)
{
    const bool enclosed = value.startsWith(u'{') || value.startsWith(u'"');
    if (!enclosed && !value.contains(u';'))
        return value;
    return u'{' + QString(value).replace(u'}', QStringLiteral("}}")) + u'}';
}

// One attribute of FreeTDS's connection string. FreeTDS (1.3) ends a value
// at the first ";", and a value that starts with "{" at the first "}"
// followed by ";" or the string's end, taking everything in between as it
// stands ("}}" stays two braces); blanks are kept. A value holding "};"
// cannot be given at all: false.
bool FreeTdsPair(const QString& key, const QString& value, QString& odbc)
{
    if (!value.contains(u';') && !value.startsWith(u'{')) {
        odbc += key + u'=' + value + u';';
        return true;
    }
    if (value.contains(QStringLiteral("};")))
        return false;
    odbc += key + QStringLiteral("={") + value + QStringLiteral("};");
    return true;
}

// psqlODBC reads a password in braces as it stands but for "}}", which
// stands for "}"; one without braces it takes apart ("%41" and "+" are
// decoded), so the password always goes in braces. The same braces hold
// the libpq settings of pqopt.
QString PsqlOdbcBraced(const QString& value)
{
    return u'{' + QString(value).replace(u'}', QStringLiteral("}}")) + u'}';
}

// One libpq setting: psqlODBC takes its UID, DATABASE and SERVER values up
// to the first ";" as they stand, braces included, so that a name holding
// ";" could not be given there; libpq's own quoting carries any text.
QString LibpqSetting(const char* key, const QString& value)
{
    QString quoted = value;
    quoted.replace(u'\\', QStringLiteral("\\\\")).replace(u'\'', QStringLiteral("\\'"));
    return QString::fromLatin1(key) + QStringLiteral("='") + quoted + QStringLiteral("' ");
}

// FreeTDS's field names in the unsendable-value text.
const char* const kFreeTdsFields[][2] = {
    {"SERVER", "服务器地址"}, {"PORT", "端口号"}, {"DATABASE", "实例名"}, {"UID", "用户名"}, {"PWD", "密码"}};

DbDriverSettings SqlServerSettings(const QString& text)
{
    const KeyValues pairs = ParsePairs(text);
    const QString server = ValueOf(pairs, QStringLiteral("Server"));
    const qsizetype comma = server.indexOf(u',');
    // An address or port is never blank at an end; a blank typed there is no part of it.
    const QString host = (comma < 0 ? server : server.left(comma)).trimmed();
    DbDriverSettings settings{QStringLiteral("QODBC"), QStringLiteral("DRIVER=") + kFreeTdsLibrary + u';',
                              LoginTimeoutOption(kDbLoginSeconds), host, kDbSqlServer, QString()};
    const QString values[] = {host, comma < 0 ? QString() : server.mid(comma + 1).trimmed(),
                              ValueOf(pairs, QStringLiteral("DATABASE")), ValueOf(pairs, QStringLiteral("UID")),
                              ValueOf(pairs, QStringLiteral("PWD"))};
    for (int i = 0; i < 5; ++i) {
        if ((i == 1 && comma < 0) || FreeTdsPair(QString::fromLatin1(kFreeTdsFields[i][0]), values[i], settings.databaseName))
            continue;
        settings.problem = DbText::kUnsendableValue.arg(QString::fromUtf8(kFreeTdsFields[i][1]));
        break;
    }
    settings.databaseName += kFreeTdsExtras;
    return settings;
}

// Every value goes where psqlODBC reads it as it stands: the password in
// braces, host, port, database and user as libpq settings in pqopt, which
// always comes last (AtServerAddress adds the address to it).
DbDriverSettings PostgreSqlSettings(const QString& text)
{
    const KeyValues outer = ParsePairs(text);
    const QString inner = ValueOf(outer, QStringLiteral("User Properties"));
    const KeyValues pairs = inner.isEmpty() ? outer : ParsePairs(inner);
    QString password = ValueOf(pairs, QStringLiteral("PWD"));
    if (password.isEmpty())
        password = ValueOf(outer, QStringLiteral("Password"));
    const QString host = ValueOf(pairs, QStringLiteral("SERVER")).trimmed();
    QString odbc = QStringLiteral("DRIVER=") + kPsqlOdbcLibrary + u';' + kPsqlOdbcExtras;
    odbc += QStringLiteral("PWD=") + PsqlOdbcBraced(password) + u';';
    // A kept connection whose server vanished without a word (a machine
    // gone, a network down) fails its next statement within the login
    // bound instead of after the system's minutes of retransmissions.
    const QString libpq = LibpqSetting("host", host)
        + LibpqSetting("port", ValueOf(pairs, QStringLiteral("PORT")).trimmed())
        + LibpqSetting("dbname", ValueOf(pairs, QStringLiteral("DATABASE")))
        + LibpqSetting("user", ValueOf(pairs, QStringLiteral("UID"))) + LibpqSetting("options", kSessionOptions)
        + LibpqSetting("tcp_user_timeout", QString::number(kDbLoginSeconds * 1000));
    odbc += kPqOptions + PsqlOdbcBraced(libpq.trimmed()) + u';';
    return {QStringLiteral("QODBC"), odbc, LoginTimeoutOption(kDbLoginSeconds), host, kDbPostgreSql, QString()};
}
} // namespace

int DbKindOfText(const QString& text)
{
    if (text.contains(DbText::kSqlServerMark))
        return kDbSqlServer;
    if (text.contains(DbText::kAccessMark))
        return kDbAccess;
    return kDbPostgreSql;
}

QString DbAccessPathOf(const QString& text)
{
    const qsizetype source = text.indexOf(DbText::kDataSource);
    if (source < 0)
        return QString();
    const qsizetype start = source + DbText::kDataSource.size();
    qsizetype end = text.indexOf(DbText::kJet, start);
    if (end < 0)
        end = text.indexOf(u';', start);
    return text.mid(start, end < 0 ? -1 : end - start);
}

QString DbLookupServiceAddress()
{
    return QStringLiteral("http://") + QStringLiteral(TEMBRA_LOOKUP_HOST) + QStringLiteral("/cs/");
}

bool IsDbLookupServiceText(const QString& text)
{
    return text.contains(DbLookupServiceAddress());
}

DbDriverSettings TranslateConnectText(const QString& text)
{
    switch (DbKindOfText(text)) {
    case kDbSqlServer:
        return SqlServerSettings(text);
    case kDbAccess:
        return {QStringLiteral("QSQLITE"), DbAccessPathOf(text), QString(), QString(), kDbAccess, QString()};
    default:
        return PostgreSqlSettings(text);
    }
}

DbDriverSettings AtServerAddress(const DbDriverSettings& settings, const QString& address, int loginSeconds)
{
    DbDriverSettings aimed = settings;
    aimed.options = LoginTimeoutOption(loginSeconds);
    if (settings.host.isEmpty())
        return aimed;
    if (settings.kind == kDbPostgreSql) {
        // libpq connects to hostaddr and keeps the name for the rest. The
        // pqopt attribute is the string's last, after the password.
        const qsizetype options = aimed.databaseName.lastIndexOf(kPqOptions) + kPqOptions.size() + 1;
        aimed.databaseName.insert(options, LibpqSetting("hostaddr", address));
    } else {
        // The server's pair follows the driver's; a password may hold the
        // same text further on.
        QString server;
        QString at;
        FreeTdsPair(QStringLiteral("SERVER"), settings.host, server);
        FreeTdsPair(QStringLiteral("SERVER"), address, at);
        const qsizetype found = aimed.databaseName.indexOf(server);
        if (found >= 0)
            aimed.databaseName.replace(found, server.size(), at);
    }
    return aimed;
}

QString SqlServerStoredText(const QString& host, const QString& port, const QString& database, const QString& user,
                            const QString& password)
{
    return DbText::kSqlServerText.arg(StoredValue(host + u',' + port), StoredValue(database), StoredValue(user),
                                      StoredValue(password));
}

QString PostgreSqlStoredText(const QString& host, const QString& port, const QString& database,
                             const QString& user, const QString& password)
{
    QString properties = DbText::kPostgreSqlProperties.arg(StoredValue(database), StoredValue(host),
                                                            StoredValue(port), StoredValue(user),
                                                            StoredValue(password));
    properties.replace(u'"', QStringLiteral("\"\""));
    return DbText::kPostgreSqlText.arg(StoredValue(password), properties);
}

DbServerFields SqlServerFieldsOf(const QString& text)
{
    const KeyValues pairs = ParsePairs(text);
    const QString server = ValueOf(pairs, QStringLiteral("Server"));
    const qsizetype comma = server.indexOf(u',');
    return {comma < 0 ? server : server.left(comma), comma < 0 ? QString() : server.mid(comma + 1),
            ValueOf(pairs, QStringLiteral("DATABASE"))};
}

bool SpliceSqlServerHost(QString& text, QString& failure)
{
    const qsizetype field = text.indexOf(DbText::kServerField);
    if (field < 0)
        return true;
    const qsizetype start = field + DbText::kServerField.size();
    qsizetype end = start;
    while (end < text.size() && text.at(end) != u',' && text.at(end) != u';')
        ++end;
    const QString host = text.mid(start, end - start);
    if (host.indexOf(u'/') <= 0)
        return true;
    const QString reply = DbFetchText(host).trimmed();
    if (reply.isEmpty()) {
        failure = DbText::kEmptyHostReply.arg(host);
        return false;
    }
    text.replace(start, end - start, reply);
    return true;
}
