#pragma once

#include "db/tests/DbTestDatabase.h"

#include <QString>
#include <benchmark/benchmark.h>

#include <initializer_list>
#include <memory>

// A tembra database of kind 2 (SQLite) or 3 (the PostgreSQL test server)
// whose menu c_menu_dh holds a menu of three levels: one folder at the top
// for every 1,000 entries, ten folders in each, and the leaves spread over
// those, in a table order that is not the menu's. Users: 1 the administrator,
// 2 with the right to every entry, 3 to every entry of odd uid; none has
// favourites. Made once per kind and size for the whole run.
struct MenuBenchDatabase
{
    std::unique_ptr<DbTestDatabase> database;
    QString problem; // why the database could not be made
};

MenuBenchDatabase& GetMenuBenchDatabase(int kind, int entries);

// The database, or null after skipping the benchmark with the reason.
const DbTestDatabase* MenuDatabaseOrSkip(benchmark::State& state, int kind, int entries);

// The arguments {kind, entries, third} for kinds 2 and 3, 1,000, 10,000 and
// 100,000 entries and each of thirds.
void MenuSizesAndKinds(benchmark::internal::Benchmark* benchmark, std::initializer_list<int> thirds);
