// The account-set schema.
//
// Every table starts with `id INTEGER PRIMARY KEY AUTOINCREMENT` (ids grow in
// insertion order and are never reused; ledger and seed order rely on it).
// Column types:
// int -> INTEGER
// yes/no -> BOOLEAN (0/1; the SQLite driver reports such a column
// as Bool, which db::fieldText reads as "True"/"False")
// numeric(28,6) -> REAL
// varchar(n) -> VARCHAR(n), nvarchar(n) -> NVARCHAR(n) (the width is
// kept so that editors can read their limits)
// long text -> TEXT
// Text columns that are compared or looked up as codes, document numbers,
// names, search codes, barcodes or short kind flags carry COLLATE NOCASE, so
// that `=`, `<`, max() and order by ignore case. Passwords, dates, notes and
// free texts compare exactly. Every other column is nullable, no defaults.
//
// The column lists live in one table of definitions (designedTables) that
// the creation routines, allTableNames and columnDefinition share.
#include <algorithm>
#include "core/schema.h"

#include "core/bookfolder.h"
#include "core/db.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QList>
#include <QRegularExpression>
#include <QVariant>
#include <atomic>
#include <initializer_list>
#include <utility>

using namespace Qt::StringLiterals;

namespace jxc::schema {

namespace {

// Service telephone of the product, written into the company row of a new
// account set until the firm enters its own.
const QString kServiceTele = u"400-000-0000"_s;

struct Column {
    QString name;
    QString decl;
};

struct TableDef {
    QString name;
    QList<Column> columns;
    QList<QStringList> indexes; // each one index over these columns
};

const QString kInt = u"INTEGER"_s;
const QString kBit = u"BOOLEAN"_s;
const QString kNum = u"REAL"_s;
const QString kMemo = u"TEXT"_s;
// Empty text (written as '', not NULL).
const QString kEmpty = u""_s;
QString vc(int n) { return u"VARCHAR(%1)"_s.arg(n); }
QString nvc(int n) { return u"NVARCHAR(%1)"_s.arg(n); }
// Code, number, name and flag columns: compared without regard to case.
QString vcK(int n) { return vc(n) + u" COLLATE NOCASE"_s; }
QString nvcK(int n) { return nvc(n) + u" COLLATE NOCASE"_s; }

// One system parameter of jxc_xtcs: column, type and the value of the
// default row.
struct Param {
    QString name;
    QString decl;
    QVariant value;
};

const QList<Param> &xtcsParams()
{
    static const QList<Param> params = [] {
        // Text parameters start as empty text, not NULL.
        QList<Param> p{
            {u"cs_cgdj"_s, kInt, 0},        {u"cs_xsdj"_s, kInt, 1},         {u"cs_xgdj"_s, kBit, 1},
            {u"cs_kc"_s, kBit, 1},          {u"cs_ysdh"_s, kBit, 0},         {u"cs_spbh"_s, kBit, 1},
            {u"cs_ct"_s, kBit, 1},          {u"cs_xt"_s, kBit, 1},           {u"cs_cgyh"_s, kInt, 0},
            {u"cs_xsyh"_s, kInt, 0},        {u"cs_shdj"_s, kBit, 0},         {u"cs_shtc"_s, kBit, 0},
            {u"cs_xjyh"_s, kBit, 0},        {u"cs_cbjs"_s, kInt, 2},         {u"cs_xsws"_s, kInt, 2},
            {u"cs_zjews"_s, kBit, 0},       {u"cs_jews"_s, kInt, 0},         {u"cs_pyjm"_s, kBit, 0},
            {u"cs_zjbj"_s, kBit, 1},        {u"cs_ys"_s, kBit, 0},           {u"cs_huojia"_s, kBit, 0},
            {u"cs_chandi"_s, kBit, 0},      {u"cs_ts"_s, vc(64), kEmpty}, {u"cs_tx"_s, kBit, 1},
            {u"cs_mryt"_s, kBit, 1},        {u"cs_posblur"_s, kBit, 0},      {u"cs_poshooktoday"_s, kBit, 0},
            {u"cs_barcode"_s, kBit, 0},     {u"cs_barunique"_s, kBit, 0},    {u"cs_zerocost"_s, kBit, 0},
            {u"cs_possk"_s, kBit, 1},       {u"cs_xsjgts"_s, kInt, 1},       {u"cs_djsh"_s, kInt, 0},
            {u"cs_employ"_s, kBit, 0},      {u"cs_employts"_s, kInt, 0},     {u"cs_employdate"_s, vc(20), kEmpty},
            {u"cs_wxzf"_s, kBit, 0},        {u"cs_mchid"_s, vc(64), kEmpty}, {u"cs_key"_s, vc(64), kEmpty},
            {u"cs_kp"_s, kBit, 0},          {u"cs_hs"_s, kBit, 0},           {u"cs_hcj"_s, kBit, 0},
            {u"cs_sprk"_s, kBit, 0},        {u"cs_spck"_s, kBit, 0},         {u"cs_lsj"_s, kBit, 0},
            {u"cs_jhzk"_s, kBit, 0},        {u"cs_zdzk"_s, kNum, 0},         {u"cs_cgje"_s, kInt, 0},
            {u"cs_xsje"_s, kInt, 0},        {u"cs_dbdj"_s, kInt, 0},         {u"cs_activate"_s, kBit, 0},
            {u"cs_activatets"_s, kInt, 1},  {u"cs_djrq"_s, kInt, 0},         {u"cs_dysx"_s, kInt, 0},
            {u"cs_cs001"_s, kBit, 0},       {u"cs_cs002"_s, kBit, 0},        {u"cs_cs003"_s, kBit, 0},
            {u"cs_cs004"_s, kInt, 0},       {u"cs_cs005"_s, kInt, 0},        {u"cs_cs006"_s, kInt, 0},
            {u"cs_cs007"_s, kBit, 0},       {u"cs_cs008"_s, kBit, 0},        {u"cs_cs009"_s, kBit, 0},
            {u"cs_cs010"_s, kBit, 0},       {u"cs_cs011"_s, kBit, 0},        {u"cs_cs012"_s, kBit, 0},
            {u"cs_cs013"_s, kBit, 1},       {u"cs_cs014"_s, kBit, 0},        {u"cs_cs015"_s, kBit, 0},
            {u"cs_cs016"_s, kBit, 0},       {u"cs_cs017"_s, kBit, 0},        {u"cs_cs018"_s, kBit, 0},
            {u"cs_cs019"_s, kBit, 0},       {u"cs_cs020"_s, kBit, 0},        {u"cs_bcqdy"_s, kBit, 0},
            {u"cs_djzddy"_s, kBit, 0},      {u"cs_djzddysl"_s, kInt, 0},     {u"cs_tmzdsc"_s, kBit, 0},
            {u"cs_tmtype"_s, kInt, 0},      {u"cs_tmscff"_s, kInt, 0},       {u"cs_posrq"_s, kBit, 0},
            // The payment gateway: host[:port], the two time-outs in ms, a file of
            // extra CA certificates.
            {u"cs_wxhost"_s, vc(128), kEmpty}, {u"cs_wxconnto"_s, kInt, 90000}, {u"cs_wxreadto"_s, kInt, 90000},
            {u"cs_wxca"_s, vc(255), kEmpty},
        };
        return p;
    }();
    return params;
}

QList<Column> xtcsColumns()
{
    QList<Column> cols;
    for (const Param &p : xtcsParams())
        cols.append({p.name, p.decl});
    return cols;
}

// The 66 tables in creation order.
const QList<TableDef> &designedTables()
{
    static const QList<TableDef> tables{
        {u"jxc_skin"_s, {{u"skin_name"_s, vcK(64)}, {u"a_name"_s, nvcK(32)}}, {}},
        {u"jxc_goodsclass"_s,
         {{u"gc_sn"_s, vcK(16)},
          {u"gc_name"_s, nvcK(64)},
          {u"gc_jm"_s, vcK(32)},
          {u"gc_key"_s, kInt},
          {u"gc_pid"_s, kInt},
          {u"gc_cid"_s, kInt}},
         // The reports over the ledger join each row to its goods and class:
         // the second index answers the class and its name from the index.
         {{u"gc_sn"_s}, {u"gc_sn"_s, u"gc_name"_s}}},
        {u"jxc_goods"_s,
         {{u"g_sn"_s, vcK(32)},       {u"g_name"_s, nvcK(64)},   {u"g_jm"_s, vcK(32)},
          {u"g_jj"_s, kNum},          {u"g_sj"_s, kNum},         {u"g_sj1"_s, kNum},
          {u"g_sj2"_s, kNum},         {u"g_sj3"_s, kNum},        {u"g_sj4"_s, kNum},
          {u"g_sj5"_s, kNum},         {u"g_zdkc"_s, kInt},       {u"g_tjsp"_s, kBit},
          {u"g_sccs"_s, nvc(200)},    {u"g_bz"_s, nvc(200)},     {u"g_kc"_s, kNum},
          {u"g_scjj"_s, kNum},        {u"g_cbj"_s, kNum},        {u"g_cgpl"_s, kInt},
          {u"g_xspl"_s, kInt},        {u"g_jgpl"_s, kInt},       {u"g_plpl"_s, kInt},
          {u"g_jy"_s, kBit},          {u"bl"_s, kInt},           {u"g_sptm"_s, vcK(64)},
          {u"g_pjjj"_s, kNum},        {u"g_zbq"_s, vc(64)},      {u"g_dzll"_s, kNum},
          {u"g_hyj"_s, kNum},         {u"g_tj"_s, kNum},         {u"g_tjqx"_s, kBit},
          {u"g_ks"_s, vc(32)},        {u"g_js"_s, vc(32)},       {u"g_dxdz"_s, kBit},
          {u"g_updatepos"_s, vc(64)}, {u"g_iszp"_s, kBit},       {u"g_zpjf"_s, kNum},
          {u"g_zpck"_s, vc(8)},       {u"g_clxs"_s, kNum},       {u"g_yjlx"_s, nvc(64)},
          {u"g_tym"_s, nvc(64)},      {u"g_sy"_s, kBit},         {u"g_tcje"_s, kNum},
          {u"g_bzq"_s, kNum},         {u"g_tclb"_s, kInt},       {u"g_tc"_s, kNum},
          {u"g_tssp"_s, kBit},        {u"g_tsjf"_s, kNum},       {u"gc_cid"_s, kInt},
          {u"gc_sn"_s, vcK(16)},      {u"dw_name"_s, nvcK(64)},  {u"gg_name"_s, nvcK(64)},
          {u"color_name"_s, nvcK(64)}, {u"gg_jm"_s, vcK(64)},    {u"color_jm"_s, vcK(64)},
          {u"hj_name"_s, nvcK(64)},   {u"ghs_sn"_s, vcK(8)}},
         // The second index holds what the ledger reports read of the goods
         // they join to each ledger row.
         {{u"g_sn"_s}, {u"g_sn"_s, u"gc_sn"_s, u"dw_name"_s, u"gg_name"_s, u"color_name"_s}}},
        {u"jxc_color"_s,
         {{u"color_sn"_s, vcK(8)},
          {u"color_name"_s, nvcK(64)},
          {u"color_jm"_s, vcK(64)},
          {u"color_date"_s, vc(32)},
          {u"color_click"_s, kInt}},
         {}},
        {u"jxc_dw"_s, {{u"dw_sn"_s, vcK(8)}, {u"dw_name"_s, nvcK(64)}}, {}},
        {u"jxc_ggxh"_s, {{u"gg_sn"_s, vcK(8)}, {u"gg_name"_s, nvcK(64)}}, {}},
        {u"jxc_ghsxx"_s,
         {{u"ghs_sn"_s, vcK(8)},
          {u"ghs_name"_s, nvcK(128)},
          {u"ghs_jm"_s, vcK(128)},
          {u"ghs_lxr"_s, nvc(32)},
          {u"ghs_tele"_s, vc(64)},
          {u"ghs_address"_s, nvc(128)},
          {u"ghs_note"_s, kMemo},
          {u"ghs_lwje"_s, kNum},
          {u"ghs_default"_s, kBit},
          {u"ghs_pl"_s, kInt},
          {u"ghs_forbid"_s, kBit},
          {u"gt_name"_s, nvcK(32)},
          {u"z_name"_s, nvcK(32)}},
         {{u"ghs_sn"_s}, {u"ghs_name"_s}}},
        {u"jxc_import"_s,
         {{u"i_fieldid"_s, vcK(32)}, {u"i_fieldname"_s, vcK(32)}, {u"i_tablename"_s, vcK(32)}},
         {}},
        {u"jxc_importchk"_s,
         {{u"i_fieldid"_s, vcK(32)}, {u"i_excelfield"_s, vcK(64)}, {u"i_sele"_s, kBit}, {u"i_image"_s, kInt}},
         {}},
        {u"jxc_importdata"_s,
         {{u"id_exceldata"_s, vcK(128)}, {u"id_status"_s, vc(64)}, {u"id_sele"_s, kBit}, {u"id_image"_s, kInt}},
         {}},
        {u"jxc_ghstype"_s, {{u"gt_sn"_s, vcK(8)}, {u"gt_name"_s, nvcK(32)}, {u"gt_default"_s, kBit}}, {}},
        {u"jxc_zone"_s,
         {{u"z_sn"_s, vcK(8)}, {u"z_name"_s, nvcK(32)}, {u"z_jm"_s, vcK(32)}, {u"z_default"_s, kBit}},
         {}},
        {u"jxc_khxx"_s,
         {{u"kh_sn"_s, vcK(8)},
          {u"kh_name"_s, nvcK(128)},
          {u"kh_jm"_s, vcK(128)},
          {u"kh_lxr"_s, nvc(32)},
          {u"kh_tele"_s, vc(64)},
          {u"kh_address"_s, nvc(128)},
          {u"kh_note"_s, kMemo},
          {u"kh_lwje"_s, kNum},
          {u"kh_default"_s, kBit},
          {u"kh_pl"_s, kInt},
          {u"kh_forbid"_s, kBit},
          {u"kt_sn"_s, vcK(8)},
          {u"kt_name"_s, nvcK(32)},
          {u"z_name"_s, nvcK(32)}},
         {{u"kh_sn"_s}, {u"kh_name"_s}}},
        {u"jxc_khtype"_s, {{u"kt_sn"_s, vcK(8)}, {u"kt_name"_s, nvcK(32)}, {u"kt_default"_s, kBit}}, {}},
        // a_pwd holds a salted password hash, hence wider than a plain password.
        {u"jxc_admin"_s,
         {{u"a_sn"_s, vcK(8)},
          {u"a_name"_s, nvcK(32)},
          {u"r_sn"_s, vcK(8)},
          {u"a_zreoje"_s, kNum},
          {u"a_pwd"_s, vc(128)},
          {u"a_fdmc"_s, vc(64)}},
         {}},
        {u"jxc_company"_s,
         {{u"c_sn"_s, vcK(8)},
          {u"c_name"_s, nvcK(32)},
          {u"c_jc"_s, nvc(32)},
          {u"c_tele"_s, vc(32)},
          {u"c_address"_s, nvc(128)}},
         {}},
        {u"jxc_goodslist"_s,
         {{u"gl_flag"_s, vcK(8)},     {u"gl_djh"_s, vcK(16)},    {u"gl_kdrq"_s, vc(32)},
          {u"g_sn"_s, vcK(32)},       {u"g_name"_s, nvcK(64)},   {u"g_jm"_s, vcK(32)},
          {u"dw_name"_s, nvcK(64)},   {u"gl_dj"_s, kNum},        {u"gl_cbj"_s, kNum},
          {u"gl_zcb"_s, kNum},        {u"gl_sl"_s, kNum},        {u"gl_dzl"_s, kNum},
          {u"gl_zje"_s, kNum},        {u"gl_lr"_s, kNum},        {u"gl_kc"_s, kNum},
          {u"gl_pjjj"_s, kNum},       {u"gl_kczje"_s, kNum},     {u"gl_sqsl"_s, kNum},
          {u"gl_sqje"_s, kNum},       {u"gl_checker"_s, nvc(32)}, {u"gl_chkrq"_s, vc(32)},
          {u"u_name"_s, nvcK(32)},    {u"a_name"_s, nvcK(32)},   {u"ck_sn"_s, vcK(8)},
          {u"ck_name"_s, nvcK(64)},   {u"ghs_sn"_s, vcK(8)},     {u"ghs_name"_s, nvcK(128)},
          {u"gg_name"_s, nvcK(64)},   {u"color_name"_s, nvcK(64)}, {u"gl_sysl"_s, kNum},
          {u"id2"_s, kInt},           {u"gl_djh2"_s, vcK(16)},   {u"gl_fdmc"_s, nvc(128)},
          {u"gl_note"_s, nvc(200)},   {u"gl_bz"_s, nvc(64)},     {u"gl_dqkc"_s, kNum},
          {u"t_ph"_s, nvc(64)},       {u"t_zp"_s, nvc(16)},      {u"t_scrq"_s, vc(16)},
          {u"g_xlh"_s, kMemo}},
         {{u"g_sn"_s, u"ck_sn"_s, u"gl_kdrq"_s, u"id"_s}, {u"gl_djh"_s}, {u"gl_kdrq"_s, u"gl_flag"_s}}},
        {u"jxc_jhsp"_s,
         {{u"gl_djh"_s, vcK(16)},
          {u"jh_dj"_s, kNum},
          {u"jh_sl"_s, kNum},
          {u"jh_zje"_s, kNum},
          {u"g_sn"_s, vcK(32)},
          {u"a_name"_s, nvcK(32)},
          {u"t_ph"_s, nvc(64)},
          {u"t_scrq"_s, vc(16)},
          {u"g_xlh"_s, kMemo}},
         {{u"gl_djh"_s}, {u"g_sn"_s}}},
        {u"jxc_jhd"_s,
         {{u"gl_djh"_s, vcK(16)},
          {u"ghs_sn"_s, vcK(8)},
          {u"ck_sn"_s, vcK(8)},
          {u"j_jhrq"_s, vc(32)},
          {u"j_yfje"_s, kNum},
          {u"j_sfje"_s, kNum},
          {u"u_sn"_s, vcK(8)},
          {u"j_note"_s, nvc(200)},
          {u"a_name"_s, nvcK(32)},
          {u"j_status"_s, kInt},
          {u"j_checker"_s, nvc(32)},
          {u"j_chkrq"_s, vc(16)},
          {u"j_yhje"_s, kNum},
          {u"j_hkje"_s, kNum},
          {u"j_th"_s, kInt},
          {u"j_jsfs"_s, kInt}},
         {{u"gl_djh"_s}}},
        {u"jxc_tempspxf"_s,
         {{u"g_sn"_s, vcK(32)},     {u"ts_dj"_s, kNum},       {u"ts_cbj"_s, kNum},
          {u"ts_zcb"_s, kNum},      {u"ts_sl"_s, kNum},       {u"ts_je"_s, kNum},
          {u"ts_tax"_s, kNum},      {u"ts_taxdj"_s, kNum},    {u"ts_taxje"_s, kNum},
          {u"ts_lsj"_s, kNum},      {u"ts_zje"_s, kNum},      {u"a_name"_s, nvcK(32)},
          {u"ts_dzl"_s, kNum},      {u"ts_zhdj"_s, kNum},     {u"ts_note"_s, nvc(200)},
          {u"t_zp"_s, nvc(16)},     {u"ghs_sn"_s, vcK(8)},    {u"t_ddh"_s, vcK(32)},
          {u"t_ph"_s, vc(64)},      {u"t_scrq"_s, vc(16)},    {u"gl_djh2"_s, vcK(16)},
          {u"hy_sn"_s, vcK(8)},     {u"g_xlh"_s, kMemo}},
         {}},
        {u"jxc_wxfk"_s,
         {{u"gl_djh"_s, vcK(16)},           {u"auth_code"_s, vc(32)},     {u"out_trade_no"_s, vc(32)},
          {u"total_fee"_s, kNum},           {u"refund_fee"_s, kNum},      {u"mch_create_ip"_s, vc(16)},
          {u"service"_s, vc(64)},           {u"out_refund_no"_s, vc(32)}, {u"err_code"_s, vc(32)},
          {u"err_msg"_s, nvc(32)},          {u"refund_id"_s, vc(64)},     {u"trade_type"_s, vc(32)},
          {u"transaction_id"_s, vc(64)},    {u"out_transaction_id"_s, vc(64)}, {u"mch_id"_s, vc(32)},
          {u"time_end"_s, vc(32)},          {u"wx_flag"_s, vcK(4)},       {u"wx_time"_s, vc(32)},
          {u"a_name"_s, nvcK(32)}},
         {}},
        {u"jxc_thd"_s,
         {{u"gl_djh"_s, vcK(16)},
          {u"ghs_sn"_s, vcK(8)},
          {u"ck_sn"_s, vcK(8)},
          {u"th_thrq"_s, vc(32)},
          {u"th_yfje"_s, kNum},
          {u"th_sfje"_s, kNum},
          {u"th_hkje"_s, kNum},
          {u"u_sn"_s, vcK(8)},
          {u"th_note"_s, nvc(200)},
          {u"th_status"_s, kInt},
          {u"th_checker"_s, nvc(32)},
          {u"th_chkrq"_s, vc(32)},
          {u"th_jsfs"_s, kInt},
          {u"a_name"_s, nvcK(32)},
          {u"th_qk"_s, kBit}},
         {{u"gl_djh"_s}}},
        {u"jxc_thsp"_s,
         {{u"gl_djh"_s, vcK(16)},
          {u"g_sn"_s, vcK(32)},
          {u"th_dj"_s, kNum},
          {u"th_sl"_s, kNum},
          {u"th_zje"_s, kNum},
          {u"a_name"_s, nvcK(32)},
          {u"t_ph"_s, nvc(64)},
          {u"t_scrq"_s, vc(16)},
          {u"g_xlh"_s, kMemo}},
         {{u"gl_djh"_s}, {u"g_sn"_s}}},
        {u"jxc_log"_s, {{u"log_time"_s, vc(32)}, {u"a_name"_s, nvcK(32)}, {u"log_note"_s, nvc(200)}}, {}},
        {u"jxc_lsxssp"_s,
         {{u"gl_djh"_s, vcK(16)},  {u"g_sn"_s, vcK(32)},    {u"ls_dj"_s, kNum},
          {u"ls_sl"_s, kNum},      {u"ls_zje"_s, kNum},     {u"ls_cbj"_s, kNum},
          {u"ls_zcb"_s, kNum},     {u"a_name"_s, nvcK(32)}, {u"ls_dzl"_s, kNum},
          {u"id2"_s, kInt},        {u"ls_zhje"_s, kNum},    {u"ls_dhdj"_s, kNum},
          {u"ls_dhbz"_s, kInt},    {u"ghs_sn"_s, vcK(8)},   {u"gl_djh2"_s, vcK(16)},
          {u"t_ph"_s, nvc(64)},    {u"t_zp"_s, nvc(16)},    {u"t_scrq"_s, vc(16)},
          {u"ls_ygmc"_s, vc(64)},  {u"g_xlh"_s, kMemo}},
         {{u"gl_djh"_s}, {u"g_sn"_s}}},
        {u"jxc_lsxsd"_s,
         {{u"gl_djh"_s, vcK(16)},        {u"kh_sn"_s, vcK(8)},       {u"ck_sn"_s, vcK(8)},
          {u"ls_xsrq"_s, vc(32)},        {u"ls_yfje"_s, kNum},       {u"ls_sfje"_s, kNum},
          {u"u_sn"_s, vcK(8)},           {u"ls_note"_s, nvc(200)},   {u"ls_status"_s, kInt},
          {u"ls_checker"_s, nvc(32)},    {u"ls_chkrq"_s, vc(16)},    {u"ls_zftype"_s, vc(32)},
          {u"ls_transactionid"_s, vc(64)}, {u"ls_jsfs"_s, kInt},     {u"a_name"_s, nvcK(32)},
          {u"gl_djh2"_s, vcK(16)},       {u"ls_yhje"_s, kNum},       {u"ls_hkje"_s, kNum},
          {u"ls_th"_s, kInt},            {u"ls_qk"_s, kBit},         {u"ls_fdmc"_s, vc(32)}},
         {{u"gl_djh"_s}}},
        {u"jxc_xsthsp"_s,
         {{u"gl_djh"_s, vcK(16)},
          {u"g_sn"_s, vcK(32)},
          {u"th_dj"_s, kNum},
          {u"th_sl"_s, kNum},
          {u"th_zje"_s, kNum},
          {u"th_cbj"_s, kNum},
          {u"th_zcb"_s, kNum},
          {u"a_name"_s, nvcK(32)},
          {u"th_dzl"_s, kNum},
          {u"th_zhje"_s, kNum},
          {u"t_ph"_s, nvc(64)},
          {u"t_scrq"_s, vc(16)},
          {u"g_xlh"_s, kMemo}},
         {{u"gl_djh"_s}, {u"g_sn"_s}}},
        {u"jxc_xsthd"_s,
         {{u"gl_djh"_s, vcK(16)},     {u"kh_sn"_s, vcK(8)},       {u"ck_sn"_s, vcK(8)},
          {u"th_xsrq"_s, vc(32)},     {u"th_yfje"_s, kNum},       {u"th_sfje"_s, kNum},
          {u"th_hkje"_s, kNum},       {u"u_sn"_s, vcK(8)},        {u"th_note"_s, nvc(200)},
          {u"th_status"_s, kInt},     {u"th_checker"_s, nvc(32)}, {u"th_chkrq"_s, vc(32)},
          {u"th_jsfs"_s, kInt},       {u"a_name"_s, nvcK(32)},    {u"th_qk"_s, kBit},
          {u"th_zt"_s, vc(32)},       {u"th_fdmc"_s, vc(50)},     {u"th_lr"_s, kNum}},
         {{u"gl_djh"_s}}},
        {u"jxc_backup"_s,
         {{u"back_auto"_s, kBit},
          {u"back_sj"_s, kInt},
          {u"back_days"_s, kInt},
          {u"back_path"_s, nvc(200)},
          {u"back_exit"_s, kBit}},
         {}},
        {u"jxc_nj"_s,
         {{u"nj_jsrq"_s, vc(16)},
          {u"nj_year"_s, vc(16)},
          {u"nj_xm"_s, nvc(32)},
          {u"nj_ds"_s, kInt},
          {u"nj_sl"_s, kNum},
          {u"nj_je"_s, kNum}},
         {}},
        {u"jxc_role"_s,
         {{u"r_sn"_s, vcK(8)},
          {u"r_name"_s, nvcK(32)},
          {u"cggl"_s, vc(64)},
          {u"xsgl"_s, vc(64)},
          {u"kcgl"_s, vc(64)},
          {u"wlzk"_s, vc(64)},
          {u"tjgl"_s, vc(64)},
          {u"rcgl"_s, vc(64)},
          {u"qtcz"_s, vc(64)}},
         {}},
        {u"jxc_mryt"_s, {{u"mr_ts"_s, nvc(200)}, {u"mr_state"_s, vcK(1)}, {u"mr_rq"_s, vc(32)}}, {}},
        {u"jxc_xtcs"_s, xtcsColumns(), {}},
        {u"jxc_dept"_s, {{u"de_sn"_s, vcK(8)}, {u"de_name"_s, nvcK(16)}}, {}},
        {u"jxc_ysyfk"_s,
         {{u"gl_djh"_s, vcK(16)},   {u"k_rq"_s, vc(32)},      {u"k_fkfs"_s, vc(32)},
          {u"k_yfje"_s, kNum},      {u"k_sfje"_s, kNum},      {u"k_qcje"_s, kNum},
          {u"k_yhje"_s, kNum},      {u"k_ljje"_s, kNum},      {u"k_flag"_s, kInt},
          {u"k_type"_s, vcK(4)},    {u"k_djlx"_s, vcK(4)},    {u"k_djtxt"_s, nvc(16)},
          {u"gl_djh2"_s, vcK(16)},  {u"k_note"_s, nvc(200)},  {u"u_sn"_s, vcK(8)},
          {u"a_name"_s, nvcK(32)},  {u"k_ghskh"_s, vcK(8)}},
         {{u"k_type"_s, u"k_ghskh"_s, u"k_rq"_s, u"id"_s}, {u"gl_djh"_s}, {u"k_ghskh"_s}}},
        {u"jxc_plxx"_s,
         {{u"g_sn"_s, vcK(32)},
          {u"pl_gsn"_s, vcK(32)},
          {u"pl_sl"_s, kNum},
          {u"pl_note"_s, nvc(200)},
          {u"ck_sn"_s, vcK(8)},
          {u"a_name"_s, nvcK(32)}},
         {{u"g_sn"_s}}},
        {u"jxc_plxxtmp"_s,
         {{u"g_sn"_s, vcK(32)},
          {u"pl_gsn"_s, vcK(32)},
          {u"ck_sn"_s, vcK(8)},
          {u"pl_sl"_s, kNum},
          {u"pl_note"_s, nvc(200)},
          {u"a_name"_s, nvcK(32)}},
         {}},
        {u"jxc_hjxx"_s,
         {{u"hj_sn"_s, vcK(8)}, {u"hj_name"_s, nvcK(64)}, {u"hj_wz"_s, nvc(32)}, {u"hj_flag"_s, vcK(1)}},
         {}},
        {u"jxc_scrkd"_s,
         {{u"gl_djh"_s, vcK(16)},     {u"ghs_sn"_s, vcK(8)},      {u"de_sn"_s, vcK(8)},
          {u"ck_sn"_s, vcK(8)},       {u"sc_rq"_s, vc(32)},       {u"sc_yfje"_s, kNum},
          {u"sc_sfje"_s, kNum},       {u"sc_status"_s, kInt},     {u"sc_checker"_s, nvc(32)},
          {u"sc_chkrq"_s, vc(32)},    {u"sc_flag"_s, kInt},       {u"u_sn"_s, vcK(8)},
          {u"sc_note"_s, nvc(200)},   {u"a_name"_s, nvcK(32)},    {u"sc_sn2"_s, vcK(16)},
          {u"sc_yhje"_s, kNum}},
         {{u"gl_djh"_s}}},
        {u"jxc_scrksp"_s,
         {{u"gl_djh"_s, vcK(16)},
          {u"sc_dj"_s, kNum},
          {u"sc_sl"_s, kNum},
          {u"sc_zje"_s, kNum},
          {u"sc_flag"_s, kInt},
          {u"g_sn"_s, vcK(32)},
          {u"a_name"_s, nvcK(32)},
          {u"t_ph"_s, nvc(64)},
          {u"t_scrq"_s, vc(16)},
          {u"g_xlh"_s, kMemo}},
         {{u"gl_djh"_s}, {u"g_sn"_s}}},
        {u"jxc_bmlyd"_s,
         {{u"gl_djh"_s, vcK(16)},
          {u"ck_sn"_s, vcK(8)},
          {u"de_sn"_s, vcK(8)},
          {u"ly_rq"_s, vc(32)},
          {u"ly_sl"_s, kNum},
          {u"ly_zje"_s, kNum},
          {u"ly_checker"_s, nvc(32)},
          {u"ly_chkrq"_s, vc(32)},
          {u"ly_status"_s, kInt},
          {u"u_sn"_s, vcK(8)},
          {u"ly_note"_s, nvc(200)},
          {u"ly_flag"_s, kInt},
          {u"a_name"_s, nvcK(32)}},
         {{u"gl_djh"_s}}},
        {u"jxc_bmlysp"_s,
         {{u"gl_djh"_s, vcK(16)},   {u"g_sn"_s, vcK(32)},    {u"ly_sl"_s, kNum},
          {u"ly_hhsl"_s, kNum},     {u"ly_qxsl"_s, kNum},    {u"ly_dj"_s, kNum},
          {u"ly_zje"_s, kNum},      {u"ly_flag"_s, kInt},    {u"id2"_s, kInt},
          {u"gl_djh2"_s, vcK(16)},  {u"a_name"_s, nvcK(32)}, {u"t_ph"_s, nvc(64)},
          {u"t_scrq"_s, vc(16)},    {u"g_xlh"_s, kMemo}},
         {{u"gl_djh"_s}, {u"g_sn"_s}}},
        {u"jxc_kcpd"_s,
         {{u"gl_djh"_s, vcK(16)},
          {u"pd_sl"_s, kNum},
          {u"kc_sl"_s, kNum},
          {u"pd_rq"_s, vc(16)},
          {u"pd_note"_s, nvc(200)},
          {u"pd_status"_s, kInt},
          {u"pd_checker"_s, nvc(32)},
          {u"pd_chkrq"_s, vc(16)},
          {u"ck_sn"_s, vcK(8)},
          {u"u_sn"_s, vcK(8)},
          {u"a_name"_s, nvcK(32)}},
         {{u"gl_djh"_s}}},
        {u"jxc_kcpdsp"_s,
         {{u"gl_djh"_s, vcK(16)},
          {u"g_sn"_s, vcK(32)},
          {u"pd_sl"_s, kNum},
          {u"pd_dj"_s, kNum},
          {u"pd_zje"_s, kNum},
          {u"id2"_s, kInt},
          {u"kc_sl"_s, kNum},
          {u"kc_zsl"_s, kNum},
          {u"a_name"_s, nvcK(32)}},
         {{u"gl_djh"_s}, {u"g_sn"_s}}},
        {u"jxc_jxchz"_s,
         {{u"g_sn"_s, vcK(32)},     {u"hz_txt1"_s, nvc(32)},  {u"hz_txt2"_s, nvc(32)},
          {u"id2"_s, kInt},         {u"hz_flag"_s, vcK(4)},   {u"hz_kc"_s, kNum},
          {u"hz_kczje"_s, kNum},    {u"hz_rksl"_s, kNum},     {u"hz_rkzje"_s, kNum},
          {u"hz_cksl"_s, kNum},     {u"hz_ckzje"_s, kNum},    {u"hz_glkc"_s, kNum},
          {u"hz_glkczje"_s, kNum},  {u"a_name"_s, nvcK(32)}},
         {}},
        {u"jxc_khbj"_s,
         {{u"g_sn"_s, vcK(32)},
          {u"kh_sn"_s, vcK(8)},
          {u"kb_dj"_s, kNum},
          {u"kb_date"_s, vc(32)},
          {u"kb_note"_s, nvc(32)},
          {u"a_name"_s, nvcK(32)}},
         {}},
        {u"jxc_txm"_s, {{u"tm_code"_s, vcK(64)}}, {}},
        {u"jxc_tm"_s, {{u"g_sn"_s, vcK(32)}, {u"tm_sl"_s, kNum}}, {}},
        {u"jxc_ysyfk_dj"_s,
         {{u"gl_djh"_s, vcK(16)},    {u"k_rq"_s, vc(32)},         {u"k_fkfs"_s, vc(32)},
          {u"k_yfje"_s, kNum},       {u"k_sfje"_s, kNum},         {u"k_qcje"_s, kNum},
          {u"k_yhje"_s, kNum},       {u"k_ljje"_s, kNum},         {u"k_flag"_s, kInt},
          {u"k_type"_s, vcK(4)},     {u"k_djlx"_s, vcK(4)},       {u"k_djtxt"_s, nvc(16)},
          {u"gl_djh2"_s, vcK(16)},   {u"k_note"_s, nvc(200)},     {u"k_check"_s, kBit},
          {u"k_checker"_s, nvc(32)}, {u"k_chkrq"_s, vc(16)},      {u"u_sn"_s, vcK(8)},
          {u"a_name"_s, nvcK(32)},   {u"k_ghskh"_s, vcK(8)}},
         {{u"gl_djh"_s}, {u"k_type"_s, u"k_ghskh"_s}}},
        {u"jxc_ckxx"_s,
         {{u"ck_sn"_s, vcK(8)},
          {u"ck_name"_s, nvcK(64)},
          {u"ck_jm"_s, vcK(32)},
          {u"ck_fzr"_s, vc(32)},
          {u"ck_aname"_s, nvcK(200)},
          {u"ck_asn"_s, vcK(200)},
          {u"ck_tele"_s, vc(32)},
          {u"ck_address"_s, nvc(64)},
          {u"ck_note"_s, nvc(200)},
          {u"ck_default"_s, kBit},
          {u"ck_pos"_s, kBit}},
         {{u"ck_sn"_s}}},
        {u"jxc_kcsp"_s,
         {{u"kc_sl"_s, kNum},
          {u"kc_cbj"_s, kNum},
          {u"kc_xssl"_s, kNum},
          {u"kc_jgsl"_s, kNum},
          {u"kc_scsl"_s, kNum},
          {u"kc_sccb"_s, kNum},
          {u"g_sn"_s, vcK(32)},
          {u"ck_sn"_s, vcK(8)}},
         {{u"g_sn"_s, u"ck_sn"_s}}},
        {u"jxc_user"_s,
         {{u"u_sn"_s, vcK(8)},      {u"u_name"_s, nvcK(32)},  {u"u_jm"_s, vcK(32)},
          {u"u_duty"_s, nvc(32)},   {u"u_tele"_s, vc(32)},    {u"u_address"_s, nvc(128)},
          {u"u_note"_s, nvc(200)},  {u"u_tc"_s, kNum},        {u"u_cgpl"_s, kInt},
          {u"u_xspl"_s, kInt},      {u"u_cg"_s, kBit},        {u"u_xs"_s, kBit},
          {u"u_kc"_s, kBit},        {u"u_jy"_s, kBit},        {u"u_tcfs"_s, kInt},
          {u"u_zdlr"_s, kNum},      {u"u_tctxt"_s, nvc(8)},   {u"ck_sn"_s, vcK(8)},
          {u"ck_name"_s, nvcK(64)}, {u"u_fdmc"_s, vc(64)}},
         {}},
        {u"jxc_kcdbd"_s,
         {{u"gl_djh"_s, vcK(16)},
          {u"ck_out"_s, vcK(8)},
          {u"ck_in"_s, vcK(8)},
          {u"db_dbrq"_s, vc(16)},
          {u"db_status"_s, kInt},
          {u"db_checker"_s, nvc(32)},
          {u"db_chkrq"_s, vc(16)},
          {u"u_sn"_s, vcK(8)},
          {u"db_note"_s, nvc(200)},
          {u"a_name"_s, nvcK(32)}},
         {{u"gl_djh"_s}}},
        {u"jxc_dbsp"_s,
         {{u"gl_djh"_s, vcK(16)},
          {u"g_sn"_s, vcK(32)},
          {u"db_sl"_s, kNum},
          {u"db_dj"_s, kNum},
          {u"db_sj"_s, kNum},
          {u"db_zje"_s, kNum},
          {u"a_name"_s, nvcK(32)},
          {u"t_ph"_s, vc(64)},
          {u"t_scrq"_s, vc(16)},
          {u"g_xlh"_s, kMemo}},
         {{u"gl_djh"_s}, {u"g_sn"_s}}},
        {u"jxc_bsd"_s,
         {{u"gl_djh"_s, vcK(16)},
          {u"ck_sn"_s, vcK(8)},
          {u"bs_bsrq"_s, vc(32)},
          {u"bs_status"_s, kInt},
          {u"bs_checker"_s, nvc(32)},
          {u"bs_chkrq"_s, vc(16)},
          {u"u_sn"_s, vcK(8)},
          {u"bs_note"_s, nvc(200)},
          {u"a_name"_s, nvcK(32)}},
         {{u"gl_djh"_s}}},
        {u"jxc_bssp"_s,
         {{u"gl_djh"_s, vcK(16)},
          {u"g_sn"_s, vcK(32)},
          {u"bs_sl"_s, kNum},
          {u"bs_dj"_s, kNum},
          {u"bs_zje"_s, kNum},
          {u"bs_note"_s, nvc(200)},
          {u"a_name"_s, nvcK(32)}},
         {{u"gl_djh"_s}, {u"g_sn"_s}}},
        {u"jxc_byd"_s,
         {{u"gl_djh"_s, vcK(16)},
          {u"ck_sn"_s, vcK(8)},
          {u"by_byrq"_s, vc(32)},
          {u"by_status"_s, kInt},
          {u"by_checker"_s, nvc(32)},
          {u"by_chkrq"_s, vc(16)},
          {u"u_sn"_s, vcK(8)},
          {u"by_note"_s, nvc(200)},
          {u"a_name"_s, nvcK(32)}},
         {{u"gl_djh"_s}}},
        {u"jxc_bysp"_s,
         {{u"gl_djh"_s, vcK(16)},
          {u"g_sn"_s, vcK(32)},
          {u"by_sl"_s, kNum},
          {u"by_dj"_s, kNum},
          {u"by_zje"_s, kNum},
          {u"by_note"_s, nvc(200)},
          {u"a_name"_s, nvcK(32)}},
         {{u"gl_djh"_s}, {u"g_sn"_s}}},
        {u"jxc_plan"_s,
         {{u"gl_djh"_s, vcK(16)},    {u"jg_ddh"_s, vcK(32)},    {u"jg_ddbh"_s, vc(32)},
          {u"jg_khbh"_s, vc(32)},    {u"jg_jhrq"_s, vc(16)},    {u"jg_rq"_s, vc(16)},
          {u"jg_note"_s, nvc(200)},  {u"jg_jsyq"_s, kMemo},     {u"jg_status"_s, kInt},
          {u"jg_checker"_s, nvc(32)}, {u"jg_chkrq"_s, vc(16)},  {u"kh_sn"_s, vcK(8)},
          {u"de_sn"_s, vcK(8)},      {u"u_sn"_s, vcK(8)},       {u"a_name"_s, nvcK(32)}},
         {{u"gl_djh"_s}}},
        {u"jxc_planlb"_s,
         {{u"gl_djh"_s, vcK(16)},
          {u"g_sn"_s, vcK(32)},
          {u"jg_sl"_s, kNum},
          {u"jg_scsl"_s, kNum},
          {u"g_tsjf"_s, kNum},
          {u"jg_cb"_s, kNum},
          {u"jg_zcb"_s, kNum},
          {u"id2"_s, kInt},
          {u"a_name"_s, nvcK(32)}},
         {{u"gl_djh"_s}, {u"g_sn"_s}}},
        {u"jxc_planpl"_s,
         {{u"gl_djh"_s, vcK(16)},   {u"g_sn"_s, vcK(32)},    {u"pl_gsn"_s, vcK(32)},
          {u"pl_sl"_s, kNum},       {u"pl_dj"_s, kNum},      {u"pl_cb"_s, kNum},
          {u"pl_zsl"_s, kNum},      {u"pl_jgzsl"_s, kNum},   {u"pl_zcb"_s, kNum},
          {u"pl_note"_s, nvc(200)}, {u"ck_sn"_s, vcK(8)},    {u"a_name"_s, nvcK(32)}},
         {{u"gl_djh"_s}, {u"g_sn"_s}}},
        {u"jxc_scjgd"_s,
         {{u"gl_djh"_s, vcK(16)},
          {u"ck_sn"_s, vcK(8)},
          {u"de_sn"_s, vcK(8)},
          {u"jg_scrq"_s, vc(16)},
          {u"jg_note"_s, nvc(200)},
          {u"jg_status"_s, kInt},
          {u"jg_checker"_s, nvc(32)},
          {u"jg_chkrq"_s, vc(16)},
          {u"u_sn"_s, vcK(8)},
          {u"a_name"_s, nvcK(32)}},
         {{u"gl_djh"_s}}},
        {u"jxc_scjgdlb"_s,
         {{u"gl_djh"_s, vcK(16)},   {u"g_sn"_s, vcK(32)},   {u"jg_sl"_s, kNum},
          {u"jg_rgf"_s, kNum},      {u"jg_zrgf"_s, kNum},   {u"jg_bfsl"_s, kNum},
          {u"jg_cb"_s, kNum},       {u"jg_zcb"_s, kNum},    {u"id2"_s, kInt},
          {u"jg_ddh"_s, vcK(32)},   {u"pl_flag"_s, vcK(1)}, {u"a_name"_s, nvcK(32)}},
         {{u"gl_djh"_s}, {u"g_sn"_s}}},
        {u"jxc_scjgdpl"_s,
         {{u"gl_djh"_s, vcK(16)},   {u"g_sn"_s, vcK(32)},    {u"pl_gsn"_s, vcK(32)},
          {u"pl_sl"_s, kNum},       {u"pl_dj"_s, kNum},      {u"pl_cb"_s, kNum},
          {u"pl_zsl"_s, kNum},      {u"pl_zcb"_s, kNum},     {u"pl_note"_s, nvc(200)},
          {u"id2"_s, kInt},         {u"pl_flag"_s, vcK(1)},  {u"ck_sn"_s, vcK(8)},
          {u"a_name"_s, nvcK(32)}},
         {{u"gl_djh"_s}, {u"g_sn"_s}}},
        {u"jxc_scjgdpltmp"_s,
         {{u"gl_djh"_s, vcK(16)},   {u"g_sn"_s, vcK(32)},    {u"pl_gsn"_s, vcK(32)},
          {u"pl_sl"_s, kNum},       {u"pl_dj"_s, kNum},      {u"pl_cb"_s, kNum},
          {u"pl_zsl"_s, kNum},      {u"pl_zcb"_s, kNum},     {u"pl_note"_s, nvc(200)},
          {u"pl_flag"_s, vcK(1)},   {u"ck_sn"_s, vcK(8)},    {u"a_name"_s, nvcK(32)}},
         {}},
        // The suspended sale of the sales desk; ls_flag holds "XS".
        {u"jxc_lsxssptemp"_s,
         {{u"g_sn"_s, vcK(32)},
          {u"ls_dj"_s, kNum},
          {u"ls_sl"_s, kNum},
          {u"ls_zje"_s, kNum},
          {u"ls_dzl"_s, kNum},
          {u"ls_zhje"_s, kNum},
          {u"a_name"_s, nvcK(32)},
          {u"ls_flag"_s, vcK(4)},
          // Gift mark, remark and cost travel with a suspended line.
          {u"t_zp"_s, nvc(16)},
          {u"t_ph"_s, nvc(64)},
          {u"ls_cbj"_s, kNum},
          {u"ls_zcb"_s, kNum}},
         {}},
    };
    return tables;
}

const TableDef &tableDef(const QString &table)
{
    static const QHash<QString, const TableDef *> byName = [] {
        QHash<QString, const TableDef *> h;
        for (const TableDef &t : designedTables())
            h.insert(t.name, &t);
        return h;
    }();
    const TableDef *def = byName.value(table.toLower());
    if (!def)
        throw AppError(u"表 %1 不在数据库结构中"_s.arg(table));
    return *def;
}

QString indexStatement(const QString &table, const QStringList &cols, bool ifNotExists)
{
    return u"create index %1idx_%2_%3 on %2 (%4)"_s.arg(ifNotExists ? u"if not exists "_s : QString(), table,
                                                        cols.join(QLatin1Char('_')), cols.join(u", "_s));
}

// Drops <table><suffix>, creates it with its designed columns and indexes and
// returns its name.
QString rebuildTable(QSqlDatabase database, const QString &table, const QString &suffix)
{
    static const QRegularExpression safeSuffix(u"^[A-Za-z0-9_]*$"_s);
    if (!safeSuffix.match(suffix).hasMatch())
        throw AppError(u"表名后缀不合法：%1"_s.arg(suffix));
    const TableDef &def = tableDef(table);
    const QString name = def.name + suffix;
    db::dropTableIfExists(database, name);
    QStringList clauses{u"id INTEGER PRIMARY KEY AUTOINCREMENT"_s};
    for (const Column &c : def.columns)
        clauses.append(c.name + QLatin1Char(' ') + c.decl);
    db::run(database, u"create table %1 (%2)"_s.arg(name, clauses.join(u", "_s)));
    for (const QStringList &cols : def.indexes)
        db::run(database, indexStatement(name, cols, false));
    return name;
}

using Values = std::initializer_list<std::pair<const char *, QVariant>>;

// One seed row: an insert with a column list and bound values.
void insertRow(QSqlDatabase database, const QString &table, Values values)
{
    QStringList cols;
    QStringList marks;
    QVariantList binds;
    for (const auto &[col, value] : values) {
        cols.append(QString::fromLatin1(col));
        marks.append(u"?"_s);
        binds.append(value);
    }
    db::run(database, u"insert into %1 (%2) values (%3)"_s.arg(table, cols.join(u","_s), marks.join(u","_s)), binds);
}

// A routine without seed rows: rebuild the table in its own (nested)
// transaction.
void rebuildOnly(QSqlDatabase database, const char *table, const QString &suffix)
{
    Transaction tx(database);
    rebuildTable(database, QString::fromLatin1(table), suffix);
    tx.commit();
}

std::atomic<int> g_connectionSerial{0};

QString newConnectionName()
{
    return u"jxc_schema_build_%1"_s.arg(g_connectionSerial.fetch_add(1));
}

void removeDatabaseFiles(const QString &path)
{
    QFile::remove(path);
    QFile::remove(path + u"-wal"_s);
    QFile::remove(path + u"-shm"_s);
    QFile::remove(path + u"-journal"_s);
}

// Creates a new database file at `path` and runs `build` on it in one
// transaction; a failure leaves no file behind.
template <typename Build>
void buildNewDatabase(const QString &path, Build build)
{
    if (QFileInfo::exists(path))
        throw DbError(u"数据库文件已存在"_s, path);
    const QString name = newConnectionName();
    try {
        QSqlDatabase database = db::openConnection(name, path, true);
        {
            Transaction tx(database);
            build(database);
            tx.commit();
        }
        database = QSqlDatabase();
        db::closeConnection(name);
    } catch (...) {
        db::closeConnection(name);
        removeDatabaseFiles(path);
        throw;
    }
}

} // namespace

// --- creation routines ------------------------------------------------------

void createTableSkin(QSqlDatabase database, const QString &suffix)
{
    Transaction tx(database);
    const QString t = rebuildTable(database, u"jxc_skin"_s, suffix);
    insertRow(database, t, {{"skin_name", u"iMaginary"_s}, {"a_name", u"admin"_s}});
    tx.commit();
}

void createTableGoodsClass(QSqlDatabase database, const QString &suffix)
{
    Transaction tx(database);
    const QString t = rebuildTable(database, u"jxc_goodsclass"_s, suffix);
    insertRow(database, t,
              {{"gc_name", u"所有类别"_s}, {"gc_pid", 0}, {"gc_cid", 1}, {"gc_sn", kEmpty}, {"gc_jm", u"SYLB"_s},
               {"gc_key", 1}});
    insertRow(database, t,
              {{"gc_name", u"默认类别"_s}, {"gc_pid", 1}, {"gc_cid", 2}, {"gc_sn", u"1000"_s}, {"gc_jm", u"MRLB"_s},
               {"gc_key", 2}});
    tx.commit();
}

void createTableGoods(QSqlDatabase database, const QString &suffix)
{
    Transaction tx(database);
    const QString t = rebuildTable(database, u"jxc_goods"_s, suffix);
    // The pseudo goods that balances discounts and payment differences of
    // trade documents; disabled, so no list or picker offers it.
    insertRow(database, t,
              {{"g_sn", u"00000000"_s},
               {"g_name", u"优惠商品"_s},
               {"g_jm", u"YHSP"_s},
               {"g_bz", u"在销售或进货有优惠时,平衡商品总额!"_s},
               {"g_jy", 1},
               {"ghs_sn", u"100001"_s},
               {"gc_cid", 2},
               {"g_dzll", 1},
               {"g_sccs", kEmpty},
               {"g_sptm", kEmpty},
               {"gc_sn", kEmpty},
               {"dw_name", kEmpty},
               {"gg_name", kEmpty},
               {"color_name", kEmpty},
               {"hj_name", kEmpty},
               {"g_jj", 0},
               {"g_sj", 0},
               {"g_zdkc", 0},
               {"g_tjsp", 0},
               {"g_kc", 0},
               {"g_scjj", 0},
               {"g_cbj", 0},
               {"g_cgpl", 0},
               {"g_xspl", 0},
               {"g_pjjj", 0},
               {"g_hyj", 0},
               {"g_tj", 0},
               {"g_tjqx", 0},
               {"g_dxdz", 0},
               {"g_iszp", 0},
               {"g_zpjf", 0},
               {"g_sj1", 0},
               {"g_sj2", 0},
               {"g_sj3", 0},
               {"g_sj4", 0},
               {"g_sj5", 0}});
    tx.commit();
}

void createTableColor(QSqlDatabase database, const QString &suffix)
{
    Transaction tx(database);
    const QString t = rebuildTable(database, u"jxc_color"_s, suffix);
    insertRow(database, t,
              {{"color_sn", u"100001"_s}, {"color_name", u"红色"_s}, {"color_jm", u"FXG"_s},
               {"color_date", u"2012-01-01"_s}, {"color_click", 0}});
    insertRow(database, t,
              {{"color_sn", u"100002"_s}, {"color_name", u"蓝色"_s}, {"color_jm", u"MKE B"_s},
               {"color_date", u"2012-01-01"_s}, {"color_click", 0}});
    tx.commit();
}

void createTableDw(QSqlDatabase database, const QString &suffix)
{
    Transaction tx(database);
    const QString t = rebuildTable(database, u"jxc_dw"_s, suffix);
    insertRow(database, t, {{"dw_sn", u"100001"_s}, {"dw_name", u"台"_s}});
    insertRow(database, t, {{"dw_sn", u"100002"_s}, {"dw_name", u"套"_s}});
    tx.commit();
}

void createTableGgxh(QSqlDatabase database, const QString &suffix)
{
    Transaction tx(database);
    const QString t = rebuildTable(database, u"jxc_ggxh"_s, suffix);
    insertRow(database, t, {{"gg_sn", u"100001"_s}, {"gg_name", u"标准型"_s}});
    insertRow(database, t, {{"gg_sn", u"100002"_s}, {"gg_name", u"经济型"_s}});
    tx.commit();
}

void createTableGhsxx(QSqlDatabase database, const QString &suffix)
{
    Transaction tx(database);
    const QString t = rebuildTable(database, u"jxc_ghsxx"_s, suffix);
    insertRow(database, t,
              {{"ghs_sn", u"100001"_s},
               {"ghs_name", u"普通供货商"_s},
               {"ghs_jm", u"PTGHS"_s},
               {"ghs_lxr", kEmpty},
               {"ghs_tele", kEmpty},
               {"ghs_address", kEmpty},
               {"ghs_note", u"普通供货商为一些零碎的,不固定的商品供货商"_s},
               {"ghs_lwje", 0},
               {"ghs_default", 1},
               {"ghs_pl", 0},
               {"ghs_forbid", 0},
               {"gt_name", kEmpty},
               {"z_name", kEmpty}});
    tx.commit();
}

void createTableImport(QSqlDatabase database)
{
    // The vocabulary of the spreadsheet imports: a workbook column whose
    // header equals i_fieldname fills i_fieldid of i_tablename.
    static const char *const rows[][3] = {
        {"g_sn", "商品编号", "jxc_goods"},       {"g_name", "商品名称", "jxc_goods"},
        {"dw_name", "单位", "jxc_goods"},        {"gg_name", "规格型号", "jxc_goods"},
        {"color_name", "颜色", "jxc_goods"},     {"g_jj", "预设进价", "jxc_goods"},
        {"g_sj", "预设售价", "jxc_goods"},       {"g_sj1", "一级价格", "jxc_goods"},
        {"g_sj2", "二级价格", "jxc_goods"},      {"g_sj3", "三级价格", "jxc_goods"},
        {"g_sj4", "四级价格", "jxc_goods"},      {"g_sj5", "五级价格", "jxc_goods"},
        {"g_lsj", "零售价", "jxc_goods"},        {"g_pjjj", "成本均价", "jxc_goods"},
        {"g_hyj", "成本总额", "jxc_goods"},      {"g_zdkc", "最低库存", "jxc_goods"},
        {"g_kc", "期初库存", "jxc_goods"},       {"g_sptm", "商品条码", "jxc_goods"},
        {"hj_name", "所在货架", "jxc_goods"},    {"g_sccs", "生产厂商", "jxc_goods"},
        {"g_bz", "备注", "jxc_goods"},           {"ghs_name", "供货商名称", "jxc_ghsxx"},
        {"ghs_lxr", "联系人", "jxc_ghsxx"},      {"ghs_tele", "联系电话", "jxc_ghsxx"},
        {"ghs_lwje", "期初应付", "jxc_ghsxx"},   {"gt_name", "供货商类型", "jxc_ghsxx"},
        {"z_name", "所属地区", "jxc_ghsxx"},     {"ghs_address", "联系地址", "jxc_ghsxx"},
        {"ghs_note", "备注", "jxc_ghsxx"},       {"kh_name", "客户名称", "jxc_khxx"},
        {"kh_lxr", "联系人", "jxc_khxx"},        {"kh_tele", "联系电话", "jxc_khxx"},
        {"kh_lwje", "期初应收", "jxc_khxx"},     {"kt_name", "客户类型", "jxc_khxx"},
        {"z_name", "所属地区", "jxc_khxx"},      {"kh_address", "联系地址", "jxc_khxx"},
        {"kh_note", "备注", "jxc_khxx"},
    };
    Transaction tx(database);
    const QString t = rebuildTable(database, u"jxc_import"_s, QString());
    for (const auto &r : rows)
        insertRow(database, t,
                  {{"i_fieldid", QString::fromUtf8(r[0])},
                   {"i_fieldname", QString::fromUtf8(r[1])},
                   {"i_tablename", QString::fromUtf8(r[2])}});
    tx.commit();
}

void createTableImportChk(QSqlDatabase database) { rebuildOnly(database, "jxc_importchk", QString()); }

void createTableImportData(QSqlDatabase database) { rebuildOnly(database, "jxc_importdata", QString()); }

void createTableGhsType(QSqlDatabase database, const QString &suffix)
{
    Transaction tx(database);
    const QString t = rebuildTable(database, u"jxc_ghstype"_s, suffix);
    insertRow(database, t, {{"gt_sn", u"100001"_s}, {"gt_name", u"A级供货商"_s}, {"gt_default", 0}});
    insertRow(database, t, {{"gt_sn", u"100002"_s}, {"gt_name", u"B级供货商"_s}, {"gt_default", 0}});
    insertRow(database, t, {{"gt_sn", u"100003"_s}, {"gt_name", u"C级供货商"_s}, {"gt_default", 0}});
    tx.commit();
}

void createTableZone(QSqlDatabase database, const QString &suffix)
{
    Transaction tx(database);
    const QString t = rebuildTable(database, u"jxc_zone"_s, suffix);
    insertRow(database, t, {{"z_sn", u"100001"_s}, {"z_name", u"省会地区"_s}, {"z_jm", u"SHDQ"_s}, {"z_default", 0}});
    insertRow(database, t, {{"z_sn", u"100002"_s}, {"z_name", u"地市区域"_s}, {"z_jm", u"DSDQ"_s}, {"z_default", 0}});
    insertRow(database, t, {{"z_sn", u"100003"_s}, {"z_name", u"其他区域"_s}, {"z_jm", u"QTDQ"_s}, {"z_default", 0}});
    tx.commit();
}

void createTableKhxx(QSqlDatabase database, const QString &suffix)
{
    Transaction tx(database);
    const QString t = rebuildTable(database, u"jxc_khxx"_s, suffix);
    insertRow(database, t,
              {{"kh_sn", u"100001"_s},
               {"kh_name", u"普通客户"_s},
               {"kh_jm", u"PTKH"_s},
               {"kh_lxr", kEmpty},
               {"kh_tele", kEmpty},
               {"kh_address", kEmpty},
               {"kh_note", kEmpty},
               {"kh_lwje", 0},
               {"kh_default", 1},
               {"kh_pl", 0},
               {"kh_forbid", 0},
               {"kt_name", kEmpty},
               {"z_name", kEmpty},
               {"kt_sn", u"1000"_s}});
    tx.commit();
}

void createTableKhType(QSqlDatabase database, const QString &suffix)
{
    // The customer types are the price levels: "1000" retail, "1001" to
    // "1005" the level prices g_sj1 to g_sj5.
    Transaction tx(database);
    const QString t = rebuildTable(database, u"jxc_khtype"_s, suffix);
    insertRow(database, t, {{"kt_sn", u"1000"_s}, {"kt_name", u"零售客户"_s}, {"kt_default", 0}});
    insertRow(database, t, {{"kt_sn", u"1001"_s}, {"kt_name", u"一级"_s}, {"kt_default", 0}});
    insertRow(database, t, {{"kt_sn", u"1002"_s}, {"kt_name", u"二级"_s}, {"kt_default", 0}});
    insertRow(database, t, {{"kt_sn", u"1003"_s}, {"kt_name", u"三级"_s}, {"kt_default", 0}});
    insertRow(database, t, {{"kt_sn", u"1004"_s}, {"kt_name", u"四级"_s}, {"kt_default", 0}});
    insertRow(database, t, {{"kt_sn", u"1005"_s}, {"kt_name", u"五级"_s}, {"kt_default", 0}});
    tx.commit();
}

void createTableAdmin(QSqlDatabase database, const QString &suffix)
{
    // The built-in operator logs in with an empty password.
    Transaction tx(database);
    const QString t = rebuildTable(database, u"jxc_admin"_s, suffix);
    insertRow(database, t,
              {{"a_sn", u"100001"_s}, {"a_name", u"admin"_s}, {"r_sn", u"100001"_s}, {"a_pwd", kEmpty},
               {"a_zreoje", 0}});
    tx.commit();
}

void createTableCompany(QSqlDatabase database)
{
    Transaction tx(database);
    const QString t = rebuildTable(database, u"jxc_company"_s, QString());
    insertRow(database, t,
              {{"c_sn", u"100001"_s}, {"c_name", u"澄翊软件"_s}, {"c_jc", u"澄翊软件"_s}, {"c_tele", kServiceTele}});
    tx.commit();
}

void createTableGoodsList(QSqlDatabase database, const QString &suffix)
{
    rebuildOnly(database, "jxc_goodslist", suffix);
}

void createTableJhsp(QSqlDatabase database, const QString &suffix) { rebuildOnly(database, "jxc_jhsp", suffix); }
void createTableJhd(QSqlDatabase database, const QString &suffix) { rebuildOnly(database, "jxc_jhd", suffix); }
void createTableTempSpxf(QSqlDatabase database, const QString &suffix)
{
    rebuildOnly(database, "jxc_tempspxf", suffix);
}
void createTableWxfk(QSqlDatabase database, const QString &suffix) { rebuildOnly(database, "jxc_wxfk", suffix); }
void createTableThd(QSqlDatabase database, const QString &suffix) { rebuildOnly(database, "jxc_thd", suffix); }
void createTableThsp(QSqlDatabase database, const QString &suffix) { rebuildOnly(database, "jxc_thsp", suffix); }
void createTableLog(QSqlDatabase database, const QString &suffix) { rebuildOnly(database, "jxc_log", suffix); }
void createTableLsxssp(QSqlDatabase database, const QString &suffix) { rebuildOnly(database, "jxc_lsxssp", suffix); }
void createTableLsxsd(QSqlDatabase database, const QString &suffix) { rebuildOnly(database, "jxc_lsxsd", suffix); }
void createTableXsthsp(QSqlDatabase database, const QString &suffix) { rebuildOnly(database, "jxc_xsthsp", suffix); }
void createTableXsthd(QSqlDatabase database, const QString &suffix) { rebuildOnly(database, "jxc_xsthd", suffix); }
void createTableBackup(QSqlDatabase database, const QString &suffix) { rebuildOnly(database, "jxc_backup", suffix); }
void createTableNj(QSqlDatabase database, const QString &suffix) { rebuildOnly(database, "jxc_nj", suffix); }

void createTableRole(QSqlDatabase database, const QString &suffix)
{
    // The administrator role: every right of every group.
    const QString all(32, QLatin1Char('1'));
    Transaction tx(database);
    const QString t = rebuildTable(database, u"jxc_role"_s, suffix);
    insertRow(database, t,
              {{"r_sn", u"100001"_s},
               {"r_name", u"系统管理员"_s},
               {"cggl", all},
               {"xsgl", all},
               {"kcgl", all},
               {"wlzk", all},
               {"tjgl", all},
               {"rcgl", all},
               {"qtcz", all}});
    tx.commit();
}

void createTableMryt(QSqlDatabase database, const QString &suffix)
{
    static const char *const tips[] = {
        "同一个操作员不可以同时在不同的机器上登录，因为系统要记录下一些操作的操作员。"
        "单据的单号中也有操作员的编号，如果同时登录可能会造成单据号的重复。",
        "商品的自动编号规则：例如商品编号5400012，其中54是该商品的类别号，00012是该类商品的序号，由00001开始向后排。",
        "普通供货商是指那些零散的，或者是因为某种原因不能记录下具体信息的商品供应商，统称为普通供货商。",
        "普通客户是指那些零散的，或者是因为某种原因不能记录下具体信息的客户,统称为普通客户。",
        "系统中默认采用小单位，即以销售时的最小销售单位为准；采购进货时的进货单位也是以最小单位为准。",
        "系统对商品成本价，采用加权平均算法! ",
    };
    Transaction tx(database);
    const QString t = rebuildTable(database, u"jxc_mryt"_s, suffix);
    for (const char *tip : tips)
        insertRow(database, t, {{"mr_ts", QString::fromUtf8(tip)}, {"mr_state", u"0"_s}, {"mr_rq", u"2011-1-1"_s}});
    tx.commit();
}

void createTableXtcs(QSqlDatabase database, const QString &suffix)
{
    // Exactly one row: the default parameters. cs_employdate starts empty, so
    // the next login runs every step of the dated upgrade.
    Transaction tx(database);
    const QString t = rebuildTable(database, u"jxc_xtcs"_s, suffix);
    QStringList cols;
    QStringList marks;
    QVariantList binds;
    for (const Param &p : xtcsParams()) {
        cols.append(p.name);
        marks.append(u"?"_s);
        binds.append(p.value);
    }
    db::run(database, u"insert into %1 (%2) values (%3)"_s.arg(t, cols.join(u","_s), marks.join(u","_s)), binds);
    tx.commit();
}

void createTableDept(QSqlDatabase database, const QString &suffix)
{
    Transaction tx(database);
    const QString t = rebuildTable(database, u"jxc_dept"_s, suffix);
    insertRow(database, t, {{"de_sn", u"100001"_s}, {"de_name", u"默认部门"_s}});
    insertRow(database, t, {{"de_sn", u"100002"_s}, {"de_name", u"生产部"_s}});
    insertRow(database, t, {{"de_sn", u"100003"_s}, {"de_name", u"设备部"_s}});
    insertRow(database, t, {{"de_sn", u"100004"_s}, {"de_name", u"工程部"_s}});
    insertRow(database, t, {{"de_sn", u"100005"_s}, {"de_name", u"其他部门"_s}});
    tx.commit();
}

void createTableYsyfk(QSqlDatabase database, const QString &suffix) { rebuildOnly(database, "jxc_ysyfk", suffix); }
void createTablePlxx(QSqlDatabase database, const QString &suffix) { rebuildOnly(database, "jxc_plxx", suffix); }
void createTablePlxxTmp(QSqlDatabase database, const QString &suffix)
{
    rebuildOnly(database, "jxc_plxxtmp", suffix);
}

void createTableHjxx(QSqlDatabase database, const QString &suffix)
{
    Transaction tx(database);
    const QString t = rebuildTable(database, u"jxc_hjxx"_s, suffix);
    insertRow(database, t,
              {{"hj_sn", u"100001"_s}, {"hj_name", u"默认货架"_s}, {"hj_wz", u"默认位置"_s}, {"hj_flag", u"1"_s}});
    tx.commit();
}

void createTableScrkd(QSqlDatabase database, const QString &suffix) { rebuildOnly(database, "jxc_scrkd", suffix); }
void createTableScrksp(QSqlDatabase database, const QString &suffix) { rebuildOnly(database, "jxc_scrksp", suffix); }
void createTableBmlyd(QSqlDatabase database, const QString &suffix) { rebuildOnly(database, "jxc_bmlyd", suffix); }
void createTableBmlysp(QSqlDatabase database, const QString &suffix) { rebuildOnly(database, "jxc_bmlysp", suffix); }
void createTableKcpd(QSqlDatabase database, const QString &suffix) { rebuildOnly(database, "jxc_kcpd", suffix); }
void createTableKcpdsp(QSqlDatabase database, const QString &suffix) { rebuildOnly(database, "jxc_kcpdsp", suffix); }
void createTableJxchz(QSqlDatabase database, const QString &suffix) { rebuildOnly(database, "jxc_jxchz", suffix); }
void createTableKhbj(QSqlDatabase database, const QString &suffix) { rebuildOnly(database, "jxc_khbj", suffix); }
void createTableTxm(QSqlDatabase database, const QString &suffix) { rebuildOnly(database, "jxc_txm", suffix); }
void createTableTm(QSqlDatabase database, const QString &suffix) { rebuildOnly(database, "jxc_tm", suffix); }
void createTableYsyfkDj(QSqlDatabase database, const QString &suffix)
{
    rebuildOnly(database, "jxc_ysyfk_dj", suffix);
}

void createTableCkxx(QSqlDatabase database, const QString &suffix)
{
    // The main warehouse, default and open to the built-in operator.
    Transaction tx(database);
    const QString t = rebuildTable(database, u"jxc_ckxx"_s, suffix);
    insertRow(database, t,
              {{"ck_sn", u"100001"_s},
               {"ck_name", u"主仓库"_s},
               {"ck_jm", u"ZCK"_s},
               {"ck_fzr", u"仓管员"_s},
               {"ck_aname", u"admin,"_s},
               {"ck_asn", u"100001,"_s},
               {"ck_default", 1},
               {"ck_note", u"各种商品"_s},
               {"ck_pos", 0}});
    tx.commit();
}

void createTableKcsp(QSqlDatabase database, const QString &suffix) { rebuildOnly(database, "jxc_kcsp", suffix); }

void createTableUser(QSqlDatabase database, const QString &suffix)
{
    Transaction tx(database);
    const QString t = rebuildTable(database, u"jxc_user"_s, suffix);
    insertRow(database, t,
              {{"u_sn", u"100001"_s},
               {"u_name", u"默认员工"_s},
               {"u_jm", u"MRYG"_s},
               {"u_duty", kEmpty},
               {"u_tele", kEmpty},
               {"u_address", kEmpty},
               {"u_tc", 0},
               {"u_cgpl", 0},
               {"u_xspl", 0},
               {"u_cg", 1},
               {"u_xs", 1},
               {"u_kc", 1},
               {"ck_sn", u"-1"_s},
               {"ck_name", u"所有仓库"_s},
               {"u_jy", 0},
               {"u_tcfs", 0},
               {"u_zdlr", 0},
               {"u_tctxt", u"按销售额提成"_s}});
    tx.commit();
}

void createTableKcdbd(QSqlDatabase database, const QString &suffix) { rebuildOnly(database, "jxc_kcdbd", suffix); }
void createTableDbsp(QSqlDatabase database, const QString &suffix) { rebuildOnly(database, "jxc_dbsp", suffix); }
void createTableBsd(QSqlDatabase database, const QString &suffix) { rebuildOnly(database, "jxc_bsd", suffix); }
void createTableBssp(QSqlDatabase database, const QString &suffix) { rebuildOnly(database, "jxc_bssp", suffix); }
void createTableByd(QSqlDatabase database, const QString &suffix) { rebuildOnly(database, "jxc_byd", suffix); }
void createTableBysp(QSqlDatabase database, const QString &suffix) { rebuildOnly(database, "jxc_bysp", suffix); }
void createTablePlan(QSqlDatabase database, const QString &suffix) { rebuildOnly(database, "jxc_plan", suffix); }
void createTablePlanLb(QSqlDatabase database, const QString &suffix) { rebuildOnly(database, "jxc_planlb", suffix); }
void createTablePlanPl(QSqlDatabase database, const QString &suffix) { rebuildOnly(database, "jxc_planpl", suffix); }
void createTableScjgd(QSqlDatabase database, const QString &suffix) { rebuildOnly(database, "jxc_scjgd", suffix); }
void createTableScjgdLb(QSqlDatabase database, const QString &suffix)
{
    rebuildOnly(database, "jxc_scjgdlb", suffix);
}
void createTableScjgdPl(QSqlDatabase database, const QString &suffix)
{
    rebuildOnly(database, "jxc_scjgdpl", suffix);
}
void createTableScjgdPlTmp(QSqlDatabase database, const QString &suffix)
{
    rebuildOnly(database, "jxc_scjgdpltmp", suffix);
}

void createTableLsxssptemp(QSqlDatabase database, const QString &suffix)
{
    rebuildOnly(database, "jxc_lsxssptemp", suffix);
}

// --- whole databases --------------------------------------------------------

void createAllTables(QSqlDatabase database)
{
    Transaction tx(database);
    createTableSkin(database);
    createTableGoodsClass(database);
    createTableGoods(database);
    createTableColor(database);
    createTableDw(database);
    createTableGgxh(database);
    createTableGhsxx(database);
    createTableImport(database);
    createTableImportChk(database);
    createTableImportData(database);
    createTableGhsType(database);
    createTableZone(database);
    createTableKhxx(database);
    createTableKhType(database);
    createTableAdmin(database);
    createTableCompany(database);
    createTableGoodsList(database);
    createTableJhsp(database);
    createTableJhd(database);
    createTableTempSpxf(database);
    createTableWxfk(database);
    createTableThd(database);
    createTableThsp(database);
    createTableLog(database);
    createTableLsxssp(database);
    createTableLsxsd(database);
    createTableXsthsp(database);
    createTableXsthd(database);
    createTableBackup(database);
    createTableNj(database);
    createTableRole(database);
    createTableMryt(database);
    createTableXtcs(database);
    createTableDept(database);
    createTableYsyfk(database);
    createTablePlxx(database);
    createTablePlxxTmp(database);
    createTableHjxx(database);
    createTableScrkd(database);
    createTableScrksp(database);
    createTableBmlyd(database);
    createTableBmlysp(database);
    createTableKcpd(database);
    createTableKcpdsp(database);
    createTableJxchz(database);
    createTableKhbj(database);
    createTableTxm(database);
    createTableTm(database);
    createTableYsyfkDj(database);
    createTableCkxx(database);
    createTableKcsp(database);
    createTableUser(database);
    createTableKcdbd(database);
    createTableDbsp(database);
    createTableBsd(database);
    createTableBssp(database);
    createTableByd(database);
    createTableBysp(database);
    createTablePlan(database);
    createTablePlanLb(database);
    createTablePlanPl(database);
    createTableScjgd(database);
    createTableScjgdLb(database);
    createTableScjgdPl(database);
    createTableScjgdPlTmp(database);
    tx.commit();
}

QStringList allTableNames()
{
    QStringList names;
    for (const TableDef &t : designedTables())
        names.append(t.name);
    return names;
}

QStringList designedColumns(const QString &table)
{
    QStringList names{u"id"_s};
    for (const Column &c : tableDef(table).columns)
        names << c.name;
    return names;
}

QStringList designedIndexStatements(const QString &table)
{
    const TableDef &def = tableDef(table);
    QStringList statements;
    for (const QStringList &cols : def.indexes)
        statements << indexStatement(def.name, cols, false);
    return statements;
}

void createMissingIndexes(QSqlDatabase database, const QString &table)
{
    const TableDef &def = tableDef(table);
    if (!db::tableExists(database, def.name))
        return;
    // An index over a column the set lacks is left for the structure check
    // that refuses such a set.
    for (const QStringList &cols : def.indexes) {
        if (std::ranges::all_of(cols, [&](const QString &c) { return c == u"id"_s || db::columnExists(database, def.name, c); }))
            db::run(database, indexStatement(def.name, cols, true));
    }
}

QString columnDefinition(const QString &table, const QString &column)
{
    for (const Column &c : tableDef(table).columns)
        if (c.name.compare(column, Qt::CaseInsensitive) == 0)
            return c.decl;
    throw AppError(u"列 %1.%2 不在数据库结构中"_s.arg(table, column));
}

void createAccountSetDatabase(const QString &path)
{
    buildNewDatabase(path, [](QSqlDatabase database) {
        createAllTables(database);
        createTableLsxssptemp(database);
    });
}

void createMasterDatabase(const QString &path)
{
    buildNewDatabase(path, [](QSqlDatabase database) {
        db::run(database, u"create table jxc_xtzt (id INTEGER PRIMARY KEY AUTOINCREMENT, "
                          "zt_sn VARCHAR(8) COLLATE NOCASE, zt_name NVARCHAR(32) COLLATE NOCASE, "
                          "zt_default BOOLEAN, zt_forbid BOOLEAN, zt_note NVARCHAR(32), "
                          "zt_dbname VARCHAR(64), zt_dbpwd VARCHAR(32))"_s);
        db::run(database,
                u"insert into jxc_xtzt (zt_sn,zt_name,zt_default,zt_forbid,zt_note,zt_dbname,zt_dbpwd) "
                "values (?,?,?,?,?,?,?)"_s,
                {QString::fromLatin1(kBuiltInSetCode), u"默认帐套"_s, 1, 0, kEmpty,
                 QString::fromLatin1(kBuiltInSetDbName), kEmpty});
    });
}

void ensureDefaultDatabases()
{
    // The books are the owner's alone, also in a folder made before.
    makeOwnerOnlyFolder(db::dataFolder());
    if (!QFileInfo::exists(db::masterDatabasePath()))
        createMasterDatabase(db::masterDatabasePath());
    const QString setPath = db::dataFolder() + QLatin1Char('/') + QString::fromLatin1(kBuiltInSetDbName);
    if (!QFileInfo::exists(setPath))
        createAccountSetDatabase(setPath);
}

} // namespace jxc::schema
