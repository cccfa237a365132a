// The caller modes at start-up and the hand-off to the caller at shut-down.
#include "window/form1.h"

#include "caller/callermodes.h"
#include "export/bmpwriter.h"
#include "render/numeric.h"
#include "stylefile/codepage932.h"
#include "window/callerwindowservice.h"

#include <QComboBox>
#include <QFileInfo>
#include <QLabel>
#include <cstdio>

// Reads the caller mode from the command line. Each change goes through the controls, so their
// events re-render as they would for a user's edit.
void Form1::ApplyCallerMode()
{
    const CallerModePlan plan = PlanCallerMode(commandLine_);
    if (plan.banner) {
        LabelLnk->setText(*plan.banner);
        LabelLnk->show();
    }
    // A size text whose value is below 50 is raised: "36" becomes "50", while "72" stays.
    if (plan.atLeastSize50 && NumericValue(ComboFS1->currentText()) < 50)
        SetSizeText(QStringLiteral("50"));
    if (!plan.sunvey)
        return;
    const QString sunveyStyle = UserFolder + plan.sunveyStyleFile;
    if (QFileInfo(sunveyStyle).isFile())
        ReadStyleFile(sunveyStyle);
    // Set after the style file is read, so the mode's size and writing direction override the
    // file's.
    SetSizeText(plan.sunveySizeText);
    Check2[ToggleVertical]->SetValue(plan.sunveyVertical ? 1 : 0);
}

void Form1::WriteHandOffImage(const QString& path) const
{
    // A failed write is only reported on stderr, so the rest of the hand-off still runs.
    if (const QString problem = SaveBmp(renderer_.Picture1.Image(), path); !problem.isEmpty())
        std::fprintf(stderr, "quillo: cannot write the hand-off image %s: %s\n", qPrintable(path),
                     qPrintable(problem));
}

void Form1::NotifyCaller(const QString& title, const QString& message)
{
    // The message goes to the caller as code page 932 bytes, ending in a zero byte.
    callerWindows_.Notify(title, winId(), EncodeCp932(message) + '\0');
}

void Form1::HandOffToCaller()
{
    // Every step is tried whatever became of the one before.
    const HandOffPlan plan = PlanHandOff(commandLine_);
    if (!plan.handOver)
        return;
    // The shared hand-off image is written first. Then each caller gets its own style file,
    // activation, image and notification, in that order.
    WriteHandOffImage(UserFolder + QStringLiteral("/handover.sys"));
    for (const Caller& caller : plan.callers) {
        if (!caller.styleFile.isEmpty()) {
            const QString path = UserFolder + caller.styleFile;
            if (const QString problem = WriteStyleFile(path); !problem.isEmpty())
                std::fprintf(stderr, "quillo: cannot write %s: %s\n", qPrintable(path),
                             qPrintable(problem));
        }
        callerWindows_.Activate(caller.windowTitle, winId());
        WriteHandOffImage(UserFolder + caller.handOffFile);
        NotifyCaller(caller.windowTitle, HandOffMessage);
    }
}
