#pragma once

#include <QAbstractTableModel>
#include <QStringList>

// A table model over a list of texts, row after row: what a plain Qt program
// writes to show them.
class PlainTextsModel : public QAbstractTableModel
{
public:
    explicit PlainTextsModel(int columns) : m_columns(columns) {}

    void SetTexts(QStringList texts);

    int rowCount(const QModelIndex& parent) const override;
    int columnCount(const QModelIndex& parent) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    int m_columns;
    QStringList m_texts;
};
