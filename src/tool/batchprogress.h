#pragma once

#include <QElapsedTimer>
#include <cstdio>

// A progress bar for a batch on a terminal's stderr: done and total, images a
// second and the time left, redrawn in place at most ten times a second.
// Where stderr is no terminal it shows nothing.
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

private:
    void Draw(qsizetype done);

    qsizetype total_;
    std::FILE* stream_;
    bool shown_ = false;
    bool onTerminal_;
    QElapsedTimer sinceStart_;
    qint64 lastDrawMs_ = -1000;
    qsizetype drawnDone_ = -1; // the count the bar shows
};
