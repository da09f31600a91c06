#include "formats/box_drawing.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr int cellWidth = 8;
enum Weight { none = 0, light = 1, heavy = 2, twin = 3 };

// The arms of U+2500 to U+257F, four digits each: up, right, down, left (0 none, 1 light,
// 2 heavy, 3 double). "...." marks the dashed lines, the arcs and the diagonals, drawn apart.
constexpr const char* arms[] = {
    "0101", "0202", "1010", "2020", "....", "....", "....", "....", // 2500
    "....", "....", "....", "....", "0110", "0210", "0120", "0220", // 2508
    "0011", "0012", "0021", "0022", "1100", "1200", "2100", "2200", // 2510
    "1001", "1002", "2001", "2002", "1110", "1210", "2110", "1120", // 2518
    "2120", "2210", "1220", "2220", "1011", "1012", "2011", "1021", // 2520
    "2021", "2012", "1022", "2022", "0111", "0112", "0211", "0212", // 2528
    "0121", "0122", "0221", "0222", "1101", "1102", "1201", "1202", // 2530
    "2101", "2102", "2201", "2202", "1111", "1112", "1211", "1212", // 2538
    "2111", "1121", "2121", "2112", "2211", "1122", "1221", "2212", // 2540
    "1222", "2122", "2221", "2222", "....", "....", "....", "....", // 2548
    "0303", "3030", "0310", "0130", "0330", "0013", "0031", "0033", // 2550
    "1300", "3100", "3300", "1003", "3001", "3003", "1310", "3130", // 2558
    "3330", "1013", "3031", "3033", "0313", "0131", "0333", "1303", // 2560
    "3101", "3303", "1313", "3131", "3333", "....", "....", "....", // 2568
    "....", "....", "....", "....", "0001", "1000", "0100", "0010", // 2570
    "0002", "2000", "0200", "0020", "0201", "2010", "0102", "1020", // 2578
};
static_assert(sizeof arms / sizeof arms[0] == 0x80);

struct Cell {
    uint8_t* rows;
    int height;
    void fill(int r0, int r1, int c0, int c1) {
        r0 = std::max(r0, 0), r1 = std::min(r1, height - 1);
        c0 = std::max(c0, 0), c1 = std::min(c1, cellWidth - 1);
        for (int r = r0; r <= r1; r++)
            for (int c = c0; c <= c1; c++)
                rows[r] |= uint8_t(0x80 >> c);
    }
    void rowsOf(Band rowBand, int c0, int c1) { fill(rowBand.first, rowBand.last, c0, c1); }
    void colsOf(Band colBand, int r0, int r1) { fill(r0, r1, colBand.first, colBand.last); }
};

const Band& rowBand(const BoxLines& l, int w) { return w == heavy ? l.heavyRow : l.lightRow; }
const Band& colBand(const BoxLines& l, int w) { return w == heavy ? l.heavyCol : l.lightCol; }

// The first and the last column of the vertical lines that arms of weights `a` and `b` draw
// (none: the light line's, the middle of the cell).
Band colsOfArms(const BoxLines& l, int a, int b) {
    Band out{cellWidth, -1};
    for (int w : {a, b}) {
        if (w == none) continue;
        const Band in =
            w == twin ? Band{l.doubleCols[0].first, l.doubleCols[1].last} : colBand(l, w);
        out.first = std::min(out.first, in.first), out.last = std::max(out.last, in.last);
    }
    return out.last < 0 ? l.lightCol : out;
}
Band rowsOfArms(const BoxLines& l, int a, int b) {
    Band out{l.height, -1};
    for (int w : {a, b}) {
        if (w == none) continue;
        const Band in =
            w == twin ? Band{l.doubleRows[0].first, l.doubleRows[1].last} : rowBand(l, w);
        out.first = std::min(out.first, in.first), out.last = std::max(out.last, in.last);
    }
    return out.last < 0 ? l.lightRow : out;
}

