/*
 * Turns the rows of a sheet into inserts of products, customers or outsourcing suppliers and
 * reports a line for each row that is not blank. Static tables describe the kinds and their
 * fields; a mapping ties each field, by its position, to a sheet column. RunImportRows loads the
 * name lookups, has BuildImportStatement make a statement per row, and inserts on one connection
 * in batches, each its own transaction. A refused row leaves its batch running, while a lost
 * transaction or failed commit turns the batch's successes into failures. Lines are posted only
 * once their batch has ended.
 */
#include "partners/ImportData.h"

#include "partners/Companies.h"
#include "platform/Prompts.h"
#include "shared/AmountHelpers.h"
#include "shared/DataAccess.h"
#include "shared/DbConnection.h"
#include "shared/ErrorLog.h"
#include "shared/KVZ63Clt.h"
#include "shared/Pinyin.h"
#include "shared/PriceRule.h"
#include "shared/SheetText.h"
#include "shared/SqlDialect.h"
#include "shared/TextHelpers.h"

#include <QElapsedTimer>
#include <QFile>
#include <QLocale>
#include <QSqlQuery>
#include <QStringEncoder>

#include <cmath>
#include <optional>

namespace {

using C = ImportConversion;

// A field's position in this list is its index in the mapping, so inserting one in the middle
// shifts what an existing mapping means. The third member decides how BuildImportStatement
// converts the cell.
QList<ImportField> productFields()
{
    QList<ImportField> f{
        {QStringLiteral("*产品编号"), QStringLiteral("tablecode"), C::Code},
        {QStringLiteral("*产品名称"), QStringLiteral("name"), C::Name},
        {QStringLiteral("单位"), QStringLiteral("unitid"), C::Unit},
        {QStringLiteral("类别"), QStringLiteral("goodstypeid"), C::Category},
        {QStringLiteral("规格型号"), QStringLiteral("goodsmodal"), C::Text},
        {QStringLiteral("材料类型"), QStringLiteral("texture_name"), C::Text},
        {QStringLiteral("工艺要求"), QStringLiteral("craftwork_name"), C::Text},
        {QStringLiteral("装订要求"), QStringLiteral("bind_name"), C::Text},
        {QStringLiteral("产地"), QStringLiteral("parea_name"), C::Text},
        {QStringLiteral("品牌"), QStringLiteral("brand_name"), C::Text},
        {QStringLiteral("颜色"), QStringLiteral("color_name"), C::Text},
    };
    f << ImportField{QStringLiteral("单价1"), QStringLiteral("price"), C::Number};
    // Yields 单价2 to 单价6 for price2 to price6. The first price is added by itself because its
    // column name carries no number.
    for (int i = 2; i <= 6; ++i)
        f << ImportField{QStringLiteral("单价%1").arg(i), QStringLiteral("price%1").arg(i), C::Number};
    f << ImportField{QStringLiteral("成本价"), QStringLiteral("costprice"), C::Number};
    for (int i = 1; i <= 6; ++i)
        f << ImportField{QStringLiteral("自定义%1").arg(i), QStringLiteral("suserdef%1").arg(i), C::Text};
    f << ImportField{QStringLiteral("备注"), QStringLiteral("remark"), C::Text}
      << ImportField{QStringLiteral("外协标志"), QStringLiteral("myprocessflag"), C::Flag};
    return f;
}

// Both roles share the first eleven fields apart from the captions and the category column. The
// three customer fields come before the remark, which is therefore at position 14 for customers
// and 11 for suppliers.
QList<ImportField> companyFields(bool customer)
{
    const QString who = customer ? QStringLiteral("客户") : QStringLiteral("外协");
    QList<ImportField> f{
        {QStringLiteral("*") + who + QStringLiteral("编号"), QStringLiteral("tablecode"), C::Code},
        {QStringLiteral("*") + who + QStringLiteral("名称"), QStringLiteral("name"), C::Name},
        {QStringLiteral("联系电话"), QStringLiteral("phone"), C::Text},
        {QStringLiteral("类别"), customer ? QStringLiteral("customertypeid") : QStringLiteral("providertypeid"),
         C::Category},
        {QStringLiteral("联系人"), QStringLiteral("linkman"), C::Text},
        {QStringLiteral("微信"), QStringLiteral("wxcode"), C::Text},
        {QStringLiteral("邮编"), QStringLiteral("zip"), C::Text},
        {QStringLiteral("地址"), QStringLiteral("adr"), C::Text},
        {QStringLiteral("网址"), QStringLiteral("url"), C::Text},
        {QStringLiteral("邮箱"), QStringLiteral("e_mail"), C::Text},
        {QStringLiteral("QQ"), QStringLiteral("qq"), C::Text},
    };
    if (customer)
        f << ImportField{QStringLiteral("客户区域"), QStringLiteral("carea_name"), C::Text}
          << ImportField{QStringLiteral("折扣"), QStringLiteral("disc"), C::Number}
          << ImportField{QStringLiteral("使用价格"), QStringLiteral("useprice"), C::PriceRule};
    f << ImportField{QStringLiteral("备注"), QStringLiteral("remark"), C::Text};
    return f;
}

// A caption without the mark of a required field.
QString BareCaption(const QString &caption)
{
    return caption.startsWith(QLatin1Char('*')) ? caption.mid(1) : caption;
}

// A kind out of range falls back to 0, the products, so the static arrays are never indexed
// outside their bounds.
int kindIndex(int kind)
{
    return kind >= 0 && kind < ImportKindCount ? kind : 0;
}

} // namespace

