#include "html/HtmlElementCollection.h"

#include <cstddef>
#include <cstdint>

// Any bytes read as a UTF-8 page: reading and taking passing elements'
// texts must neither crash nor read out of bounds. The first byte picks a
// filter so the filtering paths are fuzzed too.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    static const char* const kTags[] = {"", "div", "p", "script"};
    const QString page = QString::fromUtf8(reinterpret_cast<const char*>(data + 1),
                                           static_cast<qsizetype>(size - 1));
    CHtmlElementCollection elements;
    elements.SetFilter(QString::fromLatin1(kTags[data[0] % 4]),
                       data[0] & 4 ? QStringLiteral("class") : QString(),
                       data[0] & 8 ? QStringLiteral("main") : QString());
    elements.SetPageText(page);
    CLiteHTMLReader reader;
    reader.SetEventHandler(&elements);
    reader.Read(page);
    // The texts of at most 1,000 elements spread over the page: the texts
    // of every element of a deep page add up to the square of its length.
    QString text;
    const int count = elements.GetPassingCount();
    const int step = count / 1000 + 1;
    for (int i = 0; i < count; i += step) {
        elements.GetElementInner(i, text);
        elements.GetElementOuter(i, text);
    }
    elements.GetElementInner(count - 1, text);
    return 0;
}
