// Widths for a table's columns that show every heading whole.
#include "windows/ColumnFit.h"

#include <algorithm>

ColumnFit FitColumns(const std::vector<int>& widths, const std::vector<int>& needed, int width)
{
    ColumnFit fit;
    int used = 0;
    for (size_t i = 0; i < widths.size(); ++i) {
        fit.widths.push_back(std::max(widths[i], i < needed.size() ? needed[i] : 0));
        used += fit.widths.back();
    }
    fit.widen = std::max(0, used - width);
    return fit;
}
