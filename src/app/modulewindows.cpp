// The module windows of the system and the ones built so far.
#include "app/windowregistry.h"

#include "admin/admin.h"
#include "admin/backupwin.h"
#include "admin/bbsj.h"
#include "admin/help.h"
#include "admin/notepad.h"
#include "admin/sjjs.h"
#include "admin/sjql.h"
#include "admin/ztgl.h"
#include "admin/passworddialog.h"
#include "admin/role.h"
#include "admin/skin.h"
#include "admin/xtcs.h"
#include "accounts/inoutwindows.h"
#include "accounts/jxchz.h"
#include "accounts/jxcmx.h"
#include "accounts/shdzdwindows.h"
#include "accounts/xsmlwindows.h"
#include "accounts/ywyxwindow.h"
#include "accounts/ledgers.h"
#include "accounts/registrations.h"
#include "masterdata/lists/ckgl.h"
#include "masterdata/lists/dept.h"
#include "masterdata/partners/ghsgl.h"
#include "masterdata/partners/khgl.h"
#include "masterdata/goods/spxxgl.h"
#include "masterdata/lists/user.h"
#include "stock/kcbj.h"
#include "stock/kccx.h"
#include "stock/bsby.h"
#include "stock/kcdb.h"
#include "production/bmly.h"
#include "production/scrk.h"
#include "production/cpjgcx.h"
#include "production/plancx.h"
#include "production/bmth.h"
#include "production/cpjg.h"
#include "production/plan.h"
#include "stock/kcpd.h"
#include "stock/qcjz.h"
#include "trade/cgjh.h"
#include "trade/cgth.h"
#include "trade/wxcx.h"
#include "trade/xsth.h"
#include "trade/wxfk.h"
#include "trade/spxs.h"

