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
// Added on a line of its own to the error text when the database refuses to
// be written, so that the user learns the cause without the log file.
inline const QString kReadOnly =
    QStringLiteral("数据库是只读的，不能写入：请检查数据库文件及其所在文件夹是否允许当前用户写入。");
// The driver messages of such a refusal: SQLite's for a file it may not
// write and for a journal it cannot create beside the file (a read-only
// folder), PostgreSQL's for a read-only transaction or server.
inline const QStringList kReadOnlyMarks = {
    QStringLiteral("readonly database"),
    QStringLiteral("unable to open database file"),
    QStringLiteral("read-only transaction"),
};
// Added the same way when the database stays locked by another program
// longer than a statement waits for it.
inline const QString kLocked = QStringLiteral("数据库正被其他程序锁定，请稍后再试。");
// SQLite's busy database or table, PostgreSQL's lock_timeout, SQL Server's
// LOCK_TIMEOUT.
inline const QStringList kLockedMarks = {
    QStringLiteral("database is locked"),
    QStringLiteral("database table is locked"),
    QStringLiteral("lock timeout"),
    QStringLiteral("Lock request time out"),
};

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
