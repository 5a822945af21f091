/*
 * Holds the fixed catalogue of dictionary kinds and turns one edited entry into the record that
 * the shared save writes. The kind's caption ties the parts together: it finds the catalogue row,
 * sets the text limit and decides the type flag that separates two kinds kept in one table.
 */
#include "organisation/Dictionaries.h"

using namespace Qt::StringLiterals;

const QList<DictionaryKind> &DictionaryKinds()
{
    // Built on the first call and kept until the program ends, so the pointers FindDictionaryKind
    // returns into it stay valid.
    static const QList<DictionaryKind> kinds = {
        {u"材料类型"_s, u"aa_texture"_s, u"textureid"_s, u"材料"_s, {}},
        {u"工艺要求"_s, u"aa_craftwork"_s, u"craftworkid"_s, u"工艺"_s, {}},
        {u"装订要求"_s, u"aa_bind"_s, u"bindid"_s, u"装订"_s, {}},
        {u"产地列表"_s, u"aa_parea"_s, u"pareaid"_s, u"产地"_s, {}},
        {u"品牌列表"_s, u"aa_brand"_s, u"brandid"_s, u"品牌"_s, {}},
        {u"颜色列表"_s, u"aa_color"_s, u"colorid"_s, u"颜色"_s, {}},
        {u"客户区域"_s, u"aa_carea"_s, u"careaid"_s, u"区域"_s, {}},
        {u"交货方式"_s, u"aa_deliverytype"_s, u"deliverytypeid"_s, u"方式"_s, {}},
        {u"单据备注"_s, u"aa_remark"_s, u"remarkid"_s, u"备注"_s, u"typeflag=0"_s},
        {u"制作要求"_s, u"aa_make"_s, u"makeid"_s, u"要求"_s, {}},
        {u"单据说明"_s, u"aa_remark"_s, u"remarkid"_s, u"说明"_s, u"typeflag=1"_s},
        {u"收支方式"_s, u"aa_chargetype"_s, u"chargetypeid"_s, u"方式"_s, {}},
        {u"收款项目"_s, u"aa_chargeitem"_s, u"chargeitemid"_s, u"项目"_s, u"typeflag=0"_s},
        {u"付款项目"_s, u"aa_chargeitem"_s, u"chargeitemid"_s, u"项目"_s, u"typeflag=1"_s},
        {u"发票类别"_s, u"aa_invoice"_s, u"invoiceid"_s, u"类别"_s, {}},
    };
    return kinds;
}

const DictionaryKind *FindDictionaryKind(const QString &caption)
{
    for (const DictionaryKind &k : DictionaryKinds())
        if (k.caption == caption)
            return &k;
    return nullptr;
}

// These captions must agree with the conditions in DictionaryKinds: a new kind that shares a table
// needs its flag in both places, or its entries are saved without a typeflag.
int DictionaryTypeFlag(const QString &kindCaption)
{
    if (kindCaption == u"单据备注" || kindCaption == u"收款项目")
        return 0;
    if (kindCaption == u"单据说明" || kindCaption == u"付款项目")
        return 1;
    return -1;
}

int DictionaryTextLimit(const QString &kindCaption)
{
    return kindCaption == ShortMessageKind || kindCaption == u"单据备注" || kindCaption == u"单据说明"
               ? 255 : 50;
}

MasterRecord DictionaryRecord(const DictionaryEntry &entry)
{
    MasterRecord r;
    r.table = entry.table;
    r.key = entry.key;
    r.nameColumn = entry.nameField;
    r.duplicateLabel = entry.label;
    r.values = {{entry.nameField, entry.name}, {QStringLiteral("namecode"), entry.code}};
    const int typeFlag = DictionaryTypeFlag(entry.kindCaption);
    if (typeFlag >= 0) {
        // Limits the duplicate check to the kind: "付款项目" gives " and typeflag=1", so the same name
        // may also stand under "收款项目", whose flag is 0.
        r.duplicateScope = QStringLiteral(" and typeflag=") + QString::number(typeFlag);
        r.values << MasterValue{QStringLiteral("typeflag"), typeFlag, true};
    }
    r.values << MasterValue{QStringLiteral("defaultflag"), entry.isDefault}
             << MasterValue{QStringLiteral("useflag"), entry.stopped};
    return r;
}

QString SaveDictionaryRecord(const DictionaryEntry &entry, int saveAction, int recordId, MemTable *edit)
{
    return SaveMasterRecord(DictionaryRecord(entry), saveAction, recordId, edit);
}