const ImportKindInfo &ImportKindOf(int kind)
{
    // The order must match that of ImportFields, as both are indexed by kind. The extra column and
    // value texts start with a comma because they are appended to joined lists, and they must name
    // equally many items: ",customerflag,providerflag" goes with ",1,0".
    static const ImportKindInfo kinds[ImportKindCount] = {
        {QStringLiteral("产品资料"), QStringLiteral("导入产品资料"), QStringLiteral("aa_goods"),
         QStringLiteral("goodsid"), 1, QStringLiteral("产品编号"), QStringLiteral("aa_goodstype"),
         QStringLiteral("goodstypeid"), QString(), QString(), QStringLiteral("产品名称不能为空！"),
         QStringLiteral("产品资料导入模板.xls"), false},
        {QStringLiteral("客户资料"), QStringLiteral("导入客户资料"), QStringLiteral("aa_company"),
         QStringLiteral("companyid"), 2, QStringLiteral("客户编号"), QStringLiteral("aa_customertype"),
         QStringLiteral("customertypeid"), QStringLiteral(",customerflag,providerflag"),
         QStringLiteral(",1,0"), QStringLiteral("客户名称不能为空！"),
         QStringLiteral("客户资料导入模板.xls"), true},
        {QStringLiteral("外协资料"), QStringLiteral("导入外协资料"), QStringLiteral("aa_company"),
         QStringLiteral("companyid"), 5, QStringLiteral("外协编号"), QStringLiteral("aa_providertype"),
         QStringLiteral("providertypeid"), QStringLiteral(",customerflag,providerflag"),
         QStringLiteral(",0,1"), QStringLiteral("外协名称不能为空！"),
         QStringLiteral("外协资料导入模板.xls"), true},
    };
    return kinds[kindIndex(kind)];
}

const QList<ImportField> &ImportFields(int kind)
{
    static const QList<ImportField> fields[ImportKindCount] = {productFields(), companyFields(true),
                                                               companyFields(false)};
    return fields[kindIndex(kind)];
}

QString ImportTemplatePath(int kind)
{
    return AppPath(QStringLiteral("Template/") + ImportKindOf(kind).templateFile);
}

double ImportNumber(const QString &text, bool *ok)
{
    // The C locale keeps "." as the decimal mark whatever the system setting. Empty, non-numeric
    // and non-finite texts such as "nan" all give 0 with ok false, so a caller that must tell them
    // from a real 0 has to look at ok.
    bool read = false;
    double v = QLocale::c().toDouble(text, &read);
    if (!read || !std::isfinite(v)) {
        v = 0;
        read = false;
    }
    if (ok)
        *ok = read;
    // The result is also left in this shared variable, as 0 when the text could not be read.
    ImportCellNumber = v;
    return v;
}

