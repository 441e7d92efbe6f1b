#pragma once

#include <QString>

class CDbConnection;

// The demo database, made from the text sources of the demo folder: the
// schema of its kind, the rows of seed.sql and the forms of forms/*.xml, each
// stored encoded in c_menu_dh.form_0 of the entry its file name starts with.

// The demo folder of this source tree.
QString DemoSourceFolder();

// Runs one script of data/ on an open database of kind 2 or 3, with the
// column-type tokens of that kind put in.
bool RunDemoDataScript(CDbConnection& db, int kind, const QString& path, QString& failure);

// Loads everything into the open, empty database of kind 2 or 3.
bool LoadDemoData(CDbConnection& db, int kind, const QString& sourceFolder, QString& failure);

// Makes the SQLite file at path (replacing it only once it is complete).
bool MakeDemoSqliteFile(const QString& sourceFolder, const QString& path, QString& failure);

// A PostgreSQL server and the name of the database there that holds (or
// is to hold) the demo.
struct DemoPostgreSqlServer
{
    QString host;
    QString port;
    QString database;
    QString user;
    QString password;

    // The stored connection text of the database, as the settings dialog
    // writes it.
    QString StoredText() const;
};

enum class DemoLoad
{
    Loaded,
    AlreadyThere,
    Failed,
};

// Loads the demo into the database on the server, making the database first
// when the server has none of the name. A database that holds the demo's
// tables already is left as it is; a failed load leaves nothing of it.
DemoLoad LoadDemoIntoPostgreSql(const DemoPostgreSqlServer& server, QString& failure);

// The stored connection text of an SQLite file.
QString DemoAccessText(const QString& databasePath);

// The bytes of cfg.ini (empty: a new one) with the settings that point the
// program at a database: SERVER's DTYPE (the kind) and NAME (the stored
// connection text, scrambled); every other line stays.
QByteArray DemoSettings(const QByteArray& cfgIni, int kind, const QString& storedText);
