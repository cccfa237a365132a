#include "tool/renderbatch.h"

#include "render/composer.h"
#include "stylefile/atomicfile.h"
#include "tool/batchprogress.h"
#include "tool/rendertool.h"

#include <QFile>

namespace
{
constexpr qint64 MaxBatchFileBytes = 256 * 1024 * 1024;
// Images flushed to the disk together: the disk's wait is paid once a group,
// and a stop loses at most a group's worth of work.
constexpr qsizetype FilesAFlush = 64;

QString Unescaped(QStringView text)
{
    QString plain;
    plain.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar next = i + 1 < text.size() ? text[i + 1] : QChar();
        if (text[i] == u'\\' && (next == u'n' || next == u't' || next == u'\\')) {
            plain += next == u'n' ? u'\n' : next == u't' ? u'\t' : u'\\';
            ++i;
        } else {
            plain += text[i];
        }
    }
    return plain;
}
} // namespace

std::vector<BatchItem> ParseBatch(const QByteArray& bytes, bool transparent)
{
    std::vector<BatchItem> items;
    const QString text = QString::fromUtf8(bytes);
    int lineNumber = 0;
    for (QStringView line : QStringView(text).split(u'\n')) {
        ++lineNumber;
        if (line.endsWith(u'\r'))
            line.chop(1);
        if (line.isEmpty())
            continue;
        BatchItem item;
        item.lineNumber = lineNumber;
        const qsizetype tab = line.indexOf(u'\t');
        if (tab < 0) {
            item.problem = QStringLiteral("no tab between the file and the text");
        } else {
            item.output = line.left(tab).toString();
            item.text = WithCrLf(Unescaped(line.mid(tab + 1)));
            item.exportType = OutputTypeOf(item.output, transparent, item.problem);
        }
        items.push_back(std::move(item));
    }
    return items;
}

std::optional<QByteArray> ReadBatch(const QString& batchFile, QString& error)
{
    if (batchFile != u"-")
        return ReadWhole(batchFile, MaxBatchFileBytes, error, "batch file");
    QFile standardInput;
    if (!standardInput.open(stdin, QIODevice::ReadOnly)) {
        error = QStringLiteral("cannot read the batch from standard input");
        return std::nullopt;
    }
    return standardInput.readAll();
}

int RunRenderBatch(const RenderCommand& command, const RenderInputs& inputs,
                   const std::vector<BatchItem>& items, QTextStream& out, QTextStream& err)
{
    TextStyle style = CommandStyle(command, inputs);
    TextImageRenderer renderer(Resolution{command.dotsPerInch});
    BatchProgress progress(static_cast<qsizetype>(items.size()), stderr);
    int status = 0;
    const auto fail = [&](int lineNumber, const QString& error) {
        progress.MakeRoom();
        err << "quillo-render: line " << lineNumber << ": " << error << Qt::endl;
        status = 1;
    };
    // The images go to the disk a group at a time, each named only once the
    // group is there, and reported then.
    AtomicFileGroup group;
    std::vector<std::pair<const BatchItem*, QString>> reports;
    qsizetype done = 0;
    const auto commit = [&] {
        const std::vector<AtomicFileGroup::Named> named = group.Commit();
        for (std::size_t i = 0; i < named.size(); ++i) {
            const auto& [item, report] = reports[i];
            if (named[i].error.isEmpty())
                out << item->output << '\t' << report << '\n';
            else
                fail(item->lineNumber, CannotWriteText(item->output, named[i].error));
        }
        out.flush();
        reports.clear();
        progress.Done(done);
    };
    for (const BatchItem& item : items) {
        QString error = item.problem;
        std::optional<RenderedFile> file;
        if (error.isEmpty()) {
            style.Text = item.text;
            file = RenderFile(renderer, style, item.exportType, error);
        }
        if (file) {
            if (const QString problem = group.Add(item.output, file->bytes); !problem.isEmpty())
                error = CannotWriteText(item.output, problem);
        }
        if (error.isEmpty())
            reports.emplace_back(&item, file->report);
        else
            fail(item.lineNumber, error);
        ++done;
        if (group.Size() >= FilesAFlush)
            commit();
        else
            progress.Done(done);
    }
    commit();
    return status;
}
