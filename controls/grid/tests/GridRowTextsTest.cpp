#include "grid/GridRowTexts.h"

#include <gtest/gtest.h>

#include <QRandomGenerator>
#include <QString>

#include <memory>
#include <vector>

namespace
{
using Texts = std::vector<QString>;

Texts Read(const CGridRowTexts& row, size_t columns)
{
    Texts texts;
    for (size_t column = 0; column < columns; ++column)
        texts.push_back(row.Text(column, columns));
    return texts;
}

// A random text of 0 to 12 characters, some of them outside Latin-1.
QString RandomText(QRandomGenerator& random)
{
    QString text;
    const int length = random.bounded(13);
    for (int i = 0; i < length; ++i)
        text.append(random.bounded(4) == 0 ? QChar(u'张' + random.bounded(50)) : QChar(u'a' + random.bounded(26)));
    return text;
}

// A long text now and then: around the length where a text leaves its
// block for a string of its own, and far beyond.
QString RandomWideRowText(QRandomGenerator& random)
{
    const int kind = random.bounded(8);
    if (kind == 0)
        return QString(random.bounded(60, 70), QChar(u'宽' + random.bounded(50)));
    if (kind == 1)
        return QString(random.bounded(100, 400), QChar(u'a' + random.bounded(26)));
    return RandomText(random);
}

// Every way the texts of a row change, in random order against a plain list
// of strings: texts grow, shrink, keep their length and become empty, in the
// first, middle and last column, are taken from the row's own columns (a
// part of one or all of it), and columns come and go, down to none. Texts
// handed out meanwhile keep what they held, stay terminated, and change
// nothing in the row when their holder changes them.
void FollowAPlainListOfStrings(int fewestColumns, int mostColumns, QString (*randomText)(QRandomGenerator&))
{
    QRandomGenerator random(20261211);
    for (int run = 0; run < 50; ++run) {
        auto row = std::make_unique<CGridRowTexts>();
        Texts expected(size_t(random.bounded(fewestColumns, mostColumns + 1)));
        std::vector<std::pair<QString, QString>> handedOut; // the text, a deep copy of it
        for (int step = 0; step < 200; ++step) {
            const size_t columns = expected.size();
            const int action = random.bounded(13);
            const size_t column = size_t(random.bounded(int(columns) + 1));
            if (action == 0) {
                row->InsertColumn(column, columns);
                expected.insert(expected.begin() + ptrdiff_t(column), QString());
            } else if (action == 1 && column < columns) {
                row->RemoveColumn(column, columns);
                expected.erase(expected.begin() + ptrdiff_t(column));
            } else if (action == 2 && column < columns) {
                const QString text = row->Text(column, columns);
                handedOut.emplace_back(text, QString(text.constData(), text.size()));
            } else if (action == 3 && !handedOut.empty()) {
                handedOut.back().first.append(u'+');
                handedOut.back().second.append(u'+');
            } else if (action == 4 && column < columns) {
                const size_t from = size_t(random.bounded(int(columns)));
                const QStringView own = row->View(from, columns);
                const qsizetype first = own.isEmpty() ? 0 : random.bounded(int(own.size()));
                const QStringView part = random.bounded(2) == 0 ? own : own.sliced(first);
                expected[column] = part.toString();
                row->SetText(column, columns, part);
            } else if (column < columns) {
                const QString text = action == 5 ? QString() : randomText(random);
                row->SetText(column, columns, text);
                expected[column] = text;
            }
            ASSERT_EQ(Read(*row, expected.size()), expected) << "run " << run << ", step " << step;
            for (const auto& [text, copy] : handedOut) {
                ASSERT_EQ(text, copy) << "run " << run << ", step " << step;
                ASSERT_EQ(text.utf16()[text.size()], 0) << "run " << run << ", step " << step;
            }
        }
        // The texts outlive their row.
        row.reset();
        for (auto& [text, copy] : handedOut) {
            text.append(u"end");
            EXPECT_EQ(text, copy + u"end"_qs);
        }
    }
}

TEST(GridRowTextsTest, FollowsAPlainListOfStringsThroughEveryChange)
{
    FollowAPlainListOfStrings(1, 5, RandomText);
}

// Rows across the width of one block of columns, with long texts.
TEST(GridRowTextsTest, FollowsAPlainListOfStringsInWideRowsWithLongTexts)
{
    FollowAPlainListOfStrings(12, 40, RandomWideRowText);
}

// The rows and cells of the cases below: a row of `columns` short texts
// "c<n>", the one at longColumn (if any) 100,000 characters long.
struct RowCase
{
    const char* name;
    size_t columns;
    int longColumn;
    size_t set;     // the cell set
    size_t watched; // a cell whose characters must stay where they are
    bool sameLengthOnly = false; // the watched cell is near: set a text of the same length only
};

CGridRowTexts MakeRow(const RowCase& c)
{
    CGridRowTexts row;
    for (size_t column = 0; column < c.columns; ++column)
        row.SetText(column, c.columns, int(column) == c.longColumn ? QString(100000, u'长') : u"c%1"_qs.arg(column));
    return row;
}

// Setting a cell touches no more than the short texts near it: the rest of
// a wide row and a long text stay where they are, however many texts of
// the row are kept meanwhile (as an editor keeps the text it shows). Near
// texts move only for a text of another length.
TEST(GridRowTextsTest, SetsACellWithoutMovingTheRestOfTheRow)
{
    const RowCase cases[] = {
        {"the last of 200 columns", 200, -1, 0, 199},
        {"a long last cell", 8, 7, 0, 7},
        {"a long cell before the one set", 8, 2, 5, 2},
        {"a short cell of a row of 200, its own text kept", 200, -1, 100, 199},
        {"a near cell, a text of the same length", 8, -1, 1, 7, true},
    };
    for (const RowCase& c : cases) {
        CGridRowTexts row = MakeRow(c);
        const QString keptOther = row.Text(c.watched, c.columns);
        const QString keptOwn = row.Text(c.set, c.columns);
        const QChar* before = row.View(c.watched, c.columns).data();
        row.SetText(c.set, c.columns, QString(keptOwn.size(), u'x'));
        EXPECT_EQ(row.View(c.watched, c.columns).data(), before) << c.name;
        if (!c.sameLengthOnly) {
            row.SetText(c.set, c.columns, keptOwn + u"longer"_qs);
            EXPECT_EQ(row.View(c.watched, c.columns).data(), before) << c.name;
            EXPECT_EQ(row.View(c.set, c.columns), keptOwn + u"longer"_qs) << c.name;
        }
        EXPECT_EQ(row.View(c.watched, c.columns), keptOther) << c.name;
    }
}

// A text kept after its row is gone holds its own characters only, not the
// other texts of its row.
TEST(GridRowTextsTest, AKeptTextHoldsItsOwnCharactersOnly)
{
    const RowCase cases[] = {
        {"the first of 8 short texts", 8, -1, 0, 0},
        {"a short text before a long one", 8, 7, 0, 0},
        {"the long text", 8, 7, 0, 7},
        {"the first of 200 columns", 200, -1, 0, 0},
    };
    for (const RowCase& c : cases) {
        QString kept;
        {
            const CGridRowTexts row = MakeRow(c);
            kept = row.Text(c.watched, c.columns);
        }
        EXPECT_LE(kept.capacity(), kept.size() + 8) << c.name;
        EXPECT_EQ(kept, int(c.watched) == c.longColumn ? QString(100000, u'长') : u"c%1"_qs.arg(c.watched)) << c.name;
    }
}

// Texts beyond 65,535 characters, and back below.
TEST(GridRowTextsTest, KeepsEveryTextWhateverItsLength)
{
    const QString longText(70000, u'长');
    const QString almost(65535 - 3, u'x');
    CGridRowTexts row;
    Texts expected{u"ab"_qs, QString(), u"c"_qs};
    row.SetText(0, 3, expected[0]);
    row.SetText(2, 3, expected[2]);
    const std::pair<size_t, QString> steps[] = {
        {1, longText}, {0, u"abcd"_qs}, {1, almost}, {0, u"a"_qs}, {2, u"cd"_qs}, {1, longText}, {1, QString()},
    };
    for (const auto& [column, text] : steps) {
        row.SetText(column, 3, text);
        expected[column] = text;
        ASSERT_EQ(Read(row, 3), expected) << column << " " << text.size();
    }
    row.SetText(1, 3, longText);
    row.InsertColumn(0, 3);
    EXPECT_EQ(Read(row, 4), (Texts{QString(), u"a"_qs, longText, u"cd"_qs}));
    row.RemoveColumn(2, 4);
    EXPECT_EQ(Read(row, 3), (Texts{QString(), u"a"_qs, u"cd"_qs}));
}

TEST(GridRowTextsTest, TakesATextFromItsOwnColumns)
{
    CGridRowTexts row;
    row.SetText(0, 3, u"first");
    row.SetText(1, 3, u"second text");
    row.SetText(2, 3, u"x");
    row.SetText(2, 3, row.View(1, 3)); // longer: the buffer grows under the view
    row.SetText(0, 3, row.View(0, 3).mid(1, 3));
    row.SetText(1, 3, row.View(0, 3));
    EXPECT_EQ(Read(row, 3), (Texts{u"irs"_qs, u"irs"_qs, u"second text"_qs}));
}

TEST(GridRowTextsTest, ColumnsOutsideTheRowAreEmptyAndLeftAlone)
{
    CGridRowTexts row;
    row.SetText(0, 2, u"a");
    row.SetText(2, 2, u"outside");
    row.RemoveColumn(5, 2);
    EXPECT_TRUE(row.View(2, 2).isEmpty());
    EXPECT_EQ(Read(row, 2), (Texts{u"a"_qs, QString()}));
    // Moved away, a row is empty and can be filled again.
    CGridRowTexts other(std::move(row));
    EXPECT_EQ(Read(other, 2), (Texts{u"a"_qs, QString()}));
    EXPECT_EQ(Read(row, 2), (Texts{QString(), QString()}));
    row.SetText(1, 2, u"b");
    EXPECT_EQ(Read(row, 2), (Texts{QString(), u"b"_qs}));
}
} // namespace
