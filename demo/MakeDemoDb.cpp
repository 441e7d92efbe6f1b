// Makes the demo database from its text sources, and the settings that point
// the program at it.
//   tembra_demo_db make SOURCE_FOLDER DATABASE_FILE
//   tembra_demo_db settings CFG_INI DATABASE_FILE   (only when CFG_INI is missing)
//   tembra_demo_db postgres CFG_INI HOST PORT DATABASE USER [PASSWORD]
//       loads the demo into the database on a PostgreSQL server (made when
//       missing; one that holds the demo already is kept as it is) and
//       points CFG_INI at it, its other settings kept
#include "DemoDatabase.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cstdio>

namespace
{
int Fail(const QString& failure)
{
    std::fprintf(stderr, "tembra_demo_db: %s\n", qPrintable(failure));
    return 1;
}

// Points the settings file at the database, replacing the file whole once
// its new bytes are written.
int WriteSettings(const QString& cfgIni, int kind, const QString& storedText)
{
    QByteArray before;
    QFile old(cfgIni);
    if (old.exists()) {
        if (!old.open(QIODevice::ReadOnly))
            return Fail(QStringLiteral("cannot read %1: %2").arg(cfgIni, old.errorString()));
        before = old.readAll();
    }
    QSaveFile cfg(cfgIni);
    if (!cfg.open(QIODevice::WriteOnly) || cfg.write(DemoSettings(before, kind, storedText)) < 0 || !cfg.commit())
        return Fail(QStringLiteral("cannot write %1: %2").arg(cfgIni, cfg.errorString()));
    return 0;
}

int LoadIntoPostgreSql(const QString& cfgIni, const DemoPostgreSqlServer& server)
{
    QString failure;
    const DemoLoad load = LoadDemoIntoPostgreSql(server, failure);
    if (load == DemoLoad::Failed)
        return Fail(failure);
    const QString where =
        QStringLiteral("database %1 on %2 port %3").arg(server.database, server.host, server.port);
    std::printf("%s\n", qPrintable(load == DemoLoad::Loaded ? QStringLiteral("demo loaded into ") + where
                                                            : QStringLiteral("the demo is there already: ") + where));
    return WriteSettings(cfgIni, 3, server.StoredText());
}
} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 4 && args.at(1) == QStringLiteral("make")) {
        QString failure;
        if (!MakeDemoSqliteFile(args.at(2), QFileInfo(args.at(3)).absoluteFilePath(), failure))
            return Fail(failure);
        return 0;
    }
    if (args.size() == 4 && args.at(1) == QStringLiteral("settings")) {
        if (QFile::exists(args.at(2)))
            return 0; // the user's own settings stay
        return WriteSettings(args.at(2), 2, DemoAccessText(QFileInfo(args.at(3)).absoluteFilePath()));
    }
    if ((args.size() == 7 || args.size() == 8) && args.at(1) == QStringLiteral("postgres"))
        return LoadIntoPostgreSql(args.at(2), {args.at(3), args.at(4), args.at(5), args.at(6), args.value(7)});
    std::fprintf(stderr, "usage: tembra_demo_db make SOURCE_FOLDER DATABASE_FILE\n"
                         "       tembra_demo_db settings CFG_INI DATABASE_FILE\n"
                         "       tembra_demo_db postgres CFG_INI HOST PORT DATABASE USER [PASSWORD]\n");
    return 2;
}
