/*
 * Finds a chessboard in a picture and names the figure on each square by measuring its outline.
 * RecognizeBoardBitmap turns the pixels into a grey picture, derives the light threshold from it,
 * looks for the four outer grid lines with that threshold and cuts the area between them into 64
 * squares. ClassifySquare has a square measured row by row through TRowScanner and then decides
 * from the measurements. All steps share the record, so grey values, picture size, thresholds and
 * board size must be in it before a square is measured.
 */
#include "app/model/BoardRecognition.h"

#include <algorithm>
#include <cstdlib>

#include "core/Types.h"

namespace {

enum TPixelClass { Dark, GreyPixel, Light };

// Scans one row of a square's inner area from either side for the place where a figure begins.
// Positions run from 0 to N - 1; neither they nor the row are checked, so the caller keeps both
// inside the picture.
struct TRowScanner {
    const TBoardRecognition& Rec;
    int InnerLeft;  // picture column of position 0
    int N;
    // Kept between calls: ScanLeft leaves it alone, so a row scanned only from the left is
    // measured against the right stop of an earlier row.
    int RawRight = 0;  // R: the raw right position of the latest right scan

    uint8_t Value(int row, int position) const
    {
        return Rec.Grey[(size_t)row * Rec.Width + (size_t)(InnerLeft + position)];
    }
    TPixelClass Class(int row, int position) const
    {
        const uint8_t v = Value(row, position);
        // Dark is tested first. Should the light threshold come out below the dark one, say 80
        // against 96, values 80 to 95 still count as Dark and no pixel is GreyPixel.
        if (v < Rec.DarkThreshold) return Dark;
        return v < Rec.LightThreshold ? GreyPixel : Light;
    }
    // False when the row holds no figure.
    bool ScanLeft(int row, int& raw, int& adjusted) const
    {
        // Starts as true so that a light background at the square's edge is no stop; only light
        // that follows grey is.
        bool previousLight = true;
        for (int c = 0; c < N; ++c) {
            const TPixelClass k = Class(row, c);
            if (k == Dark) {
                raw = c;
                // The adjusted stop steps over the outline to the inside of the figure. For light,
                // light, dark, dark, light the raw stop is 2 and the adjusted one 4; with a third
                // dark pixel instead of the last light one it is 3. The test against N - 2 keeps
                // the look-ahead inside the square.
                adjusted = (c < N - 2 && Class(row, c + 1) != Light && Class(row, c + 2) == Light) ? c + 2 : c + 1;
                return true;
            }
            if (k == Light && !previousLight) {
                raw = adjusted = c;
                return true;
            }
            previousLight = k == Light;
        }
        return false;
    }
    // Mirror of ScanLeft that returns the adjusted stop and stores the raw one. In a thin outline
    // the adjusted stops can cross, so callers must expect a right stop smaller than the left one.
    int ScanRight(int row)
    {
        bool previousLight = true;
        for (int c = N - 1; c >= 0; --c) {
            const TPixelClass k = Class(row, c);
            if (k == Dark) {
                RawRight = c;
                return (c > 1 && Class(row, c - 1) != Light && Class(row, c - 2) == Light) ? c - 2 : c - 1;
            }
            if (k == Light && !previousLight) {
                RawRight = c;
                return c;
            }
            previousLight = k == Light;
        }
        RawRight = 0;
        return -1;
    }
};

bool CountsAsGridLine(const TBoardRecognition& rec, int fixed, bool column)
{
    const int length = column ? rec.Height : rec.Width;
    // Shortest run that counts as a square's edge: 10 pixels for a length of 80, 12 for 160, 25
    // for 400. Shorter runs are not counted, but they still split a longer one.
    const int limit = std::max(std::min(length / 8, 12), length / 16);
    int counted = 0, bright = 0, dark = 0;
    int run = 0;
    bool runBright = false;
    for (int i = 0; i < length; ++i) {
        const size_t at = column ? (size_t)i * rec.Width + fixed : (size_t)fixed * rec.Width + i;
        const bool isBright = rec.Grey[at] > rec.LightThreshold;
        if (i > 0 && isBright != runBright) {
            if (run >= limit) {
                ++counted;
                (runBright ? bright : dark)++;
            }
            run = 0;
        }
        runBright = isBright;
        ++run;
    }
    // The loop closes a run only when the brightness changes, so the run that reaches the
    // picture's edge is counted here.
    if (run >= limit && length > 0) {
        ++counted;
        (runBright ? bright : dark)++;
    }
    return counted >= 8 && bright >= 4 && dark >= 4;
}

// Sets the light threshold from a histogram of every fourth pixel, in 16 bins of 16 grey levels.
// The picture must not be empty, or total - 1 would wrap. When no bin qualifies, the threshold
// stays as it was.
void ComputeLightThreshold(TBoardRecognition& rec)
{
    const size_t total = (size_t)rec.Width * rec.Height;
    size_t bins[16] = {};
    const size_t n = (total - 1) / 4 + 1;
    for (size_t i = 0; i < total; i += 4) ++bins[rec.Grey[i] / 16];
    const size_t q = n / 4;
    if (bins[15] > q) {
        rec.LightThreshold = 240;
        return;
    }
    size_t above = 0;
    for (int b = 15; b >= 0; --b) {
        const size_t next = b < 15 ? bins[b + 1] : 0;
        // Going down from the brightest bin, the first one that has over a quarter of the samples
        // above it and exceeds its brighter neighbour by more than 1% marks the next tone. The
        // threshold is that bin's upper edge: bin 11 gives 192. Bin 10 gives 176, or 192 when it
        // holds over a quarter itself.
        if (above > q && bins[b] > next && bins[b] - next > n / 100) {
            int t = (b + 1) * 16;
            if (t <= 179 && bins[b] > q) t += 16;
            rec.LightThreshold = (uint8_t)std::min(t, 255);
            return;
        }
        above += bins[b];
    }
}

}  // namespace

