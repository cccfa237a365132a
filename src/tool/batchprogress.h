#pragma once

#include <QElapsedTimer>
#include <cstdio>

// A progress bar for a batch on a terminal's stderr: done and total, images a
// second and the time left, redrawn in place at most ten times a second and
// fitted to the terminal's width. Where stderr is no terminal, or a terminal
// that cannot move back along a line (TERM=dumb), it shows nothing.
class BatchProgress
{
public:
    BatchProgress(qsizetype total, std::FILE* stream);
    ~BatchProgress();
    BatchProgress(const BatchProgress&) = delete;
    BatchProgress& operator=(const BatchProgress&) = delete;

    void Done(qsizetype done);
    // Clears the bar so that a message can take its line; the next Done()
    // draws it again.
    void MakeRoom();
    // Clears the bar before the listing's lines when they go to a terminal
    // too (standard output), where they would run into it.
    void MakeRoomForListing();

private:
    void Draw(qsizetype done);

    qsizetype total_;
    std::FILE* stream_;
    bool shown_ = false;
    bool onTerminal_;
    bool listingOnTerminal_;
    QElapsedTimer sinceStart_;
    qint64 lastDrawMs_ = -1000;
    qsizetype drawnDone_ = -1; // the count the bar shows
};
