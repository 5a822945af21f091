// Reading a grid's look from a grab of it: the colour most of a row or cell is painted in, and
// the colour of the pixels on a cell's edge.
#pragma once

#include "platform/grid/GridModel.h"
#include "platform/grid/GridView.h"

#include <QHash>
#include <QHeaderView>
#include <QImage>
#include <QTreeView>

// A grab of the grid's rows (the tree's viewport), in the viewport's own pixels.
inline QImage GrabRows(GridView *grid)
{
    return grid->treeView()->viewport()->grab().toImage();
}

// The cell of a memory-table row and a shown column, in viewport coordinates.
inline QRect CellRect(GridView *grid, int sourceRow, int column)
{
    return grid->treeView()->visualRect(grid->gridModel()->indexOfSourceRow(sourceRow, column));
}

// The cells of a memory-table row, in viewport coordinates (not the empty room after them).
inline QRect RowRect(GridView *grid, int sourceRow)
{
    const QRect cell = CellRect(grid, sourceRow, 0);
    const int width = qMin(grid->header()->length(), grid->treeView()->viewport()->width());
    return QRect(0, cell.y(), width, cell.height());
}

// The colour most pixels of the rectangle have: a row's or cell's background, its text aside.
inline QColor MainColour(const QImage &image, const QRect &rect)
{
    QHash<QRgb, int> counts;
    const QRect r = rect.intersected(image.rect());
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            ++counts[image.pixel(x, y)];
    QRgb best = 0;
    int most = -1;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (it.value() > most) {
            most = it.value();
            best = it.key();
        }
    return QColor::fromRgb(best);
}

// The pixel one inside the left edge of a cell, at its middle height: on the frame, when the
// cell has one.
inline QColor LeftEdgeColour(const QImage &image, const QRect &cell)
{
    return image.pixelColor(cell.left() + 1, cell.center().y());
}
