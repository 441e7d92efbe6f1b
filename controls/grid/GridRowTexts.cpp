#include "grid/GridRowTexts.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace
{
using Buffer = QTypedArrayData<char16_t>;

constexpr size_t kBlockColumns = 16;
// Longer texts stand in their block as a reference to a string of their
// own, so that a block stays small enough to move in one step.
constexpr size_t kShortMost = 64;
// Set in the end of a cell that holds a long text's reference; ends stay
// below it, as a block holds at most 16 short texts or references.
constexpr char16_t kLongBit = 0x8000;

// A long text's string as it stands among the characters of its block.
struct LongText
{
    Buffer* header;
    char16_t* characters;
    qsizetype size;
};
constexpr size_t kLongUnits = sizeof(LongText) / sizeof(char16_t);
static_assert(kLongUnits <= kShortMost, "a reference takes no more room than the text it stands for");

void Release(Buffer* header)
{
    if (!header->deref())
        Buffer::deallocate(header);
}

// One block in UTF-16 units: the capacity for characters, the column
// count, the end of each column's characters (kLongBit marking a long
// text's reference), then the characters.
struct Block
{
    char16_t* units;

    size_t Capacity() const { return units[0]; }
    size_t Columns() const { return units[1]; }
    char16_t* Ends() const { return units + 2; }
    char16_t* Characters() const { return units + 2 + Columns(); }
    bool IsLong(size_t column) const { return Ends()[column] & kLongBit; }
    size_t End(size_t column) const { return size_t(Ends()[column] & ~kLongBit); }
    size_t Start(size_t column) const { return column == 0 ? 0 : End(column - 1); }
    size_t Used() const { return End(Columns() - 1); }
    const char16_t* BufferEnd() const { return Characters() + Capacity(); }
    LongText Long(size_t column) const
    {
        LongText text;
        std::memcpy(&text, Characters() + Start(column), sizeof text);
        return text;
    }
    void Free() const
    {
        for (size_t column = 0; column < Columns(); ++column) {
            if (IsLong(column))
                Release(Long(column).header);
        }
        std::free(units);
    }
};

// Copies a short text eight bytes at a time: an inlined string instruction,
// which the compiler chooses for a copy it knows to be short, starts up more
// slowly than such a text takes to copy.
void CopyShort(char16_t* to, const char16_t* from, size_t units)
{
    size_t at = 0;
    for (; at + 4 <= units; at += 4) {
        std::uint64_t word;
        std::memcpy(&word, from + at, sizeof word);
        std::memcpy(to + at, &word, sizeof word);
    }
    for (; at < units; ++at)
        to[at] = from[at];
}

void FreeBlock(char16_t* units)
{
    if (units)
        Block{units}.Free();
}

char16_t* AllocateBlock(size_t columns, size_t capacity)
{
    auto* units = static_cast<char16_t*>(std::malloc((2 + columns + capacity) * sizeof(char16_t)));
    Q_CHECK_PTR(units);
    units[0] = char16_t(capacity);
    units[1] = char16_t(columns);
    return units;
}

size_t UnitsOf(QStringView text)
{
    return size_t(text.size()) > kShortMost ? kLongUnits : size_t(text.size());
}
} // namespace

// A cell's text, and the string it stands in when that is a long text's own
// (to share rather than copy).
struct CGridRowTexts::Cell
{
    QStringView text;
    Buffer* shared = nullptr;
};

