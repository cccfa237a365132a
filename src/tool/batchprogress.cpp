#include "tool/batchprogress.h"

#include <QString>
#include <unistd.h>

namespace
{
constexpr int BarWidth = 30;
constexpr qint64 RedrawEveryMs = 100;
} // namespace

BatchProgress::BatchProgress(qsizetype total, std::FILE* stream)
    : total_(total), stream_(stream), onTerminal_(::isatty(::fileno(stream)) == 1)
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
    if (!onTerminal_ || total_ == 0 || (shown_ && done == drawnDone_))
        return;
    const qint64 now = sinceStart_.elapsed();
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
    lastDrawMs_ = -1000;
}

void BatchProgress::Draw(qsizetype done)
{
    const double seconds = static_cast<double>(sinceStart_.elapsed()) / 1000.0;
    const double rate = seconds > 0 ? static_cast<double>(done) / seconds : 0.0;
    const int filled = static_cast<int>(BarWidth * done / total_);
    const QString bar = QString(filled, u'#') + QString(BarWidth - filled, u'.');
    const QString left =
        rate > 0
            ? QStringLiteral("%1 s left").arg(static_cast<double>(total_ - done) / rate, 0, 'f', 0)
            : QStringLiteral("-");
    const QString line = QStringLiteral("\r%1/%2 [%3] %4 images/s, %5\033[K")
                             .arg(done)
                             .arg(total_)
                             .arg(bar)
                             .arg(rate, 0, 'f', 0)
                             .arg(left);
    std::fputs(line.toLocal8Bit().constData(), stream_);
    std::fflush(stream_);
    shown_ = true;
}
