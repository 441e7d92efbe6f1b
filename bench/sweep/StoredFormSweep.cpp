// The stored-form decoder along the size of the description it gives, and
// along the length of one run of a repeated character (the longest strings
// its dictionary holds).
#include "PlainLzwDecoder.h"
#include "Sweep.h"
#include "SweepTexts.h"

#include "storedform/LzwDecode.h"
#include "storedform/LzwEncode.h"

#include <memory>

namespace {

// Every input of both entries is encoded with this one width, so the two sizes differ only in what
// they encode.
constexpr int Width = 12;

SweepRuns DecodeRuns(const QString& description)
{
    // The description's UTF-16 code units are taken as raw bytes, two per character, and encoded
    // once per size. Both runs then decode the same stored bytes, and each reports the decoded
    // length, which PreparedFor compares before timing.
    const auto stored = std::make_shared<QByteArray>(
        LzwEncode(QByteArray(reinterpret_cast<const char*>(description.utf16()), description.size() * 2), Width));
    return {[stored] {
                QByteArray decoded;
                return LzwDecode(*stored, decoded) ? decoded.size() : qsizetype(-1);
            },
            [stored] {
                QByteArray decoded;
                return PlainLzwDecode(*stored, decoded);
            }};
}

const QString Reference = QStringLiteral(
    "a textbook LZW decoder of the same codes, its dictionary's strings kept as byte arrays");

// Each AddSweep returns true, and the array exists only so that these calls run during static
// initialisation, before RegisterSweepBenchmarks reads the entries.
[[maybe_unused]] const bool entries[] = {
    AddSweep({QStringLiteral("LzwDecode"), QStringLiteral("form"),
              QStringLiteral("a form description, the size of the text it gives"), QStringLiteral("characters"),
              {50000, 500000, 5000000}, Reference,
              [](qint64 size) { return DecodeRuns(FormDescription(size)); }}),
    AddSweep({QStringLiteral("LzwDecode"), QStringLiteral("one_run"),
              QStringLiteral("one run of a repeated character (the longest dictionary strings)"),
              QStringLiteral("characters"), {50000, 500000, 5000000}, Reference,
              [](qint64 size) { return DecodeRuns(QString(size, u' ')); }}),
};

} // namespace
