// What an event's connection costs: CDbConnection's Connect, one query of a
// row by its key and Close, as every click does (the connection taken from
// the thread's kept ones, checked, and given back reset), beside the same
// query on a connection kept open with plain Qt, and beside a plain Qt
// connection opened and closed around the query, as each click did before
// connections were kept. On SQLite (kind 2) and on the PostgreSQL test
// server (kind 3, TEMBRA_TEST_PG_* as for the tests).
#include "QtBenchmarkMain.h"
#include "db/DbConnectText.h"
#include "db/DbConnection.h"
#include "db/tests/DbTestDatabase.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <benchmark/benchmark.h>

#include <memory>

namespace
{
constexpr int kRows = 1000;
const QString kQuery = QStringLiteral("SELECT name_0 FROM bench_event WHERE uid_0=%1");

struct EventDatabase
{
    std::unique_ptr<DbTestDatabase> database;
    DbDriverSettings settings;
    QString problem;
};

std::unique_ptr<EventDatabase> MakeDatabase(int kind)
{
    auto entry = std::make_unique<EventDatabase>();
    entry->database = std::make_unique<DbTestDatabase>(kind);
    entry->problem = entry->database->Problem();
    if (!entry->problem.isEmpty())
        return entry;
    CDbConnection db;
    db.SetConnectString(entry->database->ConnectText());
    if (!db.Connect() || !db.ExecuteCommand("CREATE TABLE bench_event(uid_0 integer PRIMARY KEY, name_0 varchar(40))")) {
        entry->problem = db.m_strErrorInfo;
        return entry;
    }
    db.BeginTrans();
    for (int uid = 1; uid <= kRows; ++uid)
        db.ExecuteCommand(QStringLiteral("INSERT INTO bench_event VALUES(%1,'客户 %1')").arg(uid));
    db.CommitTrans();
    db.Close();
    entry->settings = TranslateConnectText(entry->database->ConnectText());
    return entry;
}

EventDatabase* DatabaseOf(benchmark::State& state)
{
    EventDatabase& entry = KeptForBenchmarks<EventDatabase>(int(state.range(0)), [&state] {
        return MakeDatabase(int(state.range(0)));
    });
    if (!entry.problem.isEmpty()) {
        state.SkipWithError(entry.problem.toUtf8().constData());
        return nullptr;
    }
    return &entry;
}

// The row a click reads: one after the other through the table.
QString Row(int& uid)
{
    uid = uid % kRows + 1;
    return kQuery.arg(uid);
}

QString PlainValue(const QSqlDatabase& db, const QString& sql)
{
    QSqlQuery query(db);
    query.setForwardOnly(true);
    if (!query.exec(sql) || !query.next())
        return QString();
    return query.value(0).toString();
}

void BM_EventConnection(benchmark::State& state)
{
    EventDatabase* entry = DatabaseOf(state);
    if (!entry)
        return;
    CDbConnection db;
    int uid = 0;
    for (auto _ : state) {
        db.SetConnectString(entry->database->ConnectText());
        QString value;
        if (!db.Connect() || !db.QueryValue(Row(uid), value)) {
            state.SkipWithError(db.m_strErrorInfo.toUtf8().constData());
            break;
        }
        db.Close();
        benchmark::DoNotOptimize(value.constData());
    }
}

void BM_KeptConnectionQuery(benchmark::State& state)
{
    EventDatabase* entry = DatabaseOf(state);
    if (!entry)
        return;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(entry->settings.driverName, QStringLiteral("bench_kept"));
        db.setDatabaseName(entry->settings.databaseName);
        db.setConnectOptions(entry->settings.options);
        if (!db.open()) {
            state.SkipWithError(db.lastError().text().toUtf8().constData());
        } else {
            int uid = 0;
            for (auto _ : state)
                benchmark::DoNotOptimize(PlainValue(db, Row(uid)).constData());
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("bench_kept"));
}

void BM_NewConnectionQuery(benchmark::State& state)
{
    EventDatabase* entry = DatabaseOf(state);
    if (!entry)
        return;
    int uid = 0;
    for (auto _ : state) {
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(entry->settings.driverName, QStringLiteral("bench_new"));
            db.setDatabaseName(entry->settings.databaseName);
            db.setConnectOptions(entry->settings.options);
            if (!db.open()) {
                state.SkipWithError(db.lastError().text().toUtf8().constData());
                break;
            }
            benchmark::DoNotOptimize(PlainValue(db, Row(uid)).constData());
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("bench_new"));
    }
}

void Kinds(benchmark::internal::Benchmark* benchmark)
{
    benchmark->Arg(2)->Arg(3);
}

BENCHMARK(BM_EventConnection)->Apply(Kinds)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_KeptConnectionQuery)->Apply(Kinds)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_NewConnectionQuery)->Apply(Kinds)->Unit(benchmark::kMicrosecond);
} // namespace
