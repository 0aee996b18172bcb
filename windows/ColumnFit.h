// How wide a table's columns must be for every heading to show whole, and how much wider the
// table must be for that.
#pragma once

#include <vector>

struct ColumnFit {
    // Each column's width.
    std::vector<int> widths;
    // How much wider the table must be to show every column whole; 0 when it need not.
    int widen = 0;
};

// Columns of the given widths in a table width wide, each needing at least needed[i] to show its
// heading whole: every column keeps its width or grows to what it needs.
ColumnFit FitColumns(const std::vector<int>& widths, const std::vector<int>& needed, int width);