bool IsGridColumn(const TBoardRecognition& rec, int column) { return CountsAsGridLine(rec, column, true); }
bool IsGridRow(const TBoardRecognition& rec, int row) { return CountsAsGridLine(rec, row, false); }

TSquareFeatures MeasureSquareFigure(const TBoardRecognition& rec, const TSquareRect& sq)
{
    TSquareFeatures f;
    // The border pixel on each side is left out, since it may belong to the grid: a square from 0
    // to 49 has N = 48. Without an inner area the zeroed features go back, which ClassifySquare
    // reads as empty.
    const int N = sq.Right - sq.Left - 1, M = sq.Bottom - sq.Top - 1;
    if (N <= 0 || M <= 0) return f;
    TRowScanner s{rec, sq.Left + 1, N};
    const int innerTop = sq.Top + 1;
    int top = -1, bottom = -1;
    int raw = 0, adjusted = 0;
    for (int row = 0; row < M; ++row)
        if (s.ScanLeft(innerTop + row, raw, adjusted)) {
            if (top < 0) top = row;
            bottom = row;
        }
    if (top < 0) return f;
    // Base: wide rows from the bottom up.
    for (int row = bottom; row >= top; --row) {
        int rawLeft = 0, left = 0;
        if (!s.ScanLeft(innerTop + row, rawLeft, left)) break;
        // The bottom row has a left stop, so this scan runs at least once and sets RawRight for
        // the middle and top spans below. A right scan placed in between would change both.
        const int right = s.ScanRight(innerTop + row);
        if (right - left + 1 < 2 * N / 3) break;
        ++f.BaseRows;
    }
    if (top < bottom) {
        const int mid = (top + bottom) / 2;
        // Each row's span reaches from its own left stop to R, the right stop that the base scan left behind,
        // so a row whose left stop lies right of R gives a negative span. The largest span is kept as it
        // comes, negative or not (0 only when no row stops), in the byte's low 8 bits: -1 reads as 255.
        bool bAnyRow = false;
        int span = 0;
        for (int row = mid - M / 12; row <= mid + M / 12; ++row) {
            const int pictureRow = innerTop + row;
            if (pictureRow < 0 || pictureRow >= rec.Height) continue;
            int rawLeft = 0, left = 0;
            if (!s.ScanLeft(pictureRow, rawLeft, left)) continue;
            const int rowSpan = s.RawRight - rawLeft + 1;
            span = bAnyRow ? std::max(span, rowSpan) : rowSpan;
            bAnyRow = true;
        }
        f.MiddleSpan = (uint8_t)span;
        // Only the upper 16% of a square's height can make a wide top: 8 rows below the first for
        // a board 400 high, where a span of 37 is enough.
        const int topBand = std::min(top + (rec.BoardHeight / 8) * 16 / 100, bottom);
        for (int row = top; row <= topBand && !f.WideTop; ++row) {
            int rawLeft = 0, left = 0;
            if (s.ScanLeft(innerTop + row, rawLeft, left) && s.RawRight - rawLeft + 1 >= 3 * (rec.BoardWidth / 8) / 4)
                f.WideTop = true;
        }
    }
    for (int row = top; row <= bottom; ++row) {
        int rawLeft = 0, left = 0;
        if (!s.ScanLeft(innerTop + row, rawLeft, left)) continue;
        const int right = s.ScanRight(innerTop + row);
        // A centred row has left + right = N - 1, hence the tolerance around N. With N = 48, stops
        // 10 and 20 miss by 18 and count as asymmetric, while 20 and 30 miss by 2 and end the
        // count. Centred rows too thin to have an inside neither count nor end it.
        if (std::abs(left + right - N) <= 5) {
            if (left <= right && rawLeft < s.RawRight) break;
        } else {
            ++f.AsymmetricTopRows;
        }
    }
    // Both flags hold only from the top down to the first row that is too wide, so the thin and
    // narrow counts describe the tip and not narrow rows further below.
    bool allThin = true, allNarrow = true;
    uint16_t widthSum = 0;
    for (int row = top; row <= bottom; ++row) {
        const int y = innerTop + row;
        int rawLeft = 0, left = 0;
        if (!s.ScanLeft(y, rawLeft, left)) continue;
        const int right = s.ScanRight(y);
        if (left < right) {
            const int w = s.RawRight - rawLeft + 1;
            allThin = allThin && N >= 35 && w <= 4;
            if (allThin) ++f.ThinTopRows;
            allNarrow = allNarrow && w <= N / 4;
            if (allNarrow) ++f.NarrowTopRows;
            ++f.FigureRows;
            widthSum = (uint16_t)(widthSum + w);
            // The two outermost rows at each end are mostly outline and would distort the colour
            // counts, so they are left out.
            if (top + 1 < row && row < bottom - 1) {
                int transitions = 0;
                int lastKind = -1;
                for (int c = left; c <= right; ++c) {
                    const TPixelClass k = s.Class(y, c);
                    ++f.SpanSum;
                    if (k == GreyPixel) ++f.GreyCount;
                    if (k == Light) ++f.LightCount;
                    if (c == left || c == right || k == GreyPixel) continue;
                    // Grey pixels and the two end pixels are skipped, so only changes between dark
                    // and light count. Light, dark, light makes two and marks a row with inner
                    // drawing.
                    if (lastKind >= 0 && lastKind != k) ++transitions;
                    lastKind = k;
                }
                if (transitions > 1) f.TwoEdgeRows = (uint8_t)(f.TwoEdgeRows + 1);
            }
        } else {
            if (allThin) ++f.ThinTopRows;
            if (allNarrow) ++f.NarrowTopRows;
            ++f.FigureRows;
            widthSum = (uint16_t)(widthSum + 1);
        }
    }
    if (f.FigureRows == 0) return f;
    f.FigureHeight = (uint16_t)(bottom - top + 1);
    f.AverageRowWidth = (int16_t)(widthSum / f.FigureRows);
    f.InnerWidth = (uint16_t)N;
    return f;
}

