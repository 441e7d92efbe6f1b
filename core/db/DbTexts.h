#pragma once

#include <QString>
#include <QStringList>

// The fixed texts of the database layer: what CDbConnection leaves in
// m_strError, the prefixes of m_strErrorInfo, and the SQL it writes itself.
// Owners show and log these texts, so they stay exactly as they are.
namespace DbText
{
inline const QString kNoError = QStringLiteral("未设置错误信息");
inline const QString kStatement = QStringLiteral("数据异常!");
inline const QString kQuery = QStringLiteral("查询异常!");
inline const QString kData = QStringLiteral("数据异常!\n");
inline const QString kValueList = QStringLiteral("操作异常!\n");
inline const QString kConnect = QStringLiteral("\n连接服务器异常，请正确设置服务器，并确认网络正常");
inline const QString kClose = QStringLiteral("关闭数据库连接出错");
inline const QString kFieldsValues = QStringLiteral("字段和值不对应，不能添加");
inline const QString kDetailPrefix = QStringLiteral("异常:\n");
// The common failures, told on a line of their own after the fixed error
// text and so before the driver's own words, which the owners show under
// it: each cause with the marks by which the drivers name it (SQLite;
// PostgreSQL, psqlODBC and libpq; SQL Server and FreeTDS), the first cause
// whose mark the driver's message holds (case aside) being told.
struct DbFailureCause
{
    QString text;
    QStringList marks;
};
inline const QString kReadOnly =
    QStringLiteral("数据库是只读的，不能写入：请检查数据库文件及其所在文件夹是否允许当前用户写入。");
inline const QString kLocked = QStringLiteral("数据库正被其他程序锁定，请稍后再试。");
inline const QString kDiskFull = QStringLiteral("磁盘空间已满，数据库不能写入：请清理磁盘空间后再试。");
inline const QString kCheckBroken = QStringLiteral("数据不符合数据库规定的取值条件（检查约束）。");
inline const QString kUniqueBroken = QStringLiteral("数据与已有的记录重复（唯一约束）。");
inline const QString kNotNullBroken = QStringLiteral("必须填写的数据是空的（非空约束）。");
inline const QString kForeignKeyBroken =
    QStringLiteral("数据引用的记录不存在，或者这条记录还被其他数据引用着（外键约束）。");
inline const QString kRefused =
    QStringLiteral("数据库服务器拒绝连接或无法到达：请确认服务器已经启动，地址和端口正确，网络畅通。");
inline const QString kTimedOut = QStringLiteral("连接数据库服务器超时：请检查服务器地址和网络。");
inline const QString kLoginFailed = QStringLiteral("登录数据库服务器失败：用户名、密码或数据库名不正确。");
inline const QString kConnectionLost = QStringLiteral("与数据库服务器的连接断开了，操作没有完成。");
inline const QList<DbFailureCause> kFailureCauses = {
    // SQLite's file it may not write and journal it cannot create beside
    // the file (a read-only folder); PostgreSQL's read-only transaction or
    // server.
    {kReadOnly,
     {QStringLiteral("readonly database"), QStringLiteral("unable to open database file"),
      QStringLiteral("read-only transaction")}},
    // SQLite's busy database or table, PostgreSQL's lock_timeout, SQL
    // Server's LOCK_TIMEOUT.
    {kLocked,
     {QStringLiteral("database is locked"), QStringLiteral("database table is locked"),
      QStringLiteral("lock timeout"), QStringLiteral("Lock request time out")}},
    {kDiskFull,
     {QStringLiteral("database or disk is full"), QStringLiteral("No space left on device"),
      QStringLiteral("Could not allocate space"), QStringLiteral("The transaction log for database")}},
    {kCheckBroken,
     {QStringLiteral("CHECK constraint failed"), QStringLiteral("violates check constraint"),
      QStringLiteral("conflicted with the CHECK constraint")}},
    {kUniqueBroken,
     {QStringLiteral("UNIQUE constraint failed"), QStringLiteral("violates unique constraint"),
      QStringLiteral("Violation of PRIMARY KEY constraint"), QStringLiteral("Violation of UNIQUE KEY constraint"),
      QStringLiteral("Cannot insert duplicate key")}},
    {kNotNullBroken,
     {QStringLiteral("NOT NULL constraint failed"), QStringLiteral("violates not-null constraint"),
      QStringLiteral("Cannot insert the value NULL")}},
    {kForeignKeyBroken,
     {QStringLiteral("FOREIGN KEY constraint failed"), QStringLiteral("violates foreign key constraint"),
      QStringLiteral("conflicted with the FOREIGN KEY constraint"),
      QStringLiteral("conflicted with the REFERENCE constraint")}},
    {kRefused,
     {QStringLiteral("Connection refused"), QStringLiteral("Adaptive Server is unavailable or does not exist"),
      QStringLiteral("No route to host"), QStringLiteral("Network is unreachable")}},
    {kTimedOut, {QStringLiteral("timeout expired"), QStringLiteral("connection timed out")}},
    {kLoginFailed,
     {QStringLiteral("password authentication failed"), QStringLiteral("no pg_hba.conf entry"),
      QStringLiteral("FATAL:  role \""), QStringLiteral("FATAL:  database \""), QStringLiteral("Login failed for user"),
      QStringLiteral("Cannot open database")}},
    {kConnectionLost,
     {QStringLiteral("terminating connection"), QStringLiteral("server closed the connection unexpectedly"),
      QStringLiteral("connection has been lost"), QStringLiteral("due to the connection lost"),
      QStringLiteral("no connection to the server"), QStringLiteral("could not receive data from server"),
      QStringLiteral("could not send data to server"), QStringLiteral("Write to the server failed"),
      QStringLiteral("Read from the server failed")}},
};

// An event's transaction whose connection was closed or lost before its
// commit, and a connection asked for while a transaction is open.
inline const QString kTransactionLost = QStringLiteral("数据库连接在保存过程中断开，本次操作没有保存。");
inline const QString kInTransaction = QStringLiteral("事务进行中，不能重新连接数据库。");

// Details this layer adds where no driver message exists; the user sees
// them after the fixed texts above.
inline const QString kNoDriver = QStringLiteral("本机缺少数据库驱动 %1");
inline const QString kNoDatabaseFile = QStringLiteral("数据库文件不存在：%1");
inline const QString kEmptyHostReply = QStringLiteral("未能从 %1 取得服务器地址");
inline const QString kNoRow = QStringLiteral("查询没有找到记录");
inline const QString kUnknownField = QStringLiteral("没有名为 %1 的字段");
inline const QString kNotConvertible = QStringLiteral("字段 %1 的值与该列的类型不符：%2");
inline const QString kNotOneTable = QStringLiteral("查询读取的不是单独一个数据表，不能写入记录");
inline const QString kNoKey = QStringLiteral("表 %1 没有可以确定记录的主键");
inline const QString kBlobSize = QStringLiteral("第 %1 个数据块的字节数少于给出的大小 %2");
// A statement, or a text bound to it, holding U+0000, which the drivers take
// for the end of the text; %1 the field of a record write.
inline const QString kNulInText =
    QStringLiteral("语句或填入的值含有空字符（U+0000），数据库驱动会把它当作文本的结尾，语句未执行。");
inline const QString kNulInField =
    QStringLiteral("字段%1的值含有空字符（U+0000），数据库驱动会把它当作文本的结尾，记录未保存。");

// PostgreSQL's reading of literals as the connection starts it and the
// filling of templates expects it (see CDbConnection::ReadLiteralsAsWritten).
inline const QStringList kLiteralReading = {
    QStringLiteral("SET standard_conforming_strings = on"),
    QStringLiteral("SET client_encoding = 'UTF8'"),
};

// What the pool of kept connections asks: whether a server's connection
// still answers before an owner takes it; PostgreSQL's reset of a session
// given back (it ends the session's settings, prepared statements, cursors,
// temporary tables, advisory locks and listens, and is refused inside a
// transaction); the temporary tables and attached files of an SQLite
// session, which make it no fresh one.
inline const QString kSessionCheck = QStringLiteral("SELECT 1");
inline const QString kPostgreSqlSessionReset = QStringLiteral("DISCARD ALL");
inline const QString kSqliteSessionExtras = QStringLiteral(
    "SELECT (SELECT count(*) FROM temp.sqlite_master)"
    " + (SELECT count(*) FROM pragma_database_list WHERE name NOT IN ('main','temp'))");

// A value of a SQL Server connection that FreeTDS cannot be given; %1 the
// field as the settings dialog names it.
inline const QString kUnsendableValue =
    QStringLiteral("连接设置的%1中含有“};”，SQL Server 的驱动程序（FreeTDS）不能传递这样的值，请修改后再连接。");

// The stored connection texts of the settings dialog; PostgreSQL's driver
// settings stand quoted in the outer text.
inline const QString kSqlServerText = QStringLiteral("driver={SQL Server};Server=%1;DATABASE=%2;UID=%3;PWD=%4;");
inline const QString kPostgreSqlText = QStringLiteral("Provider=MSDASQL.1;Password=%1;User Properties=\"%2\"");
inline const QString kPostgreSqlProperties = QStringLiteral(
    "DRIVER={PostgreSQL};DATABASE=%1;SERVER=%2;\t\t\t\t PORT=%3;UID=%4;PWD=%5;TextAsLongVarchar=0;"
    "ByteaAsLongVarBinary=1");

// Marks of the stored connection texts.
inline const QString kSqlServerMark = QStringLiteral("driver={SQL Server};");
inline const QString kAccessMark = QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=");
inline const QString kServerField = QStringLiteral("{SQL Server};Server=");
inline const QString kDataSource = QStringLiteral("Data Source=");
inline const QString kJet = QStringLiteral(";Jet");
} // namespace DbText
