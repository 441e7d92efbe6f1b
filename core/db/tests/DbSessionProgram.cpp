// A program that works on a database as the program does, for the tests
// that look at what a whole process leaves behind: it connects with the
// stored connection text it is given, reads one value, closes and ends
// (which closes the connections kept on its thread). It prints the value and
// the ODBCSYSINI its environment holds at the end.
#include "db/DbConnection.h"

#include <QCoreApplication>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: core_db_session_program STORED_CONNECTION_TEXT\n");
        return 2;
    }
    CDbConnection db;
    db.SetConnectString(QString::fromUtf8(argv[1]));
    QString value;
    if (!db.Connect() || !db.QueryValue(QStringLiteral("SELECT 1"), value)) {
        std::fprintf(stderr, "%s\n", qPrintable(db.m_strErrorInfo));
        return 1;
    }
    db.Close();
    const char* settings = std::getenv("ODBCSYSINI");
    std::printf("%s\n%s\n", qPrintable(value), settings ? settings : "");
    return 0;
}
