#pragma once

#include "grid/ListCtrlEx.h"

#include <QLineEdit>
#include <QWidget>

// A 1000 x 600 form holding a grid of columns titled 列1, 列2, ... and a
// line edit as the editor of one of them; not shown yet.
struct GridForm
{
    GridForm(int columns, int editColumn);

    QWidget form;
    CListCtrlEx* grid = nullptr;
    QLineEdit* editor = nullptr;
};