// Applies the tests in a fixed order, and the first that fits wins; moving one changes the result
// for shapes that fit several. Two figure rows or fewer are taken as stray marks, which also rules
// out a zero FigureHeight in the division below.
uint8_t ClassifySquare(const TBoardRecognition& rec, const TSquareRect& square, int file, int rank)
{
    const TSquareFeatures f = MeasureSquareFigure(rec, square);
    if (f.FigureRows <= 2) return 0;
    const int N = f.InnerWidth;
    const uint16_t K = (uint16_t)(f.SpanSum - f.GreyCount - f.LightCount);
    const bool black = f.LightCount < K;
    const uint8_t colour = black ? FC_BLACK : FC_WHITE;
    // Half the average row span, as the allowance for pixels of the other colour: 600 pixels over
    // 30 rows allow 10. A figure within it has no inner drawing and is plain.
    const uint32_t Q = f.SpanSum / (2u * f.FigureHeight);
    bool plain = f.TwoEdgeRows <= 2;
    if (plain) plain = black ? f.LightCount + f.GreyCount <= Q : (K < 32768 && K + f.GreyCount <= Q);
    const bool wideMiddle = f.MiddleSpan > N / 2;
    if (f.AsymmetricTopRows >= 2 && wideMiddle) return colour | FT_KNIGHT;
    if (f.NarrowTopRows >= 3 && !plain && f.BaseRows >= 2) return colour | FT_BISHOP;
    // No pawn can stand on the first or last rank, so a plain narrow figure there goes on to the
    // later tests.
    if (rank >= 1 && rank <= 6 && f.NarrowTopRows >= 3 && plain) return colour | FT_PAWN;
    if (!plain && wideMiddle && (f.ThinTopRows >= 3 || (f.NarrowTopRows >= 3 && f.MiddleSpan >= 3 * N / 4)))
        return colour | FT_KING;
    if (wideMiddle && (f.WideTop || f.AverageRowWidth >= 6 * N / 10)) {
        if ((file + rank) % 2 == 1) return colour | FT_QUEEN;
        // On a dark square (file + rank even, such as a1) a queen needs less light to be white: 70
        // light against 100 dark pixels is black by the first test, but 700 / 6 = 116 exceeds 100.
        const bool white = (10 * f.LightCount) / 6 > K || f.LightCount + f.GreyCount > K;
        return (white ? FC_WHITE : FC_BLACK) | FT_QUEEN;
    }
    if (f.NarrowTopRows < 3 && !wideMiddle) return colour | FT_ROOK;
    return colour | ((rank == 0 || rank == 7) ? FT_BISHOP : FT_PAWN);
}