// A character of arms, each drawn from the cell's edge to where the crossing lines take it.
// Where a double line turns or meets another, its outer stroke goes round the inner one.
void drawArms(Cell& cell, const BoxLines& l, int up, int right, int down, int left) {
    const int bottom = l.height - 1, edge = cellWidth - 1;
    const Band* dr = l.doubleRows;
    const Band* dc = l.doubleCols;
    // The horizontal arms.
    // A single line that ends at a double line going on both ways (a tee, not a crossing) stops
    // at its near stroke.
    const bool verticalThrough = up == twin && down == twin && (left == none || right == none);
    const Band across = colsOfArms(l, up, down);
    for (int side : {0, 1}) { // 0 left, 1 right
        const int w = side ? right : left;
        if (w == none) continue;
        if (w != twin) {
            // Else a single line reaches the crossing lines' far side.
            if (side == 0)
                cell.rowsOf(rowBand(l, w), 0, verticalThrough ? dc[0].last : across.last);
            else
                cell.rowsOf(rowBand(l, w), verticalThrough ? dc[1].first : across.first, edge);
            continue;
        }
        for (int stroke : {0, 1}) { // 0 upper, 1 lower
            const int near = stroke == 0 ? up : down, far = stroke == 0 ? down : up;
            int end;
            if (near == twin)
                end = side == 0 ? dc[0].last : dc[1].first;
            else if (far == twin)
                end = side == 0 ? dc[1].last : dc[0].first;
            else
                end = side == 0 ? across.last : across.first;
            if (side == 0)
                cell.rowsOf(dr[stroke], 0, end);
            else
                cell.rowsOf(dr[stroke], end, edge);
        }
    }
    // The vertical arms.
    const bool horizontalThrough = left == twin && right == twin && (up == none || down == none);
    const Band along = rowsOfArms(l, left, right);
    for (int side : {0, 1}) { // 0 up, 1 down
        const int w = side ? down : up;
        if (w == none) continue;
        if (w != twin) {
            if (side == 0)
                cell.colsOf(colBand(l, w), 0, horizontalThrough ? dr[0].last : along.last);
            else
                cell.colsOf(colBand(l, w), horizontalThrough ? dr[1].first : along.first, bottom);
            continue;
        }
        for (int stroke : {0, 1}) { // 0 left, 1 right
            const int near = stroke == 0 ? left : right, far = stroke == 0 ? right : left;
            int end;
            if (near == twin)
                end = side == 0 ? dr[0].last : dr[1].first;
            else if (far == twin)
                end = side == 0 ? dr[1].last : dr[0].first;
            else
                end = side == 0 ? along.last : along.first;
            if (side == 0)
                cell.colsOf(dc[stroke], 0, end);
            else
                cell.colsOf(dc[stroke], end, bottom);
        }
    }
}

// n dashes across the cell (or down it), each a segment less its last pixel.
void drawDashes(Cell& cell, const BoxLines& l, bool vertical, int w, int n) {
    const int length = vertical ? l.height : cellWidth;
    for (int k = 0; k < n; k++) {
        const int from = k * length / n, to = (k + 1) * length / n - 1;
        const int end = to > from ? to - 1 : to;
        if (vertical)
            cell.colsOf(colBand(l, w), from, end);
        else
            cell.rowsOf(rowBand(l, w), from, end);
    }
}

// A light corner whose lines meet one pixel short, across the corner: the arc.
void drawArc(Cell& cell, const BoxLines& l, bool up, bool right) {
    const Band r = l.lightRow, c = l.lightCol;
    if (right)
        cell.rowsOf(r, c.last + 1, cellWidth - 1);
    else
        cell.rowsOf(r, 0, c.first - 1);
    if (up)
        cell.colsOf(c, 0, r.first - 1);
    else
        cell.colsOf(c, r.last + 1, l.height - 1);
}

// A line from corner to corner, every row and every column touched so that it has no gaps.
void drawDiagonal(Cell& cell, int height, bool rising) {
    const auto put = [&](int row, int col) {
        cell.fill(row, row, rising ? cellWidth - 1 - col : col, rising ? cellWidth - 1 - col : col);
    };
    for (int row = 0; row < height; row++)
        put(row, (row * (cellWidth - 1) * 2 + (height - 1)) / (2 * (height - 1)));
    for (int col = 0; col < cellWidth; col++)
        put((col * (height - 1) * 2 + (cellWidth - 1)) / (2 * (cellWidth - 1)), col);
}

