#pragma once

#include <QString>
#include <optional>
#include <vector>

// The sibling applications that start this program with their keyword.
struct Caller {
    QString keyword;
    QString banner;      // shown in LabelLnk
    QString windowTitle; // of the caller's own window
    QString handOffFile; // in the user folder
    QString styleFile;   // the caller's own style file in the user folder, if it keeps one
};

// What start-up does for a command line. Exact keywords are tested in the
// order orvane, tessolo, wendrik, pallado; "sunvey" anywhere in the line is
// tested independently after them.
struct CallerModePlan {
    std::optional<QString> banner;
    bool atLeastSize50 = false; // Pallado
    bool sunvey = false;
    QString sunveyStyleFile;     // read over the autosave file's style when it exists
    QString sunveySizeText;      // the absolute size after the last blank
    bool sunveyVertical = false; // unless the size argument begins with "-"
};

CallerModePlan PlanCallerMode(const QString& commandLine);

// The callers that shut-down hands the image to, in its own order: the exact
// keyword (tested orvane, tessolo, pallado, wendrik), then Sunvey.
struct HandOffPlan {
    bool handOver = false; // every non-empty command line writes handover.sys
    std::vector<Caller> callers;
};

HandOffPlan PlanHandOff(const QString& commandLine);

// The notice's text and bytes: "123_1" in code page 932 and a zero byte.
inline const QString HandOffMessage = QStringLiteral("123_1");