bool RecognizeBoardBitmap(TBoardRecognition& rec, int width, int height, const uint8_t* pixels, size_t size)
{
    // Width and Height are stored in 16 signed bits, hence the upper limit.
    if (width <= 0 || height <= 0 || width > 32767 || height > 32767 || !pixels) return false;
    const size_t count = (size_t)width * (size_t)height;
    // Dividing the size instead of multiplying the count rules out an overflow; a 10 x 10 picture
    // needs 400 bytes.
    if (size / 4 < count) return false;
    try {
        rec.Grey.assign(count, 0);
    } catch (...) {
        return false;
    }
    rec.Width = (int16_t)width;
    rec.Height = (int16_t)height;
    for (int y = 0; y < height; ++y) {
        const uint8_t* row = pixels + (size_t)y * width * 4;
        // The source begins with the bottom row, so row 0 lands in the last row of Grey.
        uint8_t* out = &rec.Grey[(size_t)(height - 1 - y) * width];
        for (int x = 0; x < width; ++x) out[x] = (uint8_t)((row[4 * x] + row[4 * x + 1] + row[4 * x + 2]) / 3);
    }
    // Must come before the grid search, which compares pixels with this threshold.
    ComputeLightThreshold(rec);
    int left = -1, right = -1, top = -1, bottom = -1;
    for (int x = 0; x < width && left < 0; ++x) if (IsGridColumn(rec, x)) left = x;
    for (int x = width - 1; x >= 0 && right < 0; --x) if (IsGridColumn(rec, x)) right = x;
    for (int y = 0; y < height && top < 0; ++y) if (IsGridRow(rec, y)) top = y;
    for (int y = height - 1; y >= 0 && bottom < 0; --y) if (IsGridRow(rec, y)) bottom = y;
    // Only a missing grid line fails. A board of fewer than 16 pixels a side is read like any other: its
    // squares are too small to hold an inner area and come back empty (MeasureSquareFigure).
    if (left < 0 || right < 0 || top < 0 || bottom < 0) return false;
    rec.Left = (uint16_t)left, rec.Right = (uint16_t)right, rec.Top = (uint16_t)top, rec.Bottom = (uint16_t)bottom;
    rec.BoardWidth = right - left + 1;
    rec.BoardHeight = bottom - top + 1;
    for (int i = 0; i < 8; ++i)
        for (int j = 0; j < 8; ++j) {
            const double bw = rec.BoardWidth, bh = rec.BoardHeight;
            // Edges come from the whole board size, so rounding does not add up and neighbours
            // meet without gap or overlap: with a width of 405 the first two files cover 0 to 49
            // and 50 to 100. Rank 0 is the lowest, hence 7 - j from the top.
            const TSquareRect square{left + (int)(i * bw / 8), top + (int)((7 - j) * bh / 8),
                                     left + (int)((i + 1) * bw / 8) - 1, top + (int)((8 - j) * bh / 8) - 1};
            rec.Result[j * 8 + i] = ClassifySquare(rec, square, i, j);
        }
    return true;
}
