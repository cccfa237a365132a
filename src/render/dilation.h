#pragma once

#include <QImage>
#include <vector>

// The outline's rim, a row at a time: every pixel within reach pixels across
// and down of a silhouette's coverage (premultiplied ARGB32), as a byte of
// coverage. At the reach of 2 the same pixels as stamping the silhouette 25
// times at the offsets -2..2, made as a 5 x 5 maximum of the coverage, one
// pass a direction; the rim keeps the coverage's smooth edge and never
// reaches past the silhouette.
//
// Only the window's widened rows are kept, so the rows stay in the cache: ask
// for them in order, from firstRow down.
// A row of bytes widened to the maximum over a window of 2 * reach + 1.
void WidenBy(const uchar* row, uchar* widened, int n, int reach);

class OutlineRim
{
public:
    explicit OutlineRim(const QImage& silhouette, int firstRow = 0, int reach = 2);

    int Width() const { return width_; }
    int Height() const { return height_; }
    const uchar* Row(int y);

private:
    uchar* AcrossRow(int y);
    void Widen(int y);

    const QImage& silhouette_;
    int reach_;
    int width_;
    int height_;
    std::vector<uchar> across_; // a ring of rows widened across
    std::vector<uchar> coverage_;
    std::vector<uchar> rim_;
};
