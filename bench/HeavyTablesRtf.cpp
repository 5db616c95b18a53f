#include "HeavyTablesRtf.h"

#include <algorithm>
#include <string>

namespace bench {

namespace {

void header(std::string& out) {
    out += "{\\rtf1\\ansi\\ansicpg1252\\cocoartf2639\n"
           "{\\fonttbl\\f0\\fnil\\fcharset128 HiraginoSans-W3;}\n"
           "{\\colortbl;\\red255\\green255\\blue255;}\n"
           "\\paperw11900\\paperh16840\\margl1440\\margr1440\\vieww11520\\viewh8400\\viewkind0\n"
           "\\pard\\pardirnatural\\partightenfactor0\n\n\\f0\\fs24 \\cf0 ";
}

// 行 (U+884C) and 列 (U+5217) with a number: short text that is neither ASCII nor long.
void cellText(std::string& out, int row, int column) {
    out += "\\uc0\\u34892 ";
    out += std::to_string(row + 1);
    out += "\\u21015 ";
    out += std::to_string(column + 1);
}

// A row definition of `cells` cells of equal width across `width` twips.
void rowDefinition(std::string& out, int cells, int width, bool bordered) {
    out += "\\trowd";
    for (int c = 0; c < cells; ++c) {
        if (bordered)
            out += "\\clbrdrt\\brdrs\\brdrw20\\clbrdrl\\brdrs\\brdrw20\\clbrdrb\\brdrs\\brdrw20"
                   "\\clbrdrr\\brdrs\\brdrw20";
        out += "\\cellx";
        out += std::to_string(width * (c + 1) / cells);
    }
    out += '\n';
}

// A tower of tables at levels 2 .. depth: each level one row of two cells, the first holding a
// line of text and the level above, the second text. Each level's first paragraph comes before
// the level above opens, so that readers that open one level at a time keep the structure.
void nestedTower(std::string& out, int row, int depth) {
    auto itap = [](int level) { return "\\pard\\intbl\\itap" + std::to_string(level) + ' '; };
    for (int level = 2; level <= depth; ++level) {
        out += itap(level);
        cellText(out, row, level);
        out += "\\par\n";
    }
    for (int level = depth; level >= 2; --level) {
        out += itap(level) + "\\nestcell \n" + itap(level);
        cellText(out, row, level);
        out += "\\nestcell \n{\\*\\nesttableprops ";
        rowDefinition(out, 2, std::max(400, 8000 >> std::min(level - 1, 20)), false);
        out += "\\nestrow}\n";
    }
}

} // namespace

QByteArray longTableRtf(int rows) {
    std::string out;
    header(out);
    for (int r = 0; r < rows; ++r) {
        rowDefinition(out, 2, 8640, false);
        for (int c = 0; c < 2; ++c) {
            out += "\\intbl ";
            cellText(out, r, c);
            out += "\\cell ";
        }
        out += "\\row\n";
    }
    out += "}";
    return QByteArray::fromStdString(out);
}

QByteArray nestedTablesRtf(int rows, int depth) {
    std::string out;
    header(out);
    for (int r = 0; r < rows; ++r) {
        rowDefinition(out, 1, 8640, true);
        if (depth >= 2) nestedTower(out, r, depth);
        out += "\\pard\\intbl\\itap1 \\cell \n\\row\n";
    }
    out += "}";
    return QByteArray::fromStdString(out);
}

QByteArray manyCellsRtf(int cells, int columns) {
    std::string out;
    header(out);
    for (int done = 0, r = 0; done < cells; ++r) {
        const int n = std::min(columns, cells - done);
        rowDefinition(out, n, 9000, true);
        for (int c = 0; c < n; ++c) {
            out += "\\pard\\intbl\\itap1 ";
            out += std::to_string((done + c) % 1000);
            out += "\\cell \n";
        }
        out += "\\row\n";
        done += n;
    }
    out += "}";
    return QByteArray::fromStdString(out);
}

} // namespace bench
