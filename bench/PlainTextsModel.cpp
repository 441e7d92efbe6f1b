/*
 * Shows a flat list of texts as a table, reading it row by row with a column count fixed at
 * construction.
 */
#include "PlainTextsModel.h"

void PlainTextsModel::SetTexts(QStringList texts)
{
    // The reset brackets make attached views drop and reread every row.
    beginResetModel();
    m_texts = std::move(texts);
    endResetModel();
}

int PlainTextsModel::rowCount(const QModelIndex& parent) const
{
    // Integer division drops a trailing partial row: 7 texts over 3 columns give 2 rows.
    return parent.isValid() ? 0 : int(m_texts.size() / m_columns);
}

int PlainTextsModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_columns;
}

QVariant PlainTextsModel::data(const QModelIndex& index, int role) const
{
    // Row-major index: with 3 columns, row 2, column 1 reads text 7.
    return role == Qt::DisplayRole ? QVariant(m_texts[index.row() * m_columns + index.column()]) : QVariant();
}

QVariant PlainTextsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    return orientation == Qt::Horizontal && role == Qt::DisplayRole ? QVariant(QStringLiteral("列%1").arg(section + 1))
                                                                    : QVariant();
}
