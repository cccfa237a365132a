#include "render/fontsetup.h"
#include "tool/console.h"
#include "tool/inputfile.h"
#include "tool/renderbatch.h"
#include "tool/rendertool.h"

#include <QFile>
#include <QGuiApplication>
#include <thread>

namespace
{
// The arguments after the program's name, which must be UTF-8: a file name
// in another encoding would be written under another name.
std::optional<QStringList> ArgumentsAfterTheName(int argc, char* argv[], QString& error)
{
    QStringList arguments;
    for (const QByteArray& argument : ProgramArguments(argc, argv)) {
        if (!IsUtf8(argument)) {
            error = QStringLiteral("argument %1 is not valid UTF-8: file names and texts must be "
                                   "UTF-8")
                        .arg(arguments.size() + 1);
            return std::nullopt;
        }
        arguments << QString::fromUtf8(argument);
    }
    return arguments;
}

// The status, unless what went to standard output was lost (a full disk, a
// closed pipe): a script that collects the listing must not take an
// incomplete one for success.
int Finished(QTextStream& out, QTextStream& err, int status)
{
    out.flush();
    if (out.status() == QTextStream::Ok)
        return status;
    err << "quillo-render: write error: " << out.device()->errorString() << "\n";
    return 1;
}

QtMessageHandler toolkitHandler = nullptr;

// Without XDG_RUNTIME_DIR the toolkit says at start that it picked a runtime
// folder of its own, or that the one it would pick is another user's or
// cannot be made; the render tool uses none, and a successful run keeps
// stderr empty.
void DropRuntimeFolderNotice(QtMsgType type, const QMessageLogContext& context,
                             const QString& message)
{
    if (message.startsWith(QLatin1String("QStandardPaths: ")))
        return;
    toolkitHandler(type, context, message);
}
} // namespace

int main(int argc, char* argv[])
{
    PrepareConsole();
    HandleEndingSignals();
    QFile standardOutput;
    standardOutput.open(stdout, QIODevice::WriteOnly);
    QTextStream out(&standardOutput);
    QTextStream err(stderr);
    // Parsed before the toolkit exists, which would take some options (--style,
    // -reverse) for its own; --help and bad arguments need no toolkit at all.
    QString error;
    const std::optional<QStringList> arguments = ArgumentsAfterTheName(argc, argv, error);
    const ParsedArguments parsed =
        arguments ? ParseRenderArguments(*arguments) : ParsedArguments{std::nullopt, error};
    if (!parsed.command) {
        err << "quillo-render: " << parsed.error << " (see quillo-render --help)\n";
        return 2;
    }
    if (parsed.command->showHelp || parsed.command->showVersion) {
        out << (parsed.command->showHelp ? RenderUsage()
                                         : QStringLiteral("quillo-render " QUILLO_VERSION "\n"));
        return Finished(out, err, 0);
    }
    // The font configuration is read on another core while the inputs are
    // read and the toolkit starts, which is a good part of a small image's
    // time. A run whose inputs fail waits for it before it ends.
    std::jthread fontConfiguration(ReadFontConfiguration);
    std::optional<InputFile> batch;
    if (!parsed.command->batchFile.isEmpty()) {
        batch = ReadBatch(parsed.command->batchFile, error);
        if (!batch) {
            err << "quillo-render: " << error << "\n";
            return 2;
        }
    }
    const std::optional<RenderInputs> inputs = ReadRenderInputs(*parsed.command, error);
    if (!inputs) {
        err << "quillo-render: " << error << "\n";
        return 1;
    }
    // Renders on a platform that needs no display (offscreen on Linux). The toolkit
    // sees none of the arguments.
    qputenv("QT_QPA_PLATFORM", DrawingToolkitPlatform());
    toolkitHandler = qInstallMessageHandler(DropRuntimeFolderNotice);
    int toolkitArgc = 1;
    QGuiApplication app(toolkitArgc, argv);
    qInstallMessageHandler(toolkitHandler);
    fontConfiguration.join();
    SetUpFonts();
    if (batch) {
        std::vector<BatchItem> items = ParseBatch(batch->bytes, parsed.command->transparent);
        RefuseConflicts(items, batch->identity);
        return Finished(out, err, RunRenderBatch(*parsed.command, *inputs, items, out, err));
    }
    return Finished(out, err, RunRenderTool(*parsed.command, *inputs, out, err));
}
