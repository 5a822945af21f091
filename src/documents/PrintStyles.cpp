/*
 * Creates, edits, restores and exports print styles, keeping a style's row in pr_printcfg and its
 * template file in step. SavePrintStyle sends a new style through insertStyle, which checks the
 * name, copies the template and then inserts the row, and an edit through updateStyle, which
 * writes changed columns. File copies go through CopyFileReplacing. Database and file results are
 * turned into the message texts that callers show.
 */
#include "documents/PrintStyles.h"

#include "documents/BillPrint.h"
#include "documents/PrintKinds.h"
#include "platform/FileWrites.h"
#include "platform/grid/MemTable.h"
#include "platform/report/ReportTemplate.h"
#include "shared/DataAccess.h"
#include "shared/DbConnection.h"
#include "shared/KVZ63Clt.h"
#include "shared/TextHelpers.h"

#include <QFile>
#include <QFileInfo>

namespace {

// Takes raw text: escaping and the surrounding quotes are both added here, so callers must not
// escape first.
QString quoted(const QString &text)
{
    return QLatin1Char('\'') + EscapeSqlText(text) + QLatin1Char('\'');
}

// A style name is unique within its kind, so the same name may stand under another flag.
QString duplicateCondition(const QString &name, int kind)
{
    return QStringLiteral("stylename=") + quoted(name) + QStringLiteral(" and flag=")
           + QString::number(kind);
}

QString insertStyle(const PrintStyleInput &in, MemTable *stored)
{
    const PrintKind kind = PrintKindOf(in.kind);
    if (kind.flag < 0)
        return SaveFailedText;
    const QString file = PrintStyleFileName(in.kind, in.number);
    {
        // The block ends the connection's life before the file copy and the insert. Asking first
        // also means a taken name is refused before a file is touched.
        DbConnection c(DataConnDefName);
        if (c.scalar(QStringLiteral("select count(*) from pr_printcfg where ")
                     + duplicateCondition(in.name, in.kind))
                .toInt()
            > 0)
            return QStringLiteral("样式名称") + DuplicateSuffixText;
    }
    const QString target = PrintTemplatePath(file);
    // This replaces a file already standing under that name, so in.number must be one that no
    // style of the kind uses.
    if (!CopyFileReplacing(in.copySource, target))
        return SaveFailedText;
    // The values stand in the order of the column list passed to InsertRecord below; the two must
    // change together.
    const QString values = QStringList{quoted(in.name), quoted(kind.caption), quoted(in.title),
                                       quoted(in.remark), quoted(file),
                                       QString::number(in.number), QString::number(in.kind),
                                       in.isDefault ? QStringLiteral("1") : QStringLiteral("0")}
                               .join(QLatin1Char(','));
    const QString answer = InsertRecord(
        1, stored, QStringLiteral("pr_printcfg"),
        QStringLiteral("stylename,DefaultName,MydefineName,remark,PrintFile,curno,flag,defaultstyle"),
        values, duplicateCondition(in.name, in.kind), QStringLiteral("样式名称"),
        QStringLiteral("printcfgid"), 0, 0, QStringLiteral("pr_printcfg"), QStringLiteral("*"));
    // Any answer other than empty means there is no new row, so the copied template would belong
    // to no style.
    if (!answer.isEmpty())
        QFile::remove(target);
    return answer;
}

QString updateStyle(const PrintStyleInput &in, MemTable *stored)
{
    // Without a loaded row the old values count as empty and not default, so each field that is
    // filled in is written.
    const bool loaded = stored->isActive() && stored->recordCount() > 0;
    auto was = [&](const char *field) {
        return loaded ? stored->valueAt(0, QLatin1String(field)).toString() : QString();
    };
    const bool wasDefault = loaded && stored->valueAt(0, QStringLiteral("defaultstyle")).toInt() != 0;
    QStringList set;
    // Kept for later, since a changed name also decides which duplicate condition is passed on.
    const bool nameChanged = in.name != was("stylename");
    if (nameChanged)
        set.append(QStringLiteral("stylename=") + quoted(in.name));
    if (in.title != was("MydefineName"))
        set.append(QStringLiteral("MydefineName=") + quoted(in.title));
    if (in.remark != was("remark"))
        set.append(QStringLiteral("remark=") + quoted(in.remark));
    if (in.isDefault != wasDefault)
        set.append(in.isDefault ? QStringLiteral("defaultstyle=1") : QStringLiteral("defaultstyle=0"));
    // An empty set would give an update without columns, so the call ends before the database is
    // reached.
    if (set.isEmpty())
        return NothingChangedAnswer;
    const QString key = QStringLiteral("printcfgid=") + QString::number(in.styleKey);
    // With an unchanged name the name condition would find the style itself and report it as its
    // own duplicate, so a condition on negative keys takes its place.
    return UpdateRecord(1, stored, QStringLiteral("pr_printcfg"), set.join(QLatin1Char(',')), key,
                        nameChanged ? duplicateCondition(in.name, in.kind) : QStringLiteral("printcfgid<0"),
                        key, QStringLiteral("pr_printcfg"), QStringLiteral("printcfgid"),
                        QStringLiteral("*"));
}

} // namespace

