#include "core/base/params.h"

#include "core/base/context.h"
#include "core/base/rights.h"
#include "core/db/db.h"

#include <QSqlRecord>

namespace jxc {

bool isParamOn(const QString &text)
{
    return !(text.isEmpty() || text == QLatin1String("0") || text == QLatin1String("False"));
}

bool isParamNotOff(const QString &text)
{
    return !(text == QLatin1String("0") || text == QLatin1String("False"));
}

const QStringList &parameterColumns()
{
    // the designed table, in its order, then the columns that marks
    // "loaded at login, otherwise reserved".
    static const QStringList columns = {
        QStringLiteral("cs_cgdj"),      QStringLiteral("cs_xsdj"),       QStringLiteral("cs_xgdj"),
        QStringLiteral("cs_kc"),        QStringLiteral("cs_spbh"),       QStringLiteral("cs_pyjm"),
        QStringLiteral("cs_hcj"),       QStringLiteral("cs_ct"),         QStringLiteral("cs_xt"),
        QStringLiteral("cs_shdj"),      QStringLiteral("cs_tx"),         QStringLiteral("cs_mryt"),
        QStringLiteral("cs_djrq"),      QStringLiteral("cs_dysx"),       QStringLiteral("cs_cs001"),
        QStringLiteral("cs_cs002"),     QStringLiteral("cs_cs003"),      QStringLiteral("cs_cs009"),
        QStringLiteral("cs_cs010"),     QStringLiteral("cs_cs011"),      QStringLiteral("cs_cs013"),
        QStringLiteral("cs_cs014"),     QStringLiteral("cs_bcqdy"),      QStringLiteral("cs_djzddy"),
        QStringLiteral("cs_tmzdsc"),    QStringLiteral("cs_zjews"),      QStringLiteral("cs_jews"),
        QStringLiteral("cs_xsws"),      QStringLiteral("cs_cbjs"),       QStringLiteral("cs_possk"),
        QStringLiteral("cs_ys"),        QStringLiteral("cs_huojia"),     QStringLiteral("cs_chandi"),
        QStringLiteral("cs_xsjgts"),    QStringLiteral("cs_activatets"), QStringLiteral("cs_activate"),
        QStringLiteral("cs_employ"),    QStringLiteral("cs_cgje"),       QStringLiteral("cs_xsje"),
        QStringLiteral("cs_cgyh"),      QStringLiteral("cs_dbdj"),       QStringLiteral("cs_jhzk"),
        QStringLiteral("cs_zdzk"),      QStringLiteral("cs_wxzf"),       QStringLiteral("cs_mchid"),
        QStringLiteral("cs_key"),
        // loaded at login, otherwise reserved
        QStringLiteral("cs_ysdh"),      QStringLiteral("cs_xjyh"),       QStringLiteral("cs_zjbj"),
        QStringLiteral("cs_poshooktoday"), QStringLiteral("cs_barcode"), QStringLiteral("cs_barunique"),
        QStringLiteral("cs_zerocost"),  QStringLiteral("cs_cs007"),      QStringLiteral("cs_cs008"),
        QStringLiteral("cs_djzddysl"),  QStringLiteral("cs_tmtype"),     QStringLiteral("cs_tmscff"),
        // the payment gateway (added last: an older set without them keeps
        // every value before them)
        QStringLiteral("cs_wxhost"),    QStringLiteral("cs_wxconnto"),   QStringLiteral("cs_wxreadto"),
        QStringLiteral("cs_wxca"),
    };
    return columns;
}

void loadCompanyBlock()
{
    LoginContext &c = ctx();
    QSqlQuery q = db::openSelectSql(QStringLiteral("select * from jxc_company"));
    const bool has = q.next();
    auto field = [&](const char *name) {
        return has ? db::fieldText(q, QString::fromLatin1(name)) : QString();
    };
    c.gCompanyName = field("c_name");
    c.gCompanyTele = field("c_tele");
    c.gCompanyAddress = field("c_address");
    c.gCompanyJc = field("c_jc");
}

void loadSystemParameters()
{
    LoginContext &c = ctx();
    try {
        QSqlQuery q = db::openSelectSql(QStringLiteral("select * from jxc_xtcs"));
        const bool has = q.next();
        const QSqlRecord rec = q.record();
        for (const QString &column : parameterColumns()) {
            const int i = rec.indexOf(column);
            if (i < 0)
                return;  // a column an older database lacks: the block ends here
            const QString text = has ? db::fieldText(rec, i) : QString();
            if (column == QLatin1String("cs_xsws"))
                c.setXsws(text.trimmed().toInt());  // AsInteger: NULL and bad text give 0
            else if (column == QLatin1String("cs_cbjs"))
                c.setCbjs(text.trimmed().toInt());
            else
                c.setParam(column, text);
        }
        // The remaining (reserved) columns, so that every column reads by name.
        for (int i = 0; i < rec.count(); ++i) {
            const QString name = rec.fieldName(i).toLower();
            if (name == QLatin1String("id") || name == QLatin1String("cs_employdate"))
                continue;
            if (parameterColumns().contains(name))
                continue;
            c.setParam(name, has ? db::fieldText(rec, i) : QString());
        }
    } catch (const std::exception &) {
        // The guarded block of the design: any error ends it silently.
    }
}

void loadRightsFlags()
{
    LoginContext &c = ctx();
    c.gShowCostPrice = hasRight(QStringLiteral("qtcz"), 13);
    c.gShowSalePrice = hasRight(QStringLiteral("qtcz"), 14);
    c.gEditSaleCost = hasRight(QStringLiteral("xsgl"), 16);
}

void setTemplateNames()
{
    LoginContext &c = ctx();
    c.gTemplateCgjh = QStringLiteral("cgjh.fr3");
    c.gTemplateCgth = QStringLiteral("cgth.fr3");
    c.gTemplateBmlyd = QStringLiteral("bmlyd.fr3");
    c.gTemplateBmthd = QStringLiteral("bmthd.fr3");
    c.gTemplateScrkd = QStringLiteral("scrkd.fr3");
    c.gTemplateSctkd = QStringLiteral("sctkd.fr3");
    if (!c.gShowCostPrice) {
        c.gTemplateCgjh = QStringLiteral("cgjh2.fr3");
        c.gTemplateCgth = QStringLiteral("cgth2.fr3");
        c.gTemplateBmlyd = QStringLiteral("bmlyd2.fr3");
        c.gTemplateBmthd = QStringLiteral("bmthd2.fr3");
        c.gTemplateScrkd = QStringLiteral("scrkd2.fr3");
        c.gTemplateSctkd = QStringLiteral("sctkd2.fr3");
    }
    if (c.param(QStringLiteral("cs_jews")).isEmpty())
        c.setParam(QStringLiteral("cs_jews"), QStringLiteral("2"));
    c.gTemplateSpxs = c.gShowSalePrice ? QStringLiteral("spxs.fr3") : QStringLiteral("spxs4.fr3");
    c.gTemplateXsth = c.gShowSalePrice ? QStringLiteral("xsth.fr3") : QStringLiteral("xsth4.fr3");
    c.gTemplateKcdbd = c.param(QStringLiteral("cs_dbdj")) == QLatin1String("1") ? QStringLiteral("kcdbd2.fr3")
                                                                                 : QStringLiteral("kcdbd.fr3");
}

void loadBackupSettings()
{
    LoginContext &c = ctx();
    QSqlQuery q = db::openSelectSql(QStringLiteral("select * from jxc_backup"));
    const bool has = q.next();
    auto field = [&](const char *name) {
        return has ? db::fieldText(q, QString::fromLatin1(name)) : QString();
    };
    c.gBackSj = static_cast<int>(textNumber(field("back_sj")));
    c.gBackAuto = field("back_auto");
    c.gBackExit = field("back_exit");
    if (c.gBackAuto == QLatin1String("True"))
        c.gBackAuto = QStringLiteral("1");
    if (c.gBackExit == QLatin1String("True"))
        c.gBackExit = QStringLiteral("1");
}

void loadParameters()
{
    loadCompanyBlock();
    loadSystemParameters();
    loadRightsFlags();
    setTemplateNames();
    loadBackupSettings();
}

} // namespace jxc
