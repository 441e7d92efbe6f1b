#pragma once

#include <QString>
#include <QStringView>

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

// The texts of one grid row, packed in blocks of up to 16 columns: each
// block is one allocation holding the end of each of its texts and then
// the texts one after the other. A text of more than 64 characters stands
// in its block as a reference to a string of its own. A row whose texts are
// all empty holds nothing; neither does a block of such texts.
//
// A row thus costs its characters, two bytes a column and one allocation
// for every 16 columns, where a string object per cell costs its own
// allocation and header besides: several times the characters of a short
// text. Setting a text moves no more than the short texts of its own block:
// never the rest of a wide row, nor a long text.
//
// A text handed out (Text) is a copy of a short text, or shares a long
// text's own string. Nothing handed out holds a block: the row changes its
// blocks in place whoever keeps its texts, and a text kept after its row is
// gone keeps no other text of the row alive.
//
// The row does not know the grid's column count; every call is given it
// (for InsertColumn and RemoveColumn, the count before the change).
class CGridRowTexts
{
public:
    CGridRowTexts() = default;
    CGridRowTexts(CGridRowTexts&& other) noexcept : m_bits(std::exchange(other.m_bits, 0)) {}
    CGridRowTexts& operator=(CGridRowTexts&& other) noexcept
    {
        std::swap(m_bits, other.m_bits);
        return *this;
    }
    CGridRowTexts(const CGridRowTexts&) = delete;
    CGridRowTexts& operator=(const CGridRowTexts&) = delete;
    ~CGridRowTexts();

    QString Text(size_t column, size_t columns) const;
    // The text without a copy: valid until the row's texts or columns next
    // change.
    QStringView View(size_t column, size_t columns) const;
    void SetText(size_t column, size_t columns, QStringView text);
    // Every text at once, one a column.
    void SetTexts(const std::vector<QString>& texts);
    // An empty text at column.
    void InsertColumn(size_t column, size_t columns);
    void RemoveColumn(size_t column, size_t columns);

private:
    struct Cell;

    // A row of up to 16 columns: its block. A wider row: a table of its
    // blocks, marked by the lowest bit (free, as both are aligned).
    std::uintptr_t m_bits = 0;

    bool IsTable() const { return m_bits & 1; }
    char16_t* BlockAt(size_t block) const;
    void SetBlockAt(size_t block, char16_t* units);
    Cell CellOf(size_t column, size_t columns) const;
    // A new row of the cells cellOf(0..columns-1).
    template <typename CellAt>
    static std::uintptr_t Make(size_t columns, CellAt cellOf);
    void Replace(std::uintptr_t bits);
};