namespace
{
// A hold on a long text's string: the one it stands in, or a copy.
LongText Hold(QStringView text, Buffer* shared)
{
    if (shared) {
        shared->ref();
        return {shared, const_cast<char16_t*>(text.utf16()), text.size()};
    }
    QString copy = text.toString();
    QString::DataPointer& data = copy.data_ptr();
    data.d_ptr()->ref();
    return {data.d_ptr(), data.data(), data.size};
}

// A block of the cells cellOf(0..columns-1), null when all are empty.
template <typename CellAt>
char16_t* MakeBlock(size_t columns, CellAt cellOf)
{
    size_t used = 0;
    for (size_t column = 0; column < columns; ++column)
        used += UnitsOf(cellOf(column).text);
    if (used == 0)
        return nullptr;
    char16_t* units = AllocateBlock(columns, used);
    const Block block{units};
    size_t at = 0;
    for (size_t column = 0; column < columns; ++column) {
        const auto cell = cellOf(column);
        const size_t size = UnitsOf(cell.text);
        if (size_t(cell.text.size()) > kShortMost) {
            const LongText text = Hold(cell.text, cell.shared);
            std::memcpy(block.Characters() + at, &text, sizeof text);
            block.Ends()[column] = char16_t(at + size) | kLongBit;
        } else {
            CopyShort(block.Characters() + at, cell.text.utf16(), size);
            block.Ends()[column] = char16_t(at + size);
        }
        at += size;
    }
    return units;
}

// Where a column stands: its block, its place in it and the block's
// column count.
struct Place
{
    size_t block;
    size_t column;
    size_t columns;
};

Place PlaceOf(size_t column, size_t columns)
{
    if (columns <= kBlockColumns)
        return {0, column, columns};
    const size_t block = column / kBlockColumns;
    return {block, column % kBlockColumns, std::min(kBlockColumns, columns - block * kBlockColumns)};
}

// A table: its block count, then its blocks.
std::uintptr_t* Table(std::uintptr_t bits)
{
    return reinterpret_cast<std::uintptr_t*>(bits & ~std::uintptr_t(1));
}
} // namespace

CGridRowTexts::~CGridRowTexts()
{
    Replace(0);
}

char16_t* CGridRowTexts::BlockAt(size_t block) const
{
    if (!IsTable())
        return block == 0 ? reinterpret_cast<char16_t*>(m_bits) : nullptr;
    const std::uintptr_t* table = Table(m_bits);
    return block < table[0] ? reinterpret_cast<char16_t*>(table[1 + block]) : nullptr;
}

// Only for a block the row has: a row of up to 16 columns has one, a wider
// row has its table once it holds a text.
void CGridRowTexts::SetBlockAt(size_t block, char16_t* units)
{
    if (IsTable())
        Table(m_bits)[1 + block] = reinterpret_cast<std::uintptr_t>(units);
    else
        m_bits = reinterpret_cast<std::uintptr_t>(units);
}

template <typename CellAt>
std::uintptr_t CGridRowTexts::Make(size_t columns, CellAt cellOf)
{
    if (columns <= kBlockColumns)
        return reinterpret_cast<std::uintptr_t>(MakeBlock(columns, cellOf));
    const size_t blocks = (columns + kBlockColumns - 1) / kBlockColumns;
    auto* table = static_cast<std::uintptr_t*>(std::calloc(1 + blocks, sizeof(std::uintptr_t)));
    Q_CHECK_PTR(table);
    table[0] = blocks;
    bool any = false;
    for (size_t block = 0; block < blocks; ++block) {
        const size_t first = block * kBlockColumns;
        char16_t* units = MakeBlock(std::min(kBlockColumns, columns - first),
                                    [&](size_t column) { return cellOf(first + column); });
        table[1 + block] = reinterpret_cast<std::uintptr_t>(units);
        any = any || units;
    }
    if (!any) {
        std::free(table);
        return 0;
    }
    return reinterpret_cast<std::uintptr_t>(table) | 1;
}

void CGridRowTexts::Replace(std::uintptr_t bits)
{
    if (IsTable()) {
        std::uintptr_t* table = Table(m_bits);
        for (size_t block = 0; block < table[0]; ++block)
            FreeBlock(reinterpret_cast<char16_t*>(table[1 + block]));
        std::free(table);
    } else {
        FreeBlock(reinterpret_cast<char16_t*>(m_bits));
    }
    m_bits = bits;
}

CGridRowTexts::Cell CGridRowTexts::CellOf(size_t column, size_t columns) const
{
    if (!m_bits || column >= columns)
        return {};
    const Place place = PlaceOf(column, columns);
    char16_t* units = IsTable() ? BlockAt(place.block) : reinterpret_cast<char16_t*>(m_bits);
    if (!units)
        return {};
    const Block block{units};
    if (block.IsLong(place.column)) {
        const LongText text = block.Long(place.column);
        return {QStringView(text.characters, text.size), text.header};
    }
    const size_t start = block.Start(place.column);
    return {QStringView(block.Characters() + start, qsizetype(block.End(place.column) - start))};
}

QString CGridRowTexts::Text(size_t column, size_t columns) const
{
    const Cell cell = CellOf(column, columns);
    if (!cell.shared)
        return cell.text.toString();
    cell.shared->ref();
    return QString(QString::DataPointer(cell.shared, const_cast<char16_t*>(cell.text.utf16()), cell.text.size()));
}

