/*
 * Sizes the form and its grid alike, adds titled columns, and hands one column a hidden line edit
 * as editor.
 */
#include "GridForm.h"

GridForm::GridForm(int columns, int editColumn)
{
    form.resize(1000, 600);
    grid = new CListCtrlEx(&form);
    grid->resize(1000, 600);
    editor = new QLineEdit(&form);
    editor->hide();
    for (int column = 0; column < columns; ++column)
        grid->InsertColumn(column, QStringLiteral("列%1").arg(column + 1));
    grid->SetColumnEditor(editColumn, nullptr, nullptr, editor);
}
