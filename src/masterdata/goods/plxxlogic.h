// Bills of materials (jxc_plxx): the material list of a composite goods
// item, one line per component with its quantity per unit of the product and
// the warehouse the component is issued from. The goods editors show and
// change it; the line dialog TF_Spxxgl_Sele and the import TF_Spxxgl_PlImport
// write it through this logic.
//
// A product key is the product's goods code, or, while a new item has no
// code, the provisional key of the operator (goodslogic.h).
//
// Rules kept here (the table does not enforce them): a component occurs at
// most once in a product's list, the product is never its own component,
// the pseudo goods and disabled goods are no components, quantities are
// greater than 0, every line names an existing warehouse (the list shows
// lines with their warehouse: one without would be unseen yet block a
// re-add of its component).
#pragma once

#include "core/base/lookups.h"
#include "masterdata/mdcommon.h"

#include <QString>

namespace jxc::sheet {
struct SheetTable;
}

namespace jxc::masterdata {

inline const QString kPlImportStagingProgressText = QStringLiteral("正在读取要导入的配料……");
inline const QString kPlImportProgressText = QStringLiteral("正在导入配料……");

inline const QString kMaterialNoteText = QStringLiteral("注：配料选择后，生产或销售产品时配料数量将从库存中减去");
inline const QString kMaterialQuantityText = QStringLiteral("配料数量必须大于0，重新输入！");
inline const QString kMaterialSelfText = QStringLiteral("该配料信息不能加入！");
inline const QString kMaterialExistsText = QStringLiteral("配料信息已存在，不能加入！");
inline const QString kMaterialNoWarehouseText = QStringLiteral("请选择仓库！");
inline const QString kMaterialDeleteQuestion = QStringLiteral("您确定要删除当前选中的配料吗！");
inline const QString kPlImportNoExcelText = QStringLiteral("您没有安装Excel或导入文件不是Excel，不能进行导入操作！");
inline const QString kPlImportNoDataText = QStringLiteral("模板中没有数据，不能进行导入操作！");

// Notes of the import's rows.
inline const QString kPlImportOkNote = QStringLiteral("可顺利导入");
inline const QString kPlImportExistsNote = QStringLiteral("该配料已存在");
inline const QString kPlImportNoGoodsNote = QStringLiteral("商品不存在");
inline const QString kPlImportNoQuantityNote = QStringLiteral("数量不能为空");
inline const QString kPlImportBadQuantityNote = QStringLiteral("数量不能为零或负数");
inline const QString kPlImportNotNumberNote = QStringLiteral("数量必须是数字");
inline const QString kPlImportSelfNote = QStringLiteral("配料不能是产品本身");
inline const QString kPlImportPseudoNote = QStringLiteral("该商品不能作为配料");
inline const QString kPlImportDisabledNote = QStringLiteral("该商品已禁用");
inline const QString kPlImportDuplicateNote = QStringLiteral("文件中已有该配料");

// The status of a staged import row (ts_dzl).
inline constexpr int kPlImportRowOk = 0;
inline constexpr int kPlImportRowRefused = 2;

struct MaterialLine {
    qint64 id = 0;
    QString product;
    QString component;
    double quantity = 0;
    QString ckSn;
    QString ckName;
    bool exists() const { return id > 0; }
};

struct ImportCounts {
    int read = 0;      // data rows read from the file
    int failed = 0;    // rows refused (or found taken at the import)
    int imported = 0;  // lines written
};

class PlxxLogic {
public:
    // The lines of a product with the component's name, unit and spec and
    // the warehouse's name, in id order; lines whose warehouse is gone are
    // not listed. `operatorsOnly` keeps the logged-in operator's lines (the
    // provisional list of a new item).
    static ListQuery linesQuery(const QString &productKey, bool operatorsOnly);
    static int lineCount(const QString &productKey, bool operatorsOnly);
    static MaterialLine line(qint64 id);

    // The warehouses a line may name: all of them, or, when operators are
    // bound to warehouses (cs_cgyh "1") and the operator's role is not the
    // built-in one, those that list the operator.
    static ComboItems warehouseItems();

    // The pick lists of the material panel: components that may be added
    // (active goods, not the pseudo goods, not the product, not listed yet),
    // and composite items whose list may be copied.
    static ListQuery componentPickQuery(const QString &productKey, bool operatorsOnly);
    static ListQuery compositePickQuery(const QString &productKey);

    // True when a warehouse with that code exists.
    static bool hasWarehouse(const QString &ckSn);

    // The line dialog's writes. Refusals are shown; true when written. A
    // line needs a warehouse (kMaterialNoWarehouseText); a change that names
    // none keeps the line's own, when it still exists.
    bool addLine(const QString &productKey, const QString &component, double quantity, const QString &ckSn) const;
    bool modifyLine(qint64 id, double quantity, const QString &ckSn) const;
    // Asks kMaterialDeleteQuestion first.
    bool deleteLine(qint64 id) const;
    // Copies the lines of `sourceProduct` whose component is not yet in the
    // product's list (nor the product itself), in their order, with
    // quantity, note and warehouse. Returns the number of lines copied.
    static int copyFrom(const QString &productKey, const QString &sourceProduct, bool operatorsOnly);
    // Deletes the operator's provisional lines (the new-goods editor's reset).
    static void clearProvisional(const QString &productKey);

    // --- import ------------------------------------------------------------------------
    // Checks every data row of a sheet (component code in the first column,
    // quantity in the second) and stages it as one of the operator's rows
    // of jxc_tempspxf: status 0 "可顺利导入" or 2 with the note of the last
    // rule it breaks. Rows without any text are passed over. Returns the
    // rows read and refused.
    static ImportCounts stageImport(const QString &productKey, const sheet::SheetTable &table);
    // The staged rows with the goods' names, for step 2.
    static ListQuery stagedRowsQuery();
    // Writes the staged rows of status 0 as lines of the product, all in
    // the warehouse `ckSn` (which must exist, else AppError with
    // kMaterialNoWarehouseText), in one transaction; a component that reached the
    // list since staging is not written again and counts as failed. Deletes
    // the operator's staged rows.
    static ImportCounts importStaged(const QString &productKey, const QString &ckSn, ImportCounts staged);
    static void clearStaged();
    // "导入完毕\r\n\r\n共<n>条记录\r\n\r\n成功导入<m>条\r\n\r\n失败<k>条"
    static QString importSummary(const ImportCounts &counts);
};

} // namespace jxc::masterdata