void drawBlock(Cell& cell, char32_t ch) {
    const int h = cell.height, w = cellWidth, halfRow = h / 2, halfCol = w / 2;
    const auto eighthRows = [&](int k) { return (k * h + 4) / 8; };
    const int at = int(ch - 0x2580);
    if (ch == 0x2580) {
        cell.fill(0, halfRow - 1, 0, w - 1);
    } else if (ch >= 0x2581 && ch <= 0x2588) { // lower eighths up to the full block
        cell.fill(h - eighthRows(at), h - 1, 0, w - 1);
    } else if (ch >= 0x2589 && ch <= 0x258F) { // left eighths, seven down to one
        cell.fill(0, h - 1, 0, (0x2590 - int(ch)) - 1);
    } else if (ch == 0x2590) {
        cell.fill(0, h - 1, halfCol, w - 1);
    } else if (ch >= 0x2591 && ch <= 0x2593) { // shades, as the VGA's fonts draw them
        static constexpr uint8_t shades[3][2] = {{0x11, 0x44}, {0x55, 0xAA}, {0xDD, 0x77}};
        for (int r = 0; r < h; r++)
            cell.rows[r] = shades[ch - 0x2591][r % 2];
    } else if (ch == 0x2594) {
        cell.fill(0, eighthRows(1) - 1, 0, w - 1);
    } else if (ch == 0x2595) {
        cell.fill(0, h - 1, w - 1, w - 1);
    } else {
        // Quadrants: upper left, upper right, lower left, lower right.
        static constexpr uint8_t quadrants[] = {0b0010, 0b0001, 0b1000, 0b1011, 0b1001,
                                                0b1110, 0b1101, 0b0100, 0b0110, 0b0111};
        const uint8_t q = quadrants[ch - 0x2596];
        if (q & 0b1000) cell.fill(0, halfRow - 1, 0, halfCol - 1);
        if (q & 0b0100) cell.fill(0, halfRow - 1, halfCol, w - 1);
        if (q & 0b0010) cell.fill(halfRow, h - 1, 0, halfCol - 1);
        if (q & 0b0001) cell.fill(halfRow, h - 1, halfCol, w - 1);
    }
}

// The runs of set pixels along a line of the glyph: its rows at column `col`, or its columns at
// row `row`.
std::vector<Band> runs(const uint8_t* glyph, int height, bool down, int at) {
    std::vector<Band> out;
    const int length = down ? height : cellWidth;
    for (int k = 0; k < length; k++) {
        const bool set = down ? (glyph[k] >> (7 - at) & 1) : (glyph[at] >> (7 - k) & 1);
        if (!set) continue;
        if (!out.empty() && out.back().last == k - 1)
            out.back().last = k;
        else
            out.push_back({k, k});
    }
    return out;
}

int thickness(Band b) { return b.last - b.first + 1; }

} // namespace

BoxLines middleBoxLines(int height) {
    BoxLines l;
    l.height = height;
    const int r = height / 2 - 1, c = cellWidth / 2 - 1;
    l.lightRow = {r, r};
    l.heavyRow = {r, r + 1};
    l.doubleRows[0] = {r - 1, r - 1};
    l.doubleRows[1] = {r + 1, r + 1};
    l.lightCol = {c, c};
    l.heavyCol = {c, c + 1};
    l.doubleCols[0] = {c - 1, c - 1};
    l.doubleCols[1] = {c + 1, c + 1};
    return l;
}