namespace jxc {

// Fills a WindowRegistry with the program's module windows in two layers: a name and a caption for
// each, then a factory that builds the window for that name. registerModuleWindows runs
// declareModuleWindows first and then adds the factories, so one call to it does both steps. The
// window name, such as "TF_Cgjh", is the only link between the layers, and it must be spelled
// alike in both. No window is built here: the factories run only when something calls them later.
// The only state touched is the registry passed in, apart from the separate setup call for scan
// payment.
void declareModuleWindows(WindowRegistry &registry)
{
    // Static and const, so the table is set up once and shared by all calls. It holds only
    // pointers to string literals, which live as long as the program. The order of the rows is the
    // order in which the names are declared, and the group remarks between them have no effect at
    // run time.
    static const struct {
        // Key of the window, without its namespace. It has to stay plain ASCII, because the loop
        // below reads it as Latin-1, one byte to a character.
        const char *name;
        // Title text for the user, kept as UTF-8 bytes, so source and compiler must both keep
        // these literals in UTF-8.
        const char *caption;
    } windows[] = {
        // purchasing and sales
        {"TF_Cgjh", "采购入库"},
        {"TF_Cgth", "采购退货"},
        {"TF_Spxs", "商品销售"},
        {"TF_Xsth", "顾客退货"},
        {"TF_Wxcx", "微信支付宝业务查询"},
        // stock
        {"TF_Kcdb", "库存调拨"},
        {"TF_Bsby", "商品报损/报溢"},
        {"TF_Kcpd", "库存盘点"},
        {"TF_Kccx", "当前库存查询"},
        {"TF_Kcbj", "今日事件提醒"},
        {"TF_Qcjz", "库存商品期初建帐"},
        // production
        {"TF_Scrk", "生产入库"},
        {"TF_Sctk", "次品返工"},
        {"TF_Bmly", "部门领用"},
        {"TF_Bmth", "部门退回"},
        {"TF_Cpjg", "产品加工"},
        {"TF_Cpjgcx", "生产加工查询"},
        {"TF_Plan", "计划制定"},
        {"TF_PlanCx", "生产计划查询"},
        // accounts and statistics
        {"TF_Rktj", "入库统计表"},
        {"TF_Rkthtj", "退货统计表"},
        {"TF_Cktj", "出库统计表"},
        {"TF_Cktktj", "退库统计表"},
        {"TF_Jxcmx", "进销存明细表"},
        {"TF_Jxchz", "进销存汇总表"},
        {"TF_Shdzd", "收货对帐单"},
        {"TF_Fhdzd", "发货对帐单"},
        {"TF_Fhcb", "发货成本统计"},
        {"TF_Xsmltj", "销售毛利统计表"},
        {"TF_Ywyxstj", "业务员销售统计"},
        {"TF_Yskdj", "应收款登记"},
        {"TF_Ysksk", "收款登记"},
        {"TF_Yskgl", "应收款管理"},
        {"TF_Yfkdj", "应付款登记"},
        {"TF_Yfkfk", "付款登记"},
        {"TF_Yfkgl", "应付款管理"},
        // master data
        {"TF_Spxxgl", "商品信息管理"},
        {"TF_Ghsgl", "供货商信息"},
        {"TF_Khgl", "客户信息"},
        {"TF_Dept", "部门管理"},
        {"TF_Ckgl", "仓库管理"},
        {"TF_User", "员工信息"},
        // administration and the shell
        {"TF_Xtcs", "系统设置"},
        {"TF_Admin", "操作员设置"},
        {"TF_Role", "角色管理"},
        {"TF_Ztgl", "帐套管理"},
        {"TF_Backup", "备份/恢复数据库"},
        {"TF_Sjql", "软件数据清理(系统初始化)"},
        {"TF_Nzjs", "数据结算"},
        {"TF_Bbsj", "报表设计"},
        {"TF_Skin", "更换皮肤"},
        {"TF_Bqjl", "便签记录"},
        {"TF_PwdModi", "修改密码"},
        {"TF_Rjbz", "软件帮助"},
    };
    // The two conversions differ on purpose. A Chinese character here takes three bytes in UTF-8,
    // so "采购入库" is 12 bytes that fromUtf8 turns into 4 characters; fromLatin1 would make 12 wrong
    // ones of them.
    for (const auto &w : windows)
        registry.declare(QString::fromLatin1(w.name), QString::fromUtf8(w.caption));
}

// Pairs names with factories one by one. At present each of the 54 names in the table gets exactly
// one factory, so a new window needs three things: its header among the includes, a row in the
// table and an add line here.
void registerModuleWindows(WindowRegistry &registry)
{
    // Comes first so that the names and captions are in the registry before a factory is added to
    // any of them.
    declareModuleWindows(registry);
    // The pattern for the lines below: a lambda without captures that makes a new object on every
    // call. It passes no parent, so whoever calls the factory has to settle who owns the window
    // and when it is deleted. The compiler checks the class name but not the string, so a typing
    // error in the string still builds.
    registry.add(QStringLiteral("TF_Cgjh"), [] { return new trade::TF_Cgjh; });
    registry.add(QStringLiteral("TF_Wxcx"), [] { return new trade::TF_Wxcx; });
    registry.add(QStringLiteral("TF_Kccx"), [] { return new stock::TF_Kccx; });
    registry.add(QStringLiteral("TF_Kcbj"), [] { return new stock::TF_Kcbj; });
    registry.add(QStringLiteral("TF_Cgth"), [] { return new trade::TF_Cgth; });
    registry.add(QStringLiteral("TF_Spxs"), [] { return new trade::TF_Spxs; });
    registry.add(QStringLiteral("TF_Xsth"), [] { return new trade::TF_Xsth; });
    // Not a window: this call takes no registry and runs at once, each time registerModuleWindows
    // runs, and not when a sales window is opened.
    trade::installScanPayment();
    registry.add(QStringLiteral("TF_Kcpd"), [] { return new stock::TF_Kcpd; });
    registry.add(QStringLiteral("TF_Kcdb"), [] { return new stock::TF_Kcdb; });
    registry.add(QStringLiteral("TF_Bmly"), [] { return new production::TF_Bmly; });
    registry.add(QStringLiteral("TF_Bmth"), [] { return new production::TF_Bmth; });
    registry.add(QStringLiteral("TF_Cpjg"), [] { return new production::TF_Cpjg; });
    registry.add(QStringLiteral("TF_Cpjgcx"), [] { return new production::TF_Cpjgcx; });
    registry.add(QStringLiteral("TF_PlanCx"), [] { return new production::TF_PlanCx; });
    registry.add(QStringLiteral("TF_Plan"), [] { return new production::TF_Plan; });
    registry.add(QStringLiteral("TF_Qcjz"), [] { return new stock::TF_Qcjz; });
    registry.add(QStringLiteral("TF_Bsby"), [] { return new stock::TF_Bsby; });
    registry.add(QStringLiteral("TF_Xtcs"), [] { return new admin::TF_Xtcs; });
    // The class comes from the namespace admin, but the key leaves the namespace out. Two classes
    // of the same name in different namespaces would therefore collide in the registry.
    registry.add(QStringLiteral("TF_Admin"), [] { return new admin::TF_Admin; });
    registry.add(QStringLiteral("TF_Role"), [] { return new admin::TF_Role; });
    registry.add(QStringLiteral("TF_PwdModi"), [] { return new admin::TF_PwdModi; });
    registry.add(QStringLiteral("TF_Skin"), [] { return new admin::TF_Skin; });
    registry.add(QStringLiteral("TF_Ztgl"), [] { return new admin::TF_Ztgl; });
    registry.add(QStringLiteral("TF_Backup"), [] { return new admin::TF_Backup; });
    registry.add(QStringLiteral("TF_Sjql"), [] { return new admin::TF_Sjql; });
    registry.add(QStringLiteral("TF_Nzjs"), [] { return new admin::TF_Nzjs; });
    registry.add(QStringLiteral("TF_Bqjl"), [] { return new admin::TF_Bqjl; });
    registry.add(QStringLiteral("TF_Rjbz"), [] { return new admin::TF_Rjbz; });
    registry.add(QStringLiteral("TF_Bbsj"), [] { return new admin::TF_Bbsj; });
    registry.add(QStringLiteral("TF_Ckgl"), [] { return new masterdata::TF_Ckgl; });
    registry.add(QStringLiteral("TF_User"), [] { return new masterdata::TF_User; });
    registry.add(QStringLiteral("TF_Dept"), [] { return new masterdata::TF_Dept; });
    registry.add(QStringLiteral("TF_Ghsgl"), [] { return new masterdata::TF_Ghsgl; });
    registry.add(QStringLiteral("TF_Khgl"), [] { return new masterdata::TF_Khgl; });
    registry.add(QStringLiteral("TF_Spxxgl"), [] { return new masterdata::TF_Spxxgl; });
    // No header among the includes is named after this class or the five that follow. They reach
    // this code through headers that declare several windows, so look there before adding an
    // include.
    registry.add(QStringLiteral("TF_Yskdj"), [] { return new accounts::TF_Yskdj; });
    registry.add(QStringLiteral("TF_Ysksk"), [] { return new accounts::TF_Ysksk; });
    registry.add(QStringLiteral("TF_Yskgl"), [] { return new accounts::TF_Yskgl; });
    registry.add(QStringLiteral("TF_Yfkdj"), [] { return new accounts::TF_Yfkdj; });
    registry.add(QStringLiteral("TF_Yfkfk"), [] { return new accounts::TF_Yfkfk; });
    registry.add(QStringLiteral("TF_Yfkgl"), [] { return new accounts::TF_Yfkgl; });
    registry.add(QStringLiteral("TF_Rktj"), [] { return new accounts::TF_Rktj; });
    registry.add(QStringLiteral("TF_Rkthtj"), [] { return new accounts::TF_Rkthtj; });
    registry.add(QStringLiteral("TF_Cktj"), [] { return new accounts::TF_Cktj; });
    registry.add(QStringLiteral("TF_Cktktj"), [] { return new accounts::TF_Cktktj; });
    registry.add(QStringLiteral("TF_Jxcmx"), [] { return new accounts::TF_Jxcmx; });
    registry.add(QStringLiteral("TF_Jxchz"), [] { return new accounts::TF_Jxchz; });
    registry.add(QStringLiteral("TF_Shdzd"), [] { return new accounts::TF_Shdzd; });
    registry.add(QStringLiteral("TF_Fhdzd"), [] { return new accounts::TF_Fhdzd; });
    registry.add(QStringLiteral("TF_Xsmltj"), [] { return new accounts::TF_Xsmltj; });
    registry.add(QStringLiteral("TF_Fhcb"), [] { return new accounts::TF_Fhcb; });
    registry.add(QStringLiteral("TF_Ywyxstj"), [] { return new accounts::TF_Ywyxstj; });
    registry.add(QStringLiteral("TF_Scrk"), [] { return new production::TF_Scrk; });
    // Stands last here but is the 13th row of the table. The order of the add lines need not
    // follow the table, since the name and not the position joins the two.
    registry.add(QStringLiteral("TF_Sctk"), [] { return new production::TF_Sctk; });
}

} // namespace jxc
