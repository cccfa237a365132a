/*
 * Draws one progress line on a redrawable terminal. Done decides whether to draw: nothing off a
 * terminal, for an empty batch or for a count already shown, and at most once per RedrawEveryMs
 * except for the last count. MakeRoom wipes the line and resets the timer so the next Done redraws
 * at once, and the destructor ends a shown line with a newline.
 */
#include "tool/batchprogress.h"

#include "tool/console.h"

#include <QString>

namespace
{
constexpr int BarWidth = 30;
// Narrower than this, the bar says too little to be worth its room.
constexpr int NarrowestBar = 10;
constexpr qint64 RedrawEveryMs = 100;
} // namespace

BatchProgress::BatchProgress(qsizetype total, std::FILE* stream)
    : total_(total), stream_(stream), onTerminal_(CanRedrawInPlace(stream)),
      listingOnTerminal_(IsTerminal(stdout))
{
    sinceStart_.start();
}

BatchProgress::~BatchProgress()
{
    if (shown_)
        std::fputc('\n', stream_);
}

void BatchProgress::Done(qsizetype done)
{
    // total_ of zero would divide by zero in Draw.
    if (!onTerminal_ || total_ == 0 || (shown_ && done == drawnDone_))
        return;
    const qint64 now = sinceStart_.elapsed();
    // The final count is always drawn, however soon it comes.
    if (done < total_ && now - lastDrawMs_ < RedrawEveryMs)
        return;
    lastDrawMs_ = now;
    drawnDone_ = done;
    Draw(done);
}

void BatchProgress::MakeRoom()
{
    if (!shown_)
        return;
    std::fputs("\r\033[K", stream_);
    std::fflush(stream_);
    shown_ = false;
    // Any elapsed time now passes the 100 ms check.
    lastDrawMs_ = -1000;
}

void BatchProgress::MakeRoomForListing()
{
    if (listingOnTerminal_)
        MakeRoom();
}

void BatchProgress::Draw(qsizetype done)
{
    const double seconds = static_cast<double>(sinceStart_.elapsed()) / 1000.0;
    const double rate = seconds > 0 ? static_cast<double>(done) / seconds : 0.0;
    // For example, 50 of 200 done in 10 s gives 5 images/s and "30 s left".
    const QString left =
        rate > 0
            ? QStringLiteral("%1 s left").arg(static_cast<double>(total_ - done) / rate, 0, 'f', 0)
            : QStringLiteral("-");
    const QString count = QStringLiteral("%1/%2").arg(done).arg(total_);
    const QString speed = QStringLiteral("%1 images/s, %2").arg(rate, 0, 'f', 0).arg(left);
    // One column stays free: a line that fills the terminal's width wraps
    // on some terminals, and each redraw would leave a line behind.
    const int room = TerminalColumns(stream_) - 1;
    // With 80 columns, room is 79. "50/200" and "5 images/s, 30 s left" take 27, and the two
    // brackets and two spaces take 4, so 48 are left and the bar takes its 30.
    const int barWidth =
        std::min(BarWidth, room - static_cast<int>(count.size() + speed.size()) - 4);
    QString line = count + u' ';
    if (barWidth >= NarrowestBar) {
        // Integer arithmetic: 30 * 50 / 200 gives 7 filled.
        const int filled = static_cast<int>(barWidth * done / total_);
        line +=
            u'[' + QString(filled, u'#') + QString(barWidth - filled, u'.') + QStringLiteral("] ");
    }
    // The cut keeps the line within room; the max guards a width too small to hold anything.
    line = (line + speed).left(std::max(room, 0));
    // "\r" returns to the line's start and "\033[K" wipes what a longer earlier line left.
    std::fputs(("\r" + line + "\033[K").toLocal8Bit().constData(), stream_);
    std::fflush(stream_);
    shown_ = true;
}
