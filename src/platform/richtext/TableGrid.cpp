#include "platform/richtext/TableGrid.h"

#include <algorithm>
#include <functional>

namespace richtext {

namespace {

// Edges closer than this (far less than a twip) are one.
constexpr double kSameEdge = 0.001;

// The row's cell boundaries: its left edge, then each defined cell's right edge, each at least a
// little right of the one before (a file may give a cell no width).
std::vector<double> boundariesOf(const model::Row& row) {
    std::vector<double> b;
    if (row.rightEdges.empty()) return b;
    b.reserve(row.rightEdges.size() + 1);
    b.push_back(std::min(row.left, row.rightEdges.front() - 1));
    for (double edge : row.rightEdges) b.push_back(std::max(edge, b.back() + 1));
    return b;
}

// The index of the edge nearest to x.
int nearest(const std::vector<double>& edges, double x) {
    const auto above = std::lower_bound(edges.begin(), edges.end(), x);
    if (above == edges.begin()) return 0;
    if (above == edges.end()) return int(edges.size()) - 1;
    const auto below = above - 1;
    return int((x - *below <= *above - x ? below : above) - edges.begin());
}

// At most `columns` + 1 of the edges: those that stand apart from the last one kept by at least
// the narrowest width that leaves few enough columns (wider each time while too many are left).
std::vector<double> thinned(const std::vector<double>& edges, int columns) {
    std::vector<double> gaps;
    gaps.reserve(edges.size());
    for (size_t i = 1; i < edges.size(); ++i) gaps.push_back(edges[i] - edges[i - 1]);
    std::sort(gaps.begin(), gaps.end(), std::greater<>());
    double least = gaps[size_t(columns) - 1];
    for (;;) {
        std::vector<double> kept{edges.front()};
        for (size_t i = 1; i + 1 < edges.size(); ++i)
            if (edges[i] - kept.back() >= least && edges.back() - edges[i] >= least)
                kept.push_back(edges[i]);
        kept.push_back(edges.back());
        if (int(kept.size()) - 1 <= columns) return kept;
        least *= 2;
    }
}

} // namespace

TableGrid tableGrid(const model::Table& table, int maxColumns) {
    TableGrid grid;
    // A row of more cells than it gives edges for: the edges do not tell where its cells are, and
    // the table's columns are laid out by their content.
    const bool edgesTell = std::none_of(table.rows.begin(), table.rows.end(), [](const model::Row& r) {
        return !r.rightEdges.empty() && r.cells.size() > r.rightEdges.size();
    });
    std::vector<std::vector<double>> boundaries;
    boundaries.reserve(table.rows.size());
    for (const model::Row& row : table.rows) {
        boundaries.push_back(edgesTell ? boundariesOf(row) : std::vector<double>());
        grid.edges.insert(grid.edges.end(), boundaries.back().begin(), boundaries.back().end());
    }
    std::sort(grid.edges.begin(), grid.edges.end());
    grid.edges.erase(std::unique(grid.edges.begin(), grid.edges.end(),
                                 [](double a, double b) { return b - a < kSameEdge; }),
                     grid.edges.end());
    if (int(grid.edges.size()) - 1 > maxColumns) grid.edges = thinned(grid.edges, maxColumns);
    grid.columns = std::max(0, int(grid.edges.size()) - 1);
    if (grid.columns == 0) {
        grid.edges.clear();
        for (const model::Row& row : table.rows)
            grid.columns = std::max(grid.columns, int(row.cells.size()));
        grid.columns = std::min(grid.columns, maxColumns);
    }

    grid.places.reserve(table.rows.size());
    for (size_t r = 0; r < table.rows.size(); ++r) {
        const model::Row& row = table.rows[r];
        const std::vector<double>& b = boundaries[r];
        const size_t defined = b.empty() ? 0 : b.size() - 1;
        std::vector<TableGrid::Place>& places = grid.places.emplace_back();
        places.resize(std::max(defined, row.cells.size()));
        int next = b.empty() || grid.edges.empty()
                       ? 0
                       : std::min(grid.columns - 1, nearest(grid.edges, b.front()));
        for (size_t i = 0; i < places.size(); ++i) {
            if (next >= grid.columns) break; // no room: spans none
            int end = next + 1;
            if (i < defined && !grid.edges.empty())
                end = std::max(end, std::min(grid.columns, nearest(grid.edges, b[i + 1])));
            places[i] = {next, end - next};
            next = end;
        }
    }
    return grid;
}

} // namespace richtext
