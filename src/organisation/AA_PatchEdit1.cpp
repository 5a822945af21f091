/*
 * Offers the values of one batch update and hands the chosen one back through public members.
 * PatchMode selects a PatchModeInfo on the first show; fixed modes fill the box at once, while
 * dictionary modes go through StartLoad, which reads the entries in a worker and fills the box in
 * a SyncStep. BitBtn2Click then copies the current item into PickedId and PickedText and sets
 * Picked, which the opener tests after exec().
 */
#include "organisation/AA_PatchEdit1.h"

#include "organisation/MasterDataForms.h"
#include "shared/DataAccess.h"
#include "shared/KVZ63Clt.h"
#include "shared/Workers.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>

const PatchModeInfo *FindPatchMode(int mode)
{
    // Built once, on the first call. The pointers handed out stay valid because the list is not
    // changed afterwards.
    static const QList<PatchModeInfo> modes = [] {
        auto dictionary = [](int mode, const char *prompt, const char *table, const char *key,
                             const char *column) {
            PatchModeInfo m;
            m.mode = mode;
            m.prompt = QString::fromUtf8(prompt);
            m.table = QLatin1String(table);
            m.key = QLatin1String(key);
            m.column = QLatin1String(column);
            return m;
        };
        auto fixed = [](int mode, const char *prompt, QList<QPair<QString, int>> items,
                        int preselected) {
            PatchModeInfo m;
            m.mode = mode;
            m.prompt = QString::fromUtf8(prompt);
            m.items = std::move(items);
            m.preselected = preselected;
            return m;
        };
        const QList<QPair<QString, int>> inUseFirst{{QStringLiteral("启用"), 0},
                                                    {QStringLiteral("停用"), 1}};
        QList<QPair<QString, int>> prices;
        // "单价1" to "单价6" carry the values 0 to 5, one less than the number in the name; the three
        // rules after them go on with 6, 7 and 8.
        for (int i = 1; i <= 6; ++i)
            prices << qMakePair(QStringLiteral("单价%1").arg(i), i - 1);
        prices << qMakePair(QStringLiteral("最新历史价"), 6) << qMakePair(QStringLiteral("客户产品价格"), 7)
               << qMakePair(QStringLiteral("客户最新历史价"), 8);
        // The last argument of a fixed mode is a position, not a value. In -10 and -11 position 1
        // is "停用" with value 1; -13 lists "停用" first, so there position 1 is "启用", also with value
        // 1.
        return QList<PatchModeInfo>{
            dictionary(0, "更新材料类型为：", "aa_texture", "textureid", "texture_name"),
            dictionary(1, "更新产品产地为：", "aa_parea", "pareaid", "parea_name"),
            dictionary(2, "更新产品单位为：", "aa_unit", "unitid", "by_goodsunit"),
            dictionary(3, "更新产品品牌为：", "aa_brand", "brandid", "brand_name"),
            dictionary(4, "更新产品颜色为：", "aa_color", "colorid", "color_name"),
            dictionary(5, "更新工艺要求为：", "aa_craftwork", "craftworkid", "craftwork_name"),
            dictionary(6, "更新装订要求为：", "aa_bind", "bindid", "bind_name"),
            dictionary(8, "更新客户区域为：", "aa_carea", "careaid", "carea_name"),
            fixed(-10, "更新产品停用标志为：", inUseFirst, 1),
            fixed(-11, "更新客户停用标志为：", inUseFirst, 1),
            fixed(-12, "更新客户使用价格为：", prices, 0),
            fixed(-13, "更新产品外协标志为：",
                  {{QStringLiteral("停用"), 0}, {QStringLiteral("启用"), 1}}, 1),
        };
    }();
    for (const PatchModeInfo &m : modes)
        if (m.mode == mode)
            return &m;
    return nullptr;
}

bool LoadPatchEntries(MemTable *target, const PatchModeInfo &info)
{
    // The field list is built from the mode's key: mode 3 asks aa_brand for "name,brandid", the
    // two fields StartLoad looks up again.
    return LoadPagedData(target, PagedMode::AllRows, info.table,
                         QStringLiteral("name,") + info.key, QStringLiteral(" name asc"), false,
                         QString(), 1, QStringLiteral("useflag=0"))
        .ok;
}