int LargestPrintStyleNumber(int kind)
{
    MemTable t;
    const PagedResult r = LoadPagedData(
        &t, PagedMode::Aggregate, QStringLiteral("pr_printcfg"), QStringLiteral("max(curno) as curno"),
        QString(), false, QString(), 1,
        QStringLiteral("DefaultName=") + quoted(PrintKindOf(kind).caption) + QStringLiteral(" and flag=")
            + QString::number(kind));
    // A failed read must stay apart from 0, which stands for a kind without styles.
    if (!r.ok)
        return -1;
    // max over no rows yields one row holding null, and toInt makes that 0 as well.
    return t.recordCount() > 0 ? t.valueAt(0, QStringLiteral("curno")).toInt() : 0;
}

bool IsUsableTemplate(const QString &path)
{
    // The file test comes first, so a folder or a missing path is turned down without trying to
    // load it.
    return QFileInfo(path).isFile() && ReportTemplate::loadFile(path).loaded();
}

QString SavePrintStyle(const PrintStyleInput &input, MemTable *stored)
{
    // Any mode other than 0 is handled as an edit.
    if (input.mode == 0)
        return insertStyle(input, stored);
    return updateStyle(input, stored);
}

bool CopyFileReplacing(const QString &source, const QString &target)
{
    QFile in(source);
    // PrintTemplatePath answers with an empty path for a name it refuses, and that ends here as a
    // failed copy, whether it came as source or target.
    if (target.isEmpty() || !QFileInfo(source).isFile() || !in.open(QIODevice::ReadOnly))
        return false;
    const QString failure = WriteFileReplacing(target, std::function<bool(QIODevice &)>([&in](QIODevice &out) {
        // Read until the end itself: some files report no size.
        for (;;) {
            // Reads at most 65536 bytes a time. A file of 150000 bytes comes as 65536, 65536 and
            // 18928 bytes, then an empty chunk that ends the loop.
            const QByteArray chunk = in.read(1 << 16);
            // A failed read also returns an empty chunk, so the error is tested before emptiness
            // is taken for the end of the file. A short write fails the copy too.
            if (in.error() != QFileDevice::NoError || out.write(chunk) != chunk.size())
                return false;
            if (chunk.isEmpty())
                return true;
        }
    }));
    return failure.isEmpty();
}

QString RestoreStyleTemplate(int kind, const QString &printFile)
{
    // A stored name holding a path would write outside the Print folder.
    if (!IsPlainFileName(printFile))
        return StyleRestoreFailedText;
    const QString sample = PrintSamplePath(kind);
    // An unknown kind has an empty sample path and gets the same answer as a missing sample.
    if (sample.isEmpty() || !QFileInfo(sample).isFile())
        return StyleFileMissingText;
    return CopyFileReplacing(sample, PrintTemplatePath(printFile)) ? StyleRestoredText : StyleRestoreFailedText;
}

QString ExportStyleTemplate(const QString &printFile, const QString &target)
{
    return CopyFileReplacing(PrintTemplatePath(printFile), target) ? StyleExportedText : ExportFailedText;
}
