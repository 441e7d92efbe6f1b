#pragma once

#include <functional>
#include <map>
#include <memory>

// The main of the benchmark programs: a Qt application (widgets on the
// offscreen platform unless another platform is asked for) whose message
// boxes are silent, then the benchmarks asked for.
//
// Work registered here runs after the benchmarks, last registered first,
// while the application object still lives: databases must be closed before
// the SQL drivers go, and widgets freed before the application.
void AtBenchmarkEnd(std::function<void()> work);

// What make() gives for the key (a size), made on the first call and kept
// for every repetition, then freed after the benchmarks.
template <typename T, typename Make>
T& KeptForBenchmarks(int key, Make make)
{
    static auto* kept = [] {
        auto* made = new std::map<int, std::unique_ptr<T>>;
        AtBenchmarkEnd([made] { delete made; });
        return made;
    }();
    std::unique_ptr<T>& object = (*kept)[key];
    if (!object)
        object = make();
    return *object;
}
