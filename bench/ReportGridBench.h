// The report benchmarks' grid figure: the rows of a load handed to the grid, its columns built
// from the column set, grouped by the report's choice and opened, as the report window does.
#pragma once

#include "platform/grid/GridView.h"
#include "platform/grid/MemTable.h"
#include "frames/DocumentGrids.h"
#include "shared/GridLayout.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <functional>
#include <vector>

// Median milliseconds over `runs` (at least three) of building the grid of `member` with the
// grouping `choice` over the rows `load` gives; the load itself is not timed.
inline double ReportGridMedianMs(GridView &grid, int runs, const GridColumnSet &set, const DocumentGridMember &member,
                                 int choice, const std::function<void(MemTable *)> &load)
{
    MemTable shown;
    grid.setTable(&shown);
    std::vector<double> times;
    for (int i = 0; i < std::max(3, runs); ++i) {
        MemTable t;
        load(&t);
        QElapsedTimer timer;
        timer.start();
        grid.beginUpdate();
        BuildDocumentGrid(&grid, &shown, set, member, choice);
        shown.assign(std::move(t));
        grid.clearSortOrder();
        grid.expandAllGroups();
        grid.endUpdate();
        QCoreApplication::processEvents();
        times.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    grid.setTable(nullptr);
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}
