/*
 * Times reading a generated HTML page through a reader whose events go to an element collection
 * filtering td cells of class v, beside a memcpy of the same bytes as a floor. Both report
 * throughput at two bytes per UTF-16 character.
 */
#include "html/HtmlElementCollection.h"

#include <QString>
#include <benchmark/benchmark.h>
#include <cstring>
#include <map>

namespace {

// A page of about 1, 10 or 20 MiB (UTF-16) with tables, attributes,
// references, comments, scripts and some unclosed tags.
const QString& Page(int mebibytes)
{
    // Each size is built once, on first use, and kept; an empty entry means it is not built yet.
    static std::map<int, QString> pages;
    QString& page = pages[mebibytes];
    if (page.isEmpty()) {
        QString html = QStringLiteral("<html><head><title>库存 &amp; 价格</title>"
                                      "<script>var a = 1 < 2; document.write('<b>x</b>');</script></head><body>");
        // Rows are added until the UTF-16 bytes reach the size asked: for 1 MiB, until the page
        // holds at least 524,288 characters, so it may pass that by up to one row.
        for (int row = 0; html.size() * 2 < (qsizetype(mebibytes) << 20); ++row) {
            html += QStringLiteral("<tr class=\"r%1\"><td class=v id=c%1>商品&nbsp;%1 &lt;&#65;&gt;</td>"
                                   "<td class='price'>%2.50</td><!-- row %1 --><td><p>note<br/></td></tr>\n")
                        .arg(row).arg(row % 1000);
        }
        html += QStringLiteral("</body></html>");
        page = html;
    }
    return page;
}

void BM_HtmlReadAndCollect(benchmark::State& state)
{
    const QString& page = Page(int(state.range(0)));
    int passing = 0;
    for (auto _ : state) {
        CHtmlElementCollection elements;
        elements.SetFilter(QStringLiteral("td"), QStringLiteral("class"), QStringLiteral("v"));
        elements.SetPageText(page);
        CLiteHTMLReader reader;
        reader.SetEventHandler(&elements);
        reader.Read(page);
        // Only the last iteration's count survives, reported as the passing counter.
        passing = elements.GetPassingCount();
        benchmark::DoNotOptimize(passing);
    }
    state.SetBytesProcessed(state.iterations() * page.size() * 2);
    state.counters["passing"] = passing;
}

void BM_MemcpyOfThePage(benchmark::State& state)
{
    const QString& page = Page(int(state.range(0)));
    const qsizetype bytes = page.size() * 2;
    QByteArray target(bytes, '\0');
    for (auto _ : state) {
        std::memcpy(target.data(), page.constData(), bytes);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * bytes);
}

} // namespace

BENCHMARK(BM_HtmlReadAndCollect)->ArgName("MiB")->Arg(1)->Arg(10)->Arg(20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MemcpyOfThePage)->ArgName("MiB")->Arg(1)->Arg(10)->Arg(20)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
