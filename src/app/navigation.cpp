/*
 * Turns a fixed table of buttons and modules into lookups and one run step. Small builder
 * functions fill NavButton records, buildButtons lists them, and navButtons keeps that list in a
 * static made on the first call. The lookups and panelButtons read that one list, so order, rights
 * and target windows are changed in buildButtons alone. Running a window button goes through
 * runButton, which asks passesRights first and only then turns to the WindowRegistry.
 */
#include "app/navigation.h"

#include "app/windowregistry.h"
#include "core/base/rights.h"

namespace jxc {

namespace {

// Rights group keys. passesRights hands them to checkRight unchanged, so their spelling is data
// and not just a label.
const QString cggl = QStringLiteral("cggl");
const QString xsgl = QStringLiteral("xsgl");
const QString kcgl = QStringLiteral("kcgl");
const QString tjgl = QStringLiteral("tjgl");
const QString wlzk = QStringLiteral("wlzk");
const QString rcgl = QStringLiteral("rcgl");
const QString qtcz = QStringLiteral("qtcz");

// Base builder for entries that open a window. It leaves action at its default, OpenWindow, and
// caption empty, because buttonCaption asks the registry once a window is set. Names are plain
// ASCII; the refusal holds Chinese text and has to be decoded as UTF-8.
NavButton win(const char *name, int module, const char *window, QList<RightTest> tests, const char *refusal)
{
    NavButton b;
    b.objectName = QString::fromLatin1(name);
    b.module = module;
    b.window = QString::fromLatin1(window);
    b.tests = std::move(tests);
    b.refusal = QString::fromUtf8(refusal);
    return b;
}

// Starts from win and then switches the action, so that runButton calls openWithReturn with both
// window names.
NavButton withReturn(const char *name, int module, const char *window, const char *returnWindow,
                     QList<RightTest> tests, const char *refusal)
{
    NavButton b = win(name, module, window, std::move(tests), refusal);
    b.returnWindow = QString::fromLatin1(returnWindow);
    b.action = ButtonAction::OpenWithReturn;
    return b;
}

// The stock query tiles: the panel's own position, then the stock query's
// own test (kcgl 3).
NavButton stockTile(const char *name, int module, QList<RightTest> tests)
{
    // Appended last, so the panel's own position is asked first and both must pass. For
    // img_Menu1_Cangku the list becomes cggl 11, then kcgl 3; img_Menu3_Cangku passes an empty
    // list and keeps kcgl 3 alone.
    tests.append({kcgl, {3}});
    return win(name, module, "TF_Kccx", std::move(tests), "商品库存查询！");
}

// Only sets a flag. panelButtons does not filter on it, so panel 4 comes back with both
// btn_Menu4_Btn1 and btn_Menu4_Btn1_1, and the user of the list has to choose by cs_wxzf.
NavButton plainOnly(NavButton b)
{
    b.plainLayout = true;
    return b;
}

NavButton wxzfOnly(NavButton b)
{
    b.wxzfLayout = true;
    return b;
}

// For top bar buttons without a window: the empty window makes buttonCaption fall back to caption,
// and the empty test list means no right is asked.
NavButton special(const char *name, ButtonAction action, const char *caption)
{
    NavButton b;
    b.objectName = QString::fromLatin1(name);
    b.module = -1;
    b.action = action;
    b.caption = QString::fromUtf8(caption);
    return b;
}

QList<NavButton> buildButtons()
{
    // Tests shared by entries that open the same window from two places, such as TF_Spxxgl from
    // panel 6 and from the shortcut column. One list keeps both under the same right.
    const QList<RightTest> goods{{qtcz, {1}}};
    const QList<RightTest> suppliers{{qtcz, {2}}};
    const QList<RightTest> customers{{qtcz, {3}}};
    const QList<RightTest> departments{{qtcz, {4}}};
    const QList<RightTest> warehouses{{qtcz, {15}}};
    const QList<RightTest> staff{{qtcz, {16}}};
    const QList<RightTest> transfer{{kcgl, {5, 6, 9}}};

    // Row order matters, since panelButtons keeps it within a panel. Object names must stay
    // unique, because navButton returns the first match.
    return {
        // 1 inbound
        withReturn("btn_Menu1_Btn1", 1, "TF_Cgjh", "TF_Cgth", {{cggl, {1, 2, 12}}}, "采购入库！"),
        win("btn_Menu1_Btn2", 1, "TF_Cgth", {{cggl, {3, 4, 13}}}, "采购退货！"),
        win("btn_Menu1_Btn3", 1, "TF_Rktj", {{cggl, {9}}}, "入库统计！"),
        stockTile("img_Menu1_Cangku", 1, {{cggl, {11}}}),
        win("btn_Menu1_Btn5", 1, "TF_Scrk", {{cggl, {5, 6, 14}}}, "生产入库！"),
        win("btn_Menu1_Btn4", 1, "TF_Sctk", {{cggl, {7, 8, 15}}}, "次品返工！"),
        win("btn_Menu1_Btn6", 1, "TF_Rkthtj", {{cggl, {10}}}, "退货统计！"),
        // 2 outbound
        withReturn("btn_Menu2_Btn1", 2, "TF_Spxs", "TF_Xsth", {{xsgl, {1, 2, 12}}}, "商品销售！"),
        win("btn_Menu2_Btn4", 2, "TF_Xsth", {{xsgl, {3, 4, 13}}}, "顾客退货！"),
        win("btn_Menu2_Btn6", 2, "TF_Cktj", {{xsgl, {9}}}, "出库统计！"),
        stockTile("img_Menu2_Cangku", 2, {{xsgl, {11}}}),
        win("btn_Menu2_Btn5", 2, "TF_Bmly", {{xsgl, {5, 6, 14}}}, "部门领用！"),
        win("btn_Menu2_Btn2", 2, "TF_Bmth", {{xsgl, {7, 8, 15}}}, "部门退回！"),
        win("btn_Menu2_Btn7", 2, "TF_Cktktj", {{xsgl, {10}}}, "退库统计！"),
        // 3 stock
        win("btn_Menu3_Btn1", 3, "TF_Kcdb", transfer, "库存调拨！"),
        win("btn_Menu3_Btn3", 3, "TF_Bsby", {{kcgl, {7, 8, 11}}}, "报损报溢！"),
        stockTile("img_Menu3_Cangku", 3, {}),
        win("btn_Menu3_Btn4", 3, "TF_Kcpd", {{kcgl, {1, 2, 10}}}, "库存盘点录入！"),
        win("btn_Menu3_Btn6", 3, "TF_Kcbj", {{kcgl, {4}}}, "库存报警！"),
        // 4 statistics: two layouts by cs_wxzf
        plainOnly(win("btn_Menu4_Btn1", 4, "TF_Jxcmx", {{tjgl, {1}}}, "进销存明细表！")),
        wxzfOnly(win("btn_Menu4_Btn1_1", 4, "TF_Jxcmx", {{tjgl, {1}}}, "进销存明细表！")),
        plainOnly(win("btn_Menu4_Btn2", 4, "TF_Jxchz", {{tjgl, {2}}}, "进销存汇总表！")),
        wxzfOnly(win("btn_Menu4_Btn2_1", 4, "TF_Jxchz", {{tjgl, {2}}}, "进销存汇总表！")),
        plainOnly(win("btn_Menu4_Btn5", 4, "TF_Fhcb", {{tjgl, {5}}}, "发货成本统计！")),
        wxzfOnly(win("btn_Menu4_Btn5_1", 4, "TF_Fhcb", {{tjgl, {5}}}, "发货成本统计！")),
        wxzfOnly(win("btn_Menu4_Btn8", 4, "TF_Wxcx", {{tjgl, {9}}}, "微信支付宝查询！")),
        stockTile("img_Menu4_Cangku", 4, {{tjgl, {7}}}),
        win("btn_Menu4_Btn3", 4, "TF_Shdzd", {{tjgl, {3}}}, "收货对帐单！"),
        win("btn_Menu4_Btn4", 4, "TF_Fhdzd", {{tjgl, {4}}}, "发货对帐单！"),
        win("btn_Menu4_Btn6", 4, "TF_Xsmltj", {{tjgl, {6}}}, "销售毛利统计！"),
        win("btn_Menu4_Btn7", 4, "TF_Ywyxstj", {{tjgl, {8}}}, "业务员销售统计！"),
        // 5 partner accounts (its buttons keep the names btn_Menu8_*)
        win("btn_Menu8_Btn1", 5, "TF_Yskdj", {{wlzk, {1}}}, "应收登记！"),
        win("btn_Menu8_Btn2", 5, "TF_Ysksk", {{wlzk, {2}}}, "收款登记！"),
        win("btn_Menu8_Btn3", 5, "TF_Yskgl", {{wlzk, {3}}}, "应收帐表！"),
        stockTile("img_Menu8_Cangku", 5, {{wlzk, {11}}}),
        win("btn_Menu8_Btn4", 5, "TF_Yfkdj", {{wlzk, {4}}}, "应付登记！"),
        win("btn_Menu8_Btn5", 5, "TF_Yfkfk", {{wlzk, {5}}}, "付款登记！"),
        win("btn_Menu8_Btn6", 5, "TF_Yfkgl", {{wlzk, {6}}}, "应付帐表！"),
        // 6 other operations
        win("btn_Menu6_Btn1", 6, "TF_Spxxgl", goods, "商品信息管理！"),
        win("btn_Menu6_Btn2", 6, "TF_Ghsgl", suppliers, "供货商管理！"),
        win("btn_Menu6_Btn3", 6, "TF_Khgl", customers, "客户管理！"),
        win("btn_Menu6_Btn8", 6, "TF_Ckgl", warehouses, "仓库设置！"),
        win("btn_Menu6_Btn9", 6, "TF_User", staff, "员工设置！"),
        win("btn_Menu6_Btn6", 6, "TF_Admin", {{qtcz, {6}}}, "操作员设置！"),
        win("btn_Menu6_Btn7", 6, "TF_Role", {{qtcz, {7}}}, "角色管理！"),
        win("btn_Menu6_Btn5", 6, "TF_Xtcs", {{qtcz, {5}}}, "系统设置！"),
        win("btn_Menu6_Btn4", 6, "TF_Dept", departments, "部门管理！"),
        win("btn_Menu6_BtnC", 6, "TF_Bbsj", {{qtcz, {9}}}, "报表设计！"),
        win("btn_Menu6_BtnB", 6, "TF_Sjql", {{qtcz, {11}}}, "数据清理！"),
        win("btn_Menu6_Right4", 6, "TF_Qcjz", {{qtcz, {12}}}, "期初建账！"),
        // 7 production
        win("btn_Menu7_Btn5", 7, "TF_Cpjg", {{rcgl, {1}}}, "产品加工！"),
        win("btn_Menu7_Btn4", 7, "TF_Cpjgcx", {{rcgl, {2}}}, "加工查询！"),
        win("btn_Menu7_Btn3", 7, "TF_Kcdb", transfer, "库存调拨！"),
        stockTile("btn_Menu7_Btn6", 7, {}),
        win("btn_Menu7_Btn1", 7, "TF_Plan", {{rcgl, {3}}}, "生产计划！"),
        win("btn_Menu7_Btn2", 7, "TF_PlanCx", {{rcgl, {4}}}, "计划查询！"),
        // shortcut column
        win("btn_Menu1_Right1", 0, "TF_Spxxgl", goods, "商品信息管理！"),
        win("btn_Menu1_Right2", 0, "TF_Ghsgl", suppliers, "供货商管理！"),
        win("btn_Menu1_Right3", 0, "TF_Khgl", customers, "客户管理！"),
        win("btn_Menu1_Right4", 0, "TF_Ckgl", warehouses, "仓库设置！"),
        win("btn_Menu1_Right5", 0, "TF_User", staff, "员工设置！"),
        win("btn_Menu1_Right6", 0, "TF_Skin", {}, ""),
        win("btn_Menu1_Right7", 0, "TF_Ztgl", {{qtcz, {8}}}, "帐套管理！"),
        win("btn_Menu1_Right8", 0, "TF_Backup", {{qtcz, {10}}}, "备份/恢复数据库！"),
        win("btn_Menu1_Right9", 0, "TF_Dept", departments, "部门管理！"),
        win("btn_Menu1_RightA", 0, "TF_Nzjs", {{qtcz, {17}}}, "数据结算！"),
        // top bar
        win("btn_Bqjl", -1, "TF_Bqjl", {}, ""),
        special("btn_Login", ButtonAction::ChangeOperator, "切换操作员"),
        win("btn_ModiPwd", -1, "TF_PwdModi", {}, ""),
        win("btn_Rjbz", -1, "TF_Rjbz", {}, ""),
        special("btn_Tcxt", ButtonAction::Exit, "退出系统"),
    };
}

} // namespace

const QList<NavModule> &navModules()
{
    static const QStringList common{QStringLiteral("btn_Menu1_Right1"), QStringLiteral("btn_Menu1_Right2"),
                                    QStringLiteral("btn_Menu1_Right4"), QStringLiteral("btn_Menu1_Right5"),
                                    QStringLiteral("btn_Menu1_Right6")};
    // The lambda runs once, on the first call. The list does not change afterwards, which lets
    // navModule hand out pointers into it.
    static const QList<NavModule> modules = [] {
        // Derives both widget names from the number: 3 gives menu3_btn and RzPanel_Menu3.
        auto module = [](int n, const char *group, QStringList shortcuts) {
            return NavModule{n, QStringLiteral("menu%1_btn").arg(n), QStringLiteral("RzPanel_Menu%1").arg(n),
                             QString::fromUtf8(group), std::move(shortcuts)};
        };
        QStringList outbound = common;
        // Index 1 of common is btn_Menu1_Right2, the suppliers; outbound shows the customers there
        // instead. If common is reordered, this index has to follow.
        outbound[1] = QStringLiteral("btn_Menu1_Right3");
        QStringList production = common;
        production.append(QStringLiteral("btn_Menu1_Right9"));
        // Module 6 does without the goods, supplier, warehouse and staff shortcuts; its own panel
        // has buttons for those windows.
        const QStringList other{QStringLiteral("btn_Menu1_Right6"), QStringLiteral("btn_Menu1_Right7"),
                                QStringLiteral("btn_Menu1_Right8"), QStringLiteral("btn_Menu1_RightA")};
        // The left column follows the order of the role editor's groups.
        return QList<NavModule>{
            module(1, "入库管理", common),     module(2, "出库管理", outbound), module(3, "库存管理", common),
            module(4, "统计报表", common),     module(5, "往来帐款", common),   module(7, "生产加工", production),
            module(6, "其它操作", other),
        };
    }();
    return modules;
}

// Searches by number because the list is in display order: module 7 stands before module 6, so
// number - 1 is not an index. Other numbers, including the 0 and -1 used by NavButton::module,
// give nullptr.
const NavModule *navModule(int number)
{
    for (const NavModule &m : navModules())
        if (m.number == number)
            return &m;
    return nullptr;
}

const QList<NavButton> &navButtons()
{
    static const QList<NavButton> buttons = buildButtons();
    return buttons;
}

// Exact, case-sensitive scan. The pointer refers to the static list, so it stays valid and must
// not be deleted; an unknown name gives nullptr.
const NavButton *navButton(const QString &objectName)
{
    for (const NavButton &b : navButtons())
        if (b.objectName == objectName)
            return &b;
    return nullptr;
}

// Returns copies in table order, or an empty list for an unknown number. The values 0 and -1 work
// like panel numbers, which the two functions below rely on.
QList<NavButton> panelButtons(int module)
{
    QList<NavButton> list;
    for (const NavButton &b : navButtons())
        if (b.module == module)
            list.append(b);
    return list;
}

QList<NavButton> shortcutButtons() { return panelButtons(0); }

QList<NavButton> topBarButtons() { return panelButtons(-1); }

QString buttonCaption(const NavButton &button, const WindowRegistry &registry)
{
    // Buttons built by special have no window and bring their own caption; for the others the
    // caption field is empty.
    if (!button.window.isEmpty())
        return registry.caption(button.window);
    return button.caption;
}

// Stops at the first failed test, so later tests are not asked. An empty list skips the loop and
// passes, as for btn_Menu1_Right6.
bool passesRights(const NavButton &button)
{
    for (const RightTest &test : button.tests)
        if (!checkRight(test.group, test.positions, button.refusal))
            return false;
    return true;
}

bool runButton(const NavButton &button, WindowRegistry &registry)
{
    switch (button.action) {
    case ButtonAction::OpenWindow:
        if (!passesRights(button))
            return false;
        return registry.open(button.window);
    case ButtonAction::OpenWithReturn:
        if (!passesRights(button))
            return false;
        // Once the rights pass the result is true, whatever the hand-over does; the OpenWindow
        // case passes on the registry's own result instead.
        registry.openWithReturn(button.window, button.returnWindow);
        return true;
    // Not run here. The false they yield looks the same as a refused right, so a caller has to
    // look at action before reading the result.
    case ButtonAction::ChangeOperator:
    case ButtonAction::Exit:
        break;
    }
    return false;
}

} // namespace jxc
