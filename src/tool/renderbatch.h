#pragma once

#include "tool/inputfile.h"
#include "tool/renderoptions.h"

#include <QTextStream>
#include <vector>

// One line of a batch: "OUTPUT<TAB>TEXT". In the text \n is a line break,
// \t a tab and \\ a backslash; any other backslash stays as it is.
struct BatchItem {
    int lineNumber = 0;
    QString output;
    QString text; // its line breaks as CR LF
    int exportType = 0;
    QString problem; // why the line names no image, or empty
};

// The lines that are not empty, in order; a line ends at LF, CR LF or a lone
// CR. A line that is not UTF-8, has no tab, names its file with a NUL byte,
// or whose file cannot be written as asked (a JPEG when transparent) carries
// a problem.
std::vector<BatchItem> ParseBatch(const QByteArray& bytes, bool transparent);

// Gives a problem to each line that would write over the list or over the
// file of an earlier line (whatever path names it): its image would be lost.
void RefuseConflicts(std::vector<BatchItem>& items, const std::optional<FileIdentity>& list);

// The batch file, or standard input for "-", a pipe as well as a file, up to
// 256 MiB.
std::optional<InputFile> ReadBatch(const QString& batchFile, QString& error);

// Renders one image a line with the command's style, the text-independent
// work (fonts, glyph caches, vertical tables) done once for the run. Each
// written image prints "FILE<TAB>REPORT" on out; a failed line is named on
// err with its number and the rest go on. Returns 0 when every image was
// written, else 1.
int RunRenderBatch(const RenderCommand& command, const RenderInputs& inputs,
                   const std::vector<BatchItem>& items, QTextStream& out, QTextStream& err);