QString ImportNotNumberText(const ImportField &field, const QString &cell)
{
    return BareCaption(field.caption) + QStringLiteral("【") + cell + QStringLiteral("】不是有效的数字");
}

int ImportPriceRule(const QString &text)
{
    // The text must equal a rule's caption exactly. An unknown or empty text gives 0, the same
    // answer as the caption of rule 0.
    for (int rule = 0; rule <= 8; ++rule)
        if (PriceRuleCaption(rule) == text)
            return rule;
    return 0;
}

int ImportFlag(const QString &text)
{
    // Only the exact spelling "True" sets the flag; "true" and "1" give 0.
    return text == QLatin1String("True") ? 1 : 0;
}

QString ImportName(int kind, const QString &text)
{
    return ImportKindOf(kind).upperCaseNames ? UpperCaseLatinLetters(text) : text;
}

QString ImportLookup::fold(const QString &name)
{
    // Just A to Z are folded: "Box" and "BOX" both become "box", while a letter such as "É" stays
    // as it is.
    QString out = name;
    for (QChar &c : out)
        if (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
            c = QChar(c.unicode() - 'A' + 'a');
    return out;
}

bool ImportLookup::load(const QString &table, const QString &key)
{
    m_keys.clear();
    m_failed = false;
    try {
        DbConnection c(DataConnDefName);
        // Highest keys first, so that the lowest key of a shared name is the one kept.
        QSqlQuery q = c.select(QStringLiteral("select ") + key + QStringLiteral(",name from ") + table
                               + QStringLiteral(" order by ") + key + QStringLiteral(" desc"));
        // Inserting an existing name replaces its key: with "BOX" at 8 and "Box" at 3, key 8 goes
        // in first and 3 then takes its place.
        while (q.next())
            m_keys.insert(fold(q.value(1).toString()), q.value(0).toLongLong());
    } catch (const DbError &e) {
        WriteErrorLog(ErrorCode::Select, e.logText());
        // The read may have failed halfway, so names already taken are dropped. The failed flag
        // then makes BuildImportStatement refuse the rows that use this lookup, rather than treat
        // their names as unknown.
        m_keys.clear();
        m_failed = true;
        return false;
    }
    return true;
}

ImportStamp ImportStamp::of(const QDateTime &now, const QString &operatorName)
{
    // An empty operator is stored as an empty text, as its quoted literal was.
    return {SqlDateText(now.date()), SqlDateTimeText(now), operatorName.isNull() ? QStringLiteral("") : operatorName};
}

// Walks the fields, not the sheet columns, and collects columns and bound values in pairs. The
// result is blank, refused or ready to insert. A refused statement still has its lists filled, so
// the caller must test blank and refusal before using them.
ImportStatement BuildImportStatement(int kind, const ImportMapping &mapping, const QStringList &cells,
                                     const ImportLookup &units, const ImportLookup &types,
                                     const ImportStamp &stamp)
{
    const ImportKindInfo &info = ImportKindOf(kind);
    const QList<ImportField> &fields = ImportFields(kind);
    ImportStatement s;
    QStringList columns;
    auto add = [&](const QString &column, const QVariant &value) {
        columns << column;
        s.boundValues << value;
    };
    // An empty cell is stored as an empty text, as its quoted literal was.
    auto text = [](const QString &t) { return t.isNull() ? QStringLiteral("") : t; };
    QString code;
    // nameEmpty starts as true, so when no sheet column is mapped to the name, each row that holds
    // a value is refused.
    bool anyValue = false, nameEmpty = true, lookupFailed = false;
    for (qsizetype i = 0; i < fields.size(); ++i) {
        // An unmapped field reads as -1 and its column is left out of the insert.
        const int at = mapping.value(i, -1);
        if (at < 0)
            continue;
        const ImportField &f = fields.at(i);
        // A NUL character is no part of any value and would hide the rest from searches.
        const QString cell = QString(cells.value(at)).remove(QChar(0)).trimmed();
        // Only mapped cells count: a row whose sole content lies in unmapped columns is still
        // blank.
        anyValue = anyValue || !cell.isEmpty();
        switch (f.conversion) {
        case C::Code:
            // Kept for the duplicate test at the end. An empty cell adds no column here, because
            // the drawn number's column has to come last.
            code = cell;
            if (cell.isEmpty())
                s.drawCode = true;
            else
                add(f.column, cell);
            break;
        case C::Name: {
            // The initials are taken from the name as it will be stored, after any upper-casing
            // for the kind, and go into a second column that has no sheet field of its own.
            const QString name = ImportName(kind, cell);
            nameEmpty = name.isEmpty();
            add(f.column, text(name));
            add(QStringLiteral("namecode"), text(PinyinInitials(name)));
            break;
        }
        case C::Unit:
            // Noted rather than refused at once, because the row may yet prove blank, and blank
            // rows are not reported.
            lookupFailed = lookupFailed || units.failed();
            add(f.column, units.find(cell));
            break;
        case C::Category:
            lookupFailed = lookupFailed || types.failed();
            add(f.column, types.find(cell));
            break;
        case C::Number: {
            // Only the discount looks at ok. An empty price cell is therefore stored as 0, whereas
            // an empty discount leaves the switch before add and its column stays out of the
            // insert.
            bool ok = false;
            const double v = ImportNumber(cell, &ok);
            if (f.column == QLatin1String("disc")) {
                // An empty discount keeps the table's default; a wrong one is refused as the
                // editor refuses it.
                if (cell.isEmpty())
                    break;
                if (!ok)
                    s.refusal = ImportNotNumberText(f, cell);
            }
            // The number's text, made a number by the column as the literal was.
            add(f.column, GeneralNumberText(v));
            break;
        }
        case C::PriceRule:
            add(f.column, ImportPriceRule(cell));
            break;
        case C::Flag:
            add(f.column, ImportFlag(cell));
            break;
        case C::Text:
            add(f.column, text(cell));
            break;
        }
    }
    // Decided before the refusals, so that an empty row between filled ones is skipped instead of
    // being reported as having no name.
    if (!anyValue) {
        s.blank = true;
        return s;
    }
    // A row reports one reason, and the later test wins: a failed lookup replaces the missing
    // name, which replaces a bad discount.
    if (nameEmpty)
        s.refusal = info.emptyNameText;
    // Without its unit or category table the row would be stored with the key 0.
    if (lookupFailed)
        s.refusal = SaveFailedText;
    add(QStringLiteral("startdate"), stamp.startDate);
    add(QStringLiteral("updatetime"), stamp.updateTime);
    add(QStringLiteral("updateop"), stamp.updateOp);
    // A customer row with only code and name mapped has tablecode, name, namecode, startdate,
    // updatetime and updateop, hence six marks. The flags follow as literals with no bound value,
    // so the marks must be counted before they are appended.
    s.columns = columns.join(QLatin1Char(',')) + info.extraColumns;
    QStringList marks(s.boundValues.size(), QStringLiteral("?"));
    s.values = marks.join(QLatin1Char(',')) + info.extraValues;
    // The column list is now one longer than the value list. The insert adds the number as the
    // last value, so tablecode must stay the last column.
    if (s.drawCode) {
        // The drawn number is appended and tested by the insert itself.
        s.columns += QStringLiteral(",tablecode");
        s.duplicateCondition = info.key + QStringLiteral("<0");
    } else {
        s.duplicateCondition = QStringLiteral("tablecode=?");
        s.duplicateValues << code;
    }
    return s;
}

QString ImportLine::text() const
{
    return (failed ? QStringLiteral("导入失败！行(") : QStringLiteral("导入成功！行("))
           + QString::number(row) + QLatin1Char(')') + (failed ? message : QString());
}

// Rows are handled independently: a failure gives its line a message and the loop goes on.
// Progress is called with 0 and the row count at the start, with 1 after each row, blank ones
// included, and with 2 at the end.
QList<ImportLine> RunImportRows(int kind, const ImportMapping &mapping, const SheetTable &table,
                                const ImportCallbacks &callbacks)
{
    const ImportKindInfo &info = ImportKindOf(kind);
    const QList<ImportField> &fields = ImportFields(kind);
    bool unitsMapped = false, typesMapped = false;
    for (qsizetype i = 0; i < fields.size(); ++i) {
        if (mapping.value(i, -1) < 0)
            continue;
        unitsMapped = unitsMapped || fields.at(i).conversion == C::Unit;
        typesMapped = typesMapped || fields.at(i).conversion == C::Category;
    }
    ImportLookup units, types;
    if (unitsMapped)
        units.load(QStringLiteral("aa_unit"), QStringLiteral("unitid"));
    if (typesMapped)
        types.load(info.typeTable, info.typeKey);

    if (callbacks.progress)
        callbacks.progress(0, int(table.rows.size()));
    QList<ImportLine> lines;
    // The sheet row of the first data row, used in the result lines: a header in row 3 gives 4,
    // and a header row of 0 or 1 gives 2.
    const int firstRow = qMax(1, table.headerRow) + 1;
    // One connection for the run: opening one per row would read the schema again each time.
    std::optional<DbConnection> connection;
    QList<ImportLine> batch;   // lines of the rows since the last commit
    // The numbering rule and the table's triggers are read once a batch.
    BillCodeDraws draws(info.numberingRule);
    TableKeyDraws keys(info.table);
    Prompts::SecondClock clock;
    ImportStamp stamp;
    bool firesTriggers = true;
    QElapsedTimer batchTime;
    // A batch the database lost: the rows it had taken are not stored.
    const auto batchLost = [&batch] {
        // Lines that had already failed keep their own message.
        for (ImportLine &l : batch)
            if (!l.failed) {
                l.failed = true;
                l.message = SaveFailedText;
            }
    };
    const auto endBatch = [&] {
        // The keys are flushed inside the transaction, so they are committed or rolled back
        // together with the rows. Posting comes after the commit, so a line posted as a success is
        // not withdrawn later. A batch of refused rows has no transaction but is posted all the
        // same.
        if (connection && connection->inTransaction()) {
            try {
                keys.flush(*connection);
                connection->commit();
            } catch (const DbError &e) {
                connection->rollback();
                WriteErrorLog(ErrorCode::Insert, e.logText());
                batchLost();
            }
        }
        lines << batch;
        if (callbacks.post && !batch.isEmpty())
            callbacks.post(batch);
        batch.clear();
    };
    for (qsizetype i = 0; i < table.rows.size(); ++i) {
        ImportLine line;
        line.row = firstRow + int(i);
        bool blank = false;
        try {
            // The stamp and the numbering day are renewed only on a tick; rows between two ticks
            // share one stamp.
            if (clock.tick()) {
                stamp = ImportStamp::of(clock.time(), CurOperatorName);
                draws.setDay(clock.time().date());
            }
            const ImportStatement s = BuildImportStatement(kind, mapping, table.rows.at(i), units, types, stamp);
            blank = s.blank;
            if (!s.blank && !s.refusal.isEmpty()) {
                line.message = s.refusal;
            } else if (!s.blank) {
                // Opened at the first row that is really to be inserted, so a sheet of blank and
                // refused rows opens no connection for inserts.
                if (!connection) {
                    connection.emplace(DataConnDefName);
                    // Every row runs the same statements: each is prepared once for the run.
                    connection->setStatementCache(true);
                }
                if (!connection->inTransaction()) {
                    // Numbers and keys remembered from an earlier batch are dropped, since that
                    // batch may have been rolled back.
                    draws.forget();
                    keys.forget();
                    connection->begin();
                    batchTime.start();
                    // Set first because the query on the next line may throw: the rows that follow
                    // in this transaction then still count as firing triggers.
                    firesTriggers = true;   // the safe way until known
                    firesTriggers = InsertFiresTriggers(info.table, *connection);
                }
                RecordInsert row;
                row.table = info.table;
                row.columns = s.columns;
                row.values = s.values;
                row.boundValues = s.boundValues;
                row.duplicateCondition = s.duplicateCondition;
                row.duplicateValues = s.duplicateValues;
                row.duplicateLabel = info.duplicateLabel;
                row.key = info.key;
                row.numbering = s.drawCode ? 1 : 0;
                row.rule = info.numberingRule;
                row.draws = &draws;
                row.keys = &keys;
                row.firesTriggers = firesTriggers;
                line.message = InsertRecord(*connection, row);
                // The draws hear only about rows that were stored. Which call is made depends on
                // whether triggers ran and, without them, on whether the code was drawn or came
                // from the sheet.
                if (line.message.isEmpty()) {
                    // An imported row is always of its rule's kind (the kind's flags).
                    if (firesTriggers)
                        draws.written();
                    else if (s.drawCode)
                        draws.drawnStored();
                    else
                        draws.stored(*connection, s.duplicateValues.value(0).toString());
                }
                // The insert may have ended the transaction, which takes the batch's earlier rows
                // with it. This line is not in the batch yet, so batchLost cannot reach it and it
                // is marked separately, even if its insert reported success.
                if (!connection->inTransaction()) {
                    batchLost();
                    if (line.message.isEmpty())
                        line.message = SaveFailedText;
                }
            }
            line.failed = !line.message.isEmpty();
        } catch (const DbError &e) {
            // The connection would not open: the row is not saved, as an insert answers.
            line.failed = true;
            line.message = SaveFailedText;
            WriteErrorLog(ErrorCode::Insert, e.logText());
        } catch (const std::exception &e) {
            line.failed = true;
            line.message = SaveFailedText;
            WriteErrorLog(ErrorCode::ImportRow, QString::fromUtf8(e.what()));
        }
        // A blank row gives no line, but it still counts in the numbering, so the rows after it
        // keep their sheet numbers.
        if (!blank)
            batch << line;
        // A batch ends by size, by age, or as soon as an open connection has no transaction left.
        // The timer is valid only from the start of a transaction until the batch ends, so refused
        // rows gathered before the first insert do not age.
        if (batch.size() >= ImportBatchRows || (batchTime.isValid() && batchTime.elapsed() >= ImportBatchMs)
            || (connection && !connection->inTransaction())) {
            endBatch();
            batchTime.invalidate();
        }
        if (callbacks.progress)
            callbacks.progress(1, 0);
    }
    // Commits and posts what the last, partly filled batch holds.
    endBatch();
    // Logged only now, because a failed commit can still turn a successful line into a failed one.
    for (const ImportLine &line : std::as_const(lines))
        if (line.failed)
            WriteErrorLog(0, -1, -1, ErrorCode::ImportRow, line.text());
    if (callbacks.progress)
        callbacks.progress(2, 0);
    return lines;
}

int PrefillColumn(const QString &caption, const QStringList &columns)
{
    // The first column in sheet order wins. "*产品编号" is found under "*产品编号" as well as "产品编号"; -1
    // means no match, which the mapping reads as unmapped.
    const QString bare = BareCaption(caption);
    for (qsizetype i = 0; i < columns.size(); ++i)
        if (columns.at(i) == caption || columns.at(i) == bare)
            return int(i);
    return -1;
}

bool WriteImportResultFile(const QString &path, const QStringList &lines)
{
    // Returning before the file is opened leaves an existing file untouched when there is nothing
    // to write.
    if (lines.isEmpty())
        return false;
    QString text;
    for (const QString &line : lines)
        text += line + QStringLiteral("\r\n");
    QStringEncoder encoder("GB18030");
    const QByteArray bytes = encoder.encode(text);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    // The write goes through a buffer, so a full disk may show only at the flush; success needs
    // both the full byte count and the flush.
    return file.write(bytes) == bytes.size() && file.flush();
}
