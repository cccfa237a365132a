/*
 * Runs the built quillo-render with given arguments, environment and input, returning its exit
 * status and both outputs as UTF-8.
 */
#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

// quillo-render run as a process, as users run it; QUILLO_RENDER_PATH names
// the built program.
struct ToolRun {
    int status;
    QString out;
    QString err;
};

inline ToolRun
RunTool(const QStringList& arguments,
        const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment(),
        const QByteArray& input = {})
{
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(QUILLO_RENDER_PATH), arguments);
    process.write(input);
    // Closing input lets a program reading to the end finish instead of waiting.
    process.closeWriteChannel();
    // Running past a minute or crashing gives status -1 and this message.
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit)
        return {-1, {}, QStringLiteral("did not end normally")};
    return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
            QString::fromUtf8(process.readAllStandardError())};
}