BoxLines measuredBoxLines(int height, const std::function<const uint8_t*(char32_t)>& glyphOf) {
    BoxLines l = middleBoxLines(height);
    // A line is the font's when the glyph crosses the middle of the cell in one run (two for a
    // double line) that leaves room on both sides.
    const auto one = [&](char32_t ch, bool down, int length, Band& band) {
        const uint8_t* g = glyphOf(ch);
        if (!g) return false;
        const std::vector<Band> r = runs(g, height, down, down ? cellWidth / 2 : height / 2);
        if (r.size() != 1 || r[0].first == 0 || r[0].last == length - 1 ||
            thickness(r[0]) > length / 4)
            return false;
        band = r[0];
        return true;
    };
    const auto two = [&](char32_t ch, bool down, int length, Band* bands) {
        const uint8_t* g = glyphOf(ch);
        if (!g) return false;
        const std::vector<Band> r = runs(g, height, down, down ? cellWidth / 2 : height / 2);
        if (r.size() != 2 || r[0].first == 0 || r[1].last == length - 1) return false;
        bands[0] = r[0], bands[1] = r[1];
        return true;
    };
    const bool lightRow = one(0x2500, true, height, l.lightRow);
    const bool lightCol = one(0x2502, false, cellWidth, l.lightCol);
    // A heavy line must be heavier than the light one; else one pixel more than the light one.
    if (Band b; one(0x2501, true, height, b) && thickness(b) > thickness(l.lightRow))
        l.heavyRow = b;
    else if (lightRow)
        l.heavyRow = {l.lightRow.first, l.lightRow.last + 1};
    if (Band b; one(0x2503, false, cellWidth, b) && thickness(b) > thickness(l.lightCol))
        l.heavyCol = b;
    else if (lightCol)
        l.heavyCol = {l.lightCol.first, l.lightCol.last + 1};
    // A double line: its two strokes, else a stroke on each side of the light line.
    if (Band b[2]; two(0x2550, true, height, b)) {
        l.doubleRows[0] = b[0], l.doubleRows[1] = b[1];
    } else if (lightRow) {
        l.doubleRows[0] = {l.lightRow.first - 1, l.lightRow.first - 1};
        l.doubleRows[1] = {l.lightRow.last + 1, l.lightRow.last + 1};
    }
    if (Band b[2]; two(0x2551, false, cellWidth, b)) {
        l.doubleCols[0] = b[0], l.doubleCols[1] = b[1];
    } else if (lightCol) {
        l.doubleCols[0] = {l.lightCol.first - 1, l.lightCol.first - 1};
        l.doubleCols[1] = {l.lightCol.last + 1, l.lightCol.last + 1};
    }
    return l;
}

void drawBoxCharacter(char32_t ch, const BoxLines& lines, uint8_t* glyph) {
    std::memset(glyph, 0, std::size_t(lines.height));
    if (!isBoxCharacter(ch)) return;
    Cell cell{glyph, lines.height};
    if (ch >= 0x2580) return drawBlock(cell, ch);
    const char* a = arms[ch - firstBoxCharacter];
    if (a[0] != '.') return drawArms(cell, lines, a[0] - '0', a[1] - '0', a[2] - '0', a[3] - '0');
    switch (ch) {
    case 0x2504:
    case 0x2505:
    case 0x2508:
    case 0x2509: // triple and quadruple dashes across
        return drawDashes(cell, lines, false, ch & 1 ? heavy : light, ch < 0x2508 ? 3 : 4);
    case 0x2506:
    case 0x2507:
    case 0x250A:
    case 0x250B: // and down
        return drawDashes(cell, lines, true, ch & 1 ? heavy : light, ch < 0x2508 ? 3 : 4);
    case 0x254C:
    case 0x254D:
        return drawDashes(cell, lines, false, ch & 1 ? heavy : light, 2);
    case 0x254E:
    case 0x254F:
        return drawDashes(cell, lines, true, ch & 1 ? heavy : light, 2);
    case 0x256D:
        return drawArc(cell, lines, false, true);
    case 0x256E:
        return drawArc(cell, lines, false, false);
    case 0x256F:
        return drawArc(cell, lines, true, false);
    case 0x2570:
        return drawArc(cell, lines, true, true);
    case 0x2571:
        return drawDiagonal(cell, lines.height, true);
    case 0x2572:
        return drawDiagonal(cell, lines.height, false);
    case 0x2573:
        drawDiagonal(cell, lines.height, true);
        return drawDiagonal(cell, lines.height, false);
    default:
        return;
    }
}

bool sameEdges(const uint8_t* a, const uint8_t* b, int height) {
    if (a[0] != b[0] || a[height - 1] != b[height - 1]) return false;
    for (int r = 0; r < height; r++)
        if ((a[r] ^ b[r]) & 0x81) return false;
    return true;
}
