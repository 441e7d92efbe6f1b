#include "files/IniFile.h"
#include "files/ScrambledIniText.h"
#include "text/TextScramble.h"

#include <gtest/gtest.h>

namespace {

const QString kSection = QStringLiteral("SERVER");
const QString kKey = QStringLiteral("NAME");

// A file with neighbours on both sides of the key, as cfg.ini has them.
QByteArray Neighbours()
{
    QByteArray bytes = WriteIniValue(QByteArray(), kSection, QStringLiteral("DTYPE"), QStringLiteral("3"));
    bytes = WriteIniValue(bytes, kSection, kKey, QStringLiteral("old"));
    return WriteIniValue(bytes, kSection, QStringLiteral("APPNAME"), QStringLiteral("演示"));
}

// What a later read gives back for a scrambled text written to the line.
QString ThroughALine(const QByteArray& file, const QString& scrambled)
{
    return ScrambledOfIniValue(ReadIniValue(WriteIniValue(file, kSection, kKey, IniValueOfScrambled(scrambled)),
                                            kSection, kKey));
}

} // namespace

// Each code unit, alone, first, last and inside, comes back from a line; an
// escaped line holds no control character but the escape's own and no blank.
TEST(ScrambledIniText, EveryCodeUnitAnywhereComesBackFromALine)
{
    const QByteArray file = Neighbours();
    for (unsigned code = 0; code <= 0xFFFF; ++code) {
        const QChar unit(static_cast<char16_t>(code));
        for (const QString& text : {QString(unit), unit + QStringLiteral("ab"), QStringLiteral("ab") + unit,
                                    u'a' + QString(unit) + u'b'}) {
            ASSERT_EQ(ThroughALine(file, text), text) << "unit " << std::hex << code;
            const QString value = IniValueOfScrambled(text);
            if (value == text)
                continue;
            for (const QChar c : value.mid(1))
                ASSERT_TRUE((c.unicode() >= 0x20 && !c.isSpace()) || c == u'\x01') << "unit " << std::hex << code;
        }
    }
    // The neighbours stay.
    const QString breaks = QStringView(u"\n\0\r", 3).toString();
    const QByteArray written = WriteIniValue(file, kSection, kKey, IniValueOfScrambled(breaks));
    EXPECT_EQ(ReadIniValue(written, kSection, QStringLiteral("DTYPE")), QStringLiteral("3"));
    EXPECT_EQ(ReadIniValue(written, kSection, QStringLiteral("APPNAME")), QStringLiteral("演示"));
}

// Values stored before, and every text a line holds as it stands, read and
// write as they always did; only a damaged escape is taken as it stands.
TEST(ScrambledIniText, PlainValuesStayAsTheyAre)
{
    const struct
    {
        const char* what;
        QString value;
        QString scrambled;
    } cases[] = {
        {"letters", QStringLiteral("Q_f`p"), QStringLiteral("Q_f`p")},
        {"blanks and controls inside", QStringLiteral("a b\tc\x02" "d"), QStringLiteral("a b\tc\x02" "d")},
        {"the mark inside", QStringLiteral("a\x01" "0041"), QStringLiteral("a\x01" "0041")},
        {"Chinese", QStringLiteral("数据库"), QStringLiteral("数据库")},
        {"empty", QString(), QString()},
        {"escape without digits", QStringLiteral("\x01" "ab\x01" "zz"), QStringLiteral("ab\x01" "zz")},
        {"escape cut short", QStringLiteral("\x01" "a\x01" "00"), QStringLiteral("a\x01" "00")},
        {"escape of upper-case digits", QStringLiteral("\x01" "\x01" "000A\x01" "FFFF"), QStringLiteral("\n\uFFFF")},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ScrambledOfIniValue(c.value), c.scrambled) << c.what;
        if (c.value == c.scrambled) {
            EXPECT_EQ(IniValueOfScrambled(c.scrambled), c.value) << c.what;
        }
    }
}

// The mark cannot begin a text written as it stands: every text the program
// scrambles begins with a printable character, whatever its length term.
TEST(ScrambledIniText, NoScrambledPrintableTextBeginsWithTheMark)
{
    for (int length = 1; length <= 20; ++length) {
        const QString rest(length - 1, u'x');
        for (unsigned first = 0x20; first <= 0xFFFF; ++first) {
            const QString scrambled = ScrambleText(QChar(static_cast<char16_t>(first)) + rest, 1);
            ASSERT_NE(scrambled.front(), u'\x01') << "first " << std::hex << first << " length " << length;
        }
    }
}