QStringView CGridRowTexts::View(size_t column, size_t columns) const
{
    return CellOf(column, columns).text;
}

void CGridRowTexts::SetText(size_t column, size_t columns, QStringView text)
{
    if (column >= columns)
        return;
    const Place place = PlaceOf(column, columns);
    char16_t* units = IsTable() ? BlockAt(place.block) : reinterpret_cast<char16_t*>(m_bits);
    if (units) {
        // The ends and texts are read and written below: a block of short
        // texts spans about three cache lines, and asking for them at once
        // lets their loads from memory overlap.
        __builtin_prefetch(units + 32, 1);
        __builtin_prefetch(units + 64, 1);
    } else {
        if (text.isEmpty())
            return;
        if (!m_bits)
            m_bits = Make(columns, [&](size_t c) { return c == column ? Cell{text} : Cell{}; });
        else
            SetBlockAt(place.block, MakeBlock(place.columns, [&](size_t c) { return c == place.column ? Cell{text} : Cell{}; }));
        return;
    }
    Block block{units};
    const bool isLong = size_t(text.size()) > kShortMost;
    // A short text out of this very block would move under the copy; a long
    // one is copied into a string of its own below, before anything moves.
    QString copy;
    if (!isLong && !text.isEmpty() && text.utf16() >= units && text.utf16() < block.BufferEnd()) {
        copy = text.toString();
        text = copy;
    }
    const size_t start = block.Start(place.column);
    const size_t end = block.End(place.column);
    Buffer* const released = block.IsLong(place.column) ? block.Long(place.column).header : nullptr;
    const size_t newUnits = UnitsOf(text);
    const size_t used = block.Used();
    const size_t newUsed = used - (end - start) + newUnits;
    if (newUsed == 0) {
        block.Free();
        SetBlockAt(place.block, nullptr);
        if (IsTable() && std::all_of(Table(m_bits) + 1, Table(m_bits) + 1 + Table(m_bits)[0], [](std::uintptr_t b) { return b == 0; }))
            Replace(0);
        return;
    }
    const LongText held = isLong ? Hold(text, nullptr) : LongText{};
    if (newUnits != end - start) {
        // The block grows only when its texts need more than it holds, and
        // then with room to spare; it keeps what a shorter text leaves.
        if (newUsed > block.Capacity()) {
            const size_t capacity = newUsed + newUsed / 4;
            units = static_cast<char16_t*>(std::realloc(units, (2 + place.columns + capacity) * sizeof(char16_t)));
            Q_CHECK_PTR(units);
            units[0] = char16_t(capacity);
            SetBlockAt(place.block, units);
            block = Block{units};
        }
        // This cell's end and those after it move, and so do the texts
        // after it, all within the block.
        char16_t* characters = block.Characters();
        std::memmove(characters + start + newUnits, characters + end, (used - end) * sizeof(char16_t));
        const char16_t moved = char16_t(newUnits - (end - start));
        for (size_t c = place.column; c < place.columns; ++c)
            block.Ends()[c] = char16_t(block.Ends()[c] + moved);
    }
    char16_t& ownEnd = block.Ends()[place.column];
    ownEnd = char16_t(isLong ? ownEnd | kLongBit : ownEnd & ~kLongBit);
    if (isLong)
        std::memcpy(block.Characters() + start, &held, sizeof held);
    else
        CopyShort(block.Characters() + start, text.utf16(), newUnits);
    // Only now: the new text may be a part of the old.
    if (released)
        Release(released);
}

void CGridRowTexts::SetTexts(const std::vector<QString>& texts)
{
    Replace(Make(texts.size(), [&](size_t column) {
        const QString& text = texts[column];
        return Cell{text, const_cast<QString&>(text).data_ptr().d_ptr()};
    }));
}

void CGridRowTexts::InsertColumn(size_t column, size_t columns)
{
    if (!m_bits)
        return;
    Replace(Make(columns + 1, [&](size_t c) {
        return c < column ? CellOf(c, columns) : c == column ? Cell{} : CellOf(c - 1, columns);
    }));
}

void CGridRowTexts::RemoveColumn(size_t column, size_t columns)
{
    if (!m_bits || column >= columns)
        return;
    Replace(Make(columns - 1, [&](size_t c) { return CellOf(c < column ? c : c + 1, columns); }));
}
