/*
 * Turns the command line that a sibling application starts this program with into plans for
 * start-up and for shut-down. Make derives each Caller's keyword, banner, window title and
 * hand-off file from its name; only Sunvey also keeps a style file. Both planners test the exact
 * keywords first and then, on their own, a mention of Sunvey.
 */
#include "caller/callermodes.h"

#include "render/numeric.h"

#include <array>
#include <cmath>

namespace
{
// For "Orvane" this gives the keyword "orvane" and the hand-off file "/orvane.sys", with the name
// placed into fixed banner and title text; styleFile stays empty.
Caller Make(const char* name, const char* bannerVerb)
{
    const QString title = QString::fromLatin1(name);
    return {title.toLower(),
            QStringLiteral("[ ♪%1に%2文字画像を作成 ]").arg(title, QString::fromUtf8(bannerVerb)),
            QStringLiteral("♪%1[Kestrune♪アプリ]").arg(title),
            u'/' + title.toLower() + QStringLiteral(".sys"), QString()};
}

const Caller Orvane = Make("Orvane", "置く");
const Caller Tessolo = Make("Tessolo", "置く");
const Caller Wendrik = Make("Wendrik", "置く");
const Caller Pallado = Make("Pallado", "置く");
const Caller Sunvey = [] {
    Caller sunvey = Make("Sunvey", "スタンプする");
    sunvey.styleFile = QStringLiteral("/sunveylast");
    return sunvey;
}();

// Returns a copy of the first caller whose keyword equals the whole line. The match is
// case-sensitive, so "Orvane" matches nothing.
std::optional<Caller> ExactCaller(const QString& commandLine,
                                  const std::array<const Caller*, 4>& order)
{
    for (const Caller* caller : order) {
        if (commandLine == caller->keyword)
            return *caller;
    }
    return std::nullopt;
}

// A substring test: "sunvey" anywhere in the line counts, even inside a longer word.
bool MentionsSunvey(const QString& commandLine)
{
    return commandLine.contains(Sunvey.keyword);
}
} // namespace

CallerModePlan PlanCallerMode(const QString& commandLine)
{
    CallerModePlan plan;
    if (commandLine.isEmpty())
        return plan;
    // Only Pallado sets atLeastSize50.
    if (const auto caller = ExactCaller(commandLine, {&Orvane, &Tessolo, &Wendrik, &Pallado})) {
        plan.banner = caller->banner;
        plan.atLeastSize50 = caller->keyword == Pallado.keyword;
    }
    // Sunvey's banner replaces any banner chosen above.
    if (MentionsSunvey(commandLine)) {
        plan.banner = Sunvey.banner;
        plan.sunvey = true;
        plan.sunveyStyleFile = Sunvey.styleFile;
        // Only the space counts as a blank here.
        const QString sizeArgument = commandLine.mid(commandLine.lastIndexOf(u' ') + 1);
        // With no space in the line, lastIndexOf gives -1 and the whole line is read as the size.
        // For example, "sunvey -24" takes "-24", formats its absolute value, and its leading minus
        // clears sunveyVertical.
        plan.sunveySizeText = NumberText(std::fabs(NumericValue(sizeArgument)));
        plan.sunveyVertical = !sizeArgument.startsWith(u'-');
    }
    return plan;
}

HandOffPlan PlanHandOff(const QString& commandLine)
{
    HandOffPlan plan;
    if (commandLine.isEmpty())
        return plan;
    // Any non-empty line hands over, even when no caller matched and callers stays empty.
    plan.handOver = true;
    if (const auto caller = ExactCaller(commandLine, {&Orvane, &Tessolo, &Pallado, &Wendrik}))
        plan.callers.push_back(*caller);
    if (MentionsSunvey(commandLine))
        plan.callers.push_back(Sunvey);
    return plan;
}