TFrm_AA_PatchEdit1::TFrm_AA_PatchEdit1(QWidget *owner)
    : QDialog(owner, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                         | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint)
{
    setObjectName(QStringLiteral("Frm_AA_PatchEdit1"));
    setWindowTitle(QStringLiteral("批量更新"));
    setFont(MasterWindowFont());
    setFixedSize(347, 165);

    Label4 = new QLabel(this);
    Label4->setObjectName(QStringLiteral("Label4"));
    Label4->setGeometry(40, 30, 270, 22);
    BoxGoodsFlag = new QComboBox(this);
    BoxGoodsFlag->setObjectName(QStringLiteral("BoxGoodsFlag"));
    BoxGoodsFlag->setEditable(false);
    BoxGoodsFlag->setGeometry(40, 58, 210, 24);
    BoxGoodsFlag->installEventFilter(this);

    auto button = [this](const char *name, const QString &text, int x) {
        QPushButton *b = MakeEditorButton(this, name, text);
        b->setGeometry(x, 112, 90, 30);
        return b;
    };
    BitBtn2 = button("BitBtn2", QStringLiteral("确定(&O)"), 140);
    BitBtn3 = button("BitBtn3", QStringLiteral("取消(&C)"), 240);
    connect(BitBtn2, &QPushButton::clicked, this, &TFrm_AA_PatchEdit1::BitBtn2Click);
    connect(BitBtn3, &QPushButton::clicked, this, &TFrm_AA_PatchEdit1::BitBtn3Click);
}

void TFrm_AA_PatchEdit1::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Only the first show fills the box, so a restore after a minimise keeps the operator's
    // choice. PatchMode must be set before that, and one dialog object serves one mode.
    if (m_shown)
        return;
    m_shown = true;
    BoxGoodsFlag->setFocus();
    const PatchModeInfo *info = FindPatchMode(PatchMode);
    // An unknown mode leaves the box empty, and "确定(&O)" then closes without a pick.
    if (!info)
        return;
    Label4->setText(info->prompt);
    if (!info->isDictionary()) {
        BoxGoodsFlag->clear();
        for (const auto &[text, value] : info->items)
            BoxGoodsFlag->addItem(text, value);
        BoxGoodsFlag->setCurrentIndex(info->preselected);
        return;
    }
    TableName = info->table;
    KeyFieldName = info->key;
    PatchColumn = info->column;
    StartLoad(*info);
}

void TFrm_AA_PatchEdit1::StartLoad(const PatchModeInfo &info)
{
    // The worker has its own copy of info. The box is touched only inside SyncStep, which uses
    // rows and loaded by reference and so has to finish before they go out of scope.
    RunWorker(this, [this, info] {
        WorkBehindWait(WaitTextLoading, [&] {
            MemTable rows;
            const bool loaded = LoadPatchEntries(&rows, info);
            SyncStep([&] {
                BoxGoodsFlag->clear();
                if (!loaded)
                    return;   // an empty list: nothing to pick
                FDM_Master1.assign(std::move(rows));
                // An empty entry with value 0 comes first and is selected, so confirming at once
                // picks 0 and an empty text. Three loaded rows make a list of four.
                BoxGoodsFlag->addItem(QString(), 0);
                const int name = FDM_Master1.fieldIndex(QStringLiteral("name"));
                const int key = FDM_Master1.fieldIndex(info.key);
                for (int row = 0; row < FDM_Master1.recordCount(); ++row)
                    BoxGoodsFlag->addItem(FDM_Master1.valueAt(row, name).toString(),
                                          FDM_Master1.valueAt(row, key).toInt());
                FDM_Master1.close();
                BoxGoodsFlag->setCurrentIndex(0);
            });
        });
    });
}

bool TFrm_AA_PatchEdit1::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == BoxGoodsFlag && IsPlainEnterKey(event)) {
        // Enter only moves on to the button, so choosing an entry and confirming it stay two
        // steps.
        BitBtn2->setFocus();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TFrm_AA_PatchEdit1::BitBtn2Click()
{
    // Nothing offered (a failed load): nothing is picked.
    if (BoxGoodsFlag->currentIndex() < 0) {
        reject();
        return;
    }
    // The item's value is taken, not its position: a brand at position 1 with brandid 17 gives
    // PickedId 17.
    PickedId = BoxGoodsFlag->currentData().toInt();
    PickedText = BoxGoodsFlag->currentText();
    Picked = true;
    accept();
}

void TFrm_AA_PatchEdit1::BitBtn3Click()
{
    // Picked stays false, which tells the opener that there is nothing to update.
    reject();
}
