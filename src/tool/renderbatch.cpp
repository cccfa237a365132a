#include "tool/renderbatch.h"

#include "render/bands.h"
#include "render/composer.h"
#include "stylefile/atomicfile.h"
#include "tool/batchprogress.h"
#include "tool/inputfile.h"
#include "tool/orderedwork.h"
#include "tool/rendertool.h"

#include <QHash>
#include <memory>
#include <new>

namespace
{
constexpr qint64 MaxBatchFileBytes = 256 * 1024 * 1024;
// Images flushed to the disk together: the disk's wait is paid once a group,
// and a stop loses at most a group's worth of work.
constexpr qsizetype FilesAFlush = 64;

QString SameFileText(const QString& output, int line)
{
    return QStringLiteral("\"%1\" is the file of line %2 already").arg(ShownName(output)).arg(line);
}

QString Unescaped(const QString& text)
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
    int lineNumber = 0;
    // A line ends at LF, CR LF or a lone CR (an older spreadsheet's lists).
    for (qsizetype start = 0; start < bytes.size();) {
        qsizetype end = start;
        while (end < bytes.size() && bytes[end] != '\n' && bytes[end] != '\r')
            ++end;
        const QByteArray line = bytes.mid(start, end - start);
        start = end + (bytes.mid(end, 2) == "\r\n" ? 2 : 1);
        ++lineNumber;
        if (line.isEmpty())
            continue;
        BatchItem item;
        item.lineNumber = lineNumber;
        const qsizetype tab = line.indexOf('\t');
        if (!IsUtf8(line)) {
            item.problem = QStringLiteral("not valid UTF-8: the list must be UTF-8");
        } else if (tab < 0) {
            item.problem = QStringLiteral("no tab between the file and the text");
        } else if (line.left(tab).contains('\0')) {
            item.problem = QStringLiteral("the file's name holds a NUL byte");
        } else {
            item.output = QString::fromUtf8(line.left(tab));
            item.text = WithCrLf(Unescaped(QString::fromUtf8(line.mid(tab + 1))));
            item.exportType = OutputTypeOf(item.output, transparent, item.problem);
        }
        items.push_back(std::move(item));
    }
    return items;
}

void RefuseConflicts(std::vector<BatchItem>& items, const std::optional<FileIdentity>& list)
{
    QHash<FileKey, int> firstLineOf; // each file written, by the line that writes it
    for (BatchItem& item : items) {
        if (!item.problem.isEmpty())
            continue;
        // A name that cannot be written is named when its line is written.
        QString unwritable;
        const std::optional<FileKey> target = PendingFile::TargetOf(item.output, unwritable);
        if (!target)
            continue;
        if (list && target->name.isEmpty() && target->volume == list->volume &&
            target->file == list->file) {
            item.problem = QStringLiteral("\"%1\" is the list itself").arg(ShownName(item.output));
            continue;
        }
        if (const auto first = firstLineOf.constFind(*target); first != firstLineOf.cend())
            item.problem = SameFileText(item.output, first.value());
        else
            firstLineOf.insert(*target, item.lineNumber);
    }
}

std::optional<InputFile> ReadBatch(const QString& batchFile, QString& error)
{
    return ReadInput(batchFile, MaxBatchFileBytes, error, "batch file");
}

int RunRenderBatch(const RenderCommand& command, const RenderInputs& inputs,
                   const std::vector<BatchItem>& items, QTextStream& out, QTextStream& err)
{
    const TextStyle style = CommandStyle(command, inputs);
    // The lines are drawn on threads, one a core unless --jobs says: the
    // toolkit draws text on images in any thread, and each thread has a
    // renderer of its own; what is shared (fonts, the shaping caches) is
    // locked. Threads rather than processes: the fonts are loaded once.
    struct Drawn {
        QString error;
        std::optional<RenderedFile> file;
    };
    using Renderer = std::unique_ptr<TextImageRenderer>;
    OrderedWork<Renderer, Drawn> drawn(
        items.size(), command.jobs > 0 ? command.jobs : CoreCount(),
        [&] { return std::make_unique<TextImageRenderer>(Resolution{command.dotsPerInch}); },
        [&](Renderer& renderer, std::size_t index) {
            const BatchItem& item = items[index];
            Drawn result{item.problem, std::nullopt};
            if (result.error.isEmpty()) {
                TextStyle line = style;
                line.Text = item.text;
                result.file =
                    RenderFile(*renderer, line, command.settings, item.exportType, result.error);
            }
            return result;
        });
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
    std::vector<std::pair<const BatchItem*, QString>> reports; // each added file's
    qsizetype done = 0;
    const auto failed = [&](const BatchItem& item, const AtomicFileGroup::Outcome& outcome) {
        if (outcome.sameAs != 0)
            fail(item.lineNumber, SameFileText(item.output, outcome.sameAs));
        else if (!outcome.error.isEmpty())
            fail(item.lineNumber, CannotWriteText(item.output, outcome.error));
        return outcome.Failed();
    };
    const auto commit = [&] {
        const std::vector<AtomicFileGroup::Named> named = group.Commit();
        if (!named.empty())
            progress.MakeRoomForListing();
        for (std::size_t i = 0; i < named.size(); ++i) {
            const auto& [item, report] = reports[i];
            if (!failed(*item, named[i].outcome))
                out << ShownName(item->output) << '\t' << report << '\n';
        }
        out.flush();
        reports.clear();
        progress.Done(done);
    };
    // In the list's order, whichever thread drew each.
    for (const BatchItem& item : items) {
        Drawn result;
        try {
            result = drawn.Take();
        } catch (const std::bad_alloc&) {
            result.error = QStringLiteral("not enough memory to draw this line");
        }
        if (!result.error.isEmpty())
            fail(item.lineNumber, result.error);
        else if (!failed(item, group.Add(item.output, result.file->bytes, item.lineNumber)))
            reports.emplace_back(&item, result.file->report);
        ++done;
        if (group.Size() >= FilesAFlush)
            commit();
        else
            progress.Done(done);
    }
    commit();
    return status;
}
