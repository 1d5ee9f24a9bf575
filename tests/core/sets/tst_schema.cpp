// The account-set schema as built from scratch: every table and column with
// its type and collation, the indexes, the seed rows, re-creating tables, the
// master database and the creation of missing databases.
#include "fixture.h"
#include "testregistry.h"

#include "core/db/db.h"
#include "core/db/engine.h"
#include "core/sets/schema.h"

#include <QFile>
#include <QSqlDriver>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <memory>
#ifdef Q_OS_UNIX
#include <csignal>
#include <sys/wait.h>
#include <unistd.h>
#endif

using namespace jxc;

namespace {

// The designed schema, one entry per table in creation order. Columns follow
// `id` as "name:type", type i INTEGER, b BOOLEAN, r REAL, t TEXT, vN VARCHAR(N),
// nN NVARCHAR(N), a trailing k for COLLATE NOCASE. Indexes are separated by
// ";", their columns by ",".
struct DesignedTable {
    // Must match the real table name in spelling and case, since allTablesAndNoOthers compares it
    // with schema::allTableNames(). It is also the start of every expected index name and the
    // label of the table's data row.
    const char *name;
    // Number of rows right after creation. It is compared with count(*) on a new set in tables()
    // and again after createAllTables has rebuilt a used set.
    int seedRows;
    // The leading id is left out because tables() puts it in front itself. Entries are split at
    // single spaces and then at the colon, so "a_name:n32k" means a_name as NVARCHAR(32) COLLATE
    // NOCASE.
    const char *columns;
    // Only the column lists are given, as the index name is derived from them: "gc_sn;
    // gc_sn,gc_name" on jxc_goodsclass stands for idx_jxc_goodsclass_gc_sn and
    // idx_jxc_goodsclass_gc_sn_gc_name. Column order inside an index counts, since it is compared
    // too.
    const char *indexes;
    // Indexes a SQLite set has beside them (a server groups without them).
    const char *sqliteIndexes = "";
};

// A table added to the schema needs an entry here at its creation position, or
// allTablesAndNoOthers fails. Long column lists are adjacent literals that the compiler joins
// without a separator, so each piece ends in a space: without it "g_tjsp:b" and "g_sccs:n200"
// would merge and be read as one column of an unknown type.
const DesignedTable kDesigned[] = {
    {"jxc_skin", 1, "skin_name:v64k a_name:n32k", ""},
    {"jxc_goodsclass", 2, "gc_sn:v16k gc_name:n64k gc_jm:v32k gc_key:i gc_pid:i gc_cid:i", "gc_sn; gc_sn,gc_name"},
    {"jxc_goods", 1,
     "g_sn:v32k g_name:n64k g_jm:v32k g_jj:r g_sj:r g_sj1:r g_sj2:r g_sj3:r g_sj4:r g_sj5:r g_zdkc:i g_tjsp:b "
     "g_sccs:n200 g_bz:n200 g_kc:r g_scjj:r g_cbj:r g_cgpl:i g_xspl:i g_jgpl:i g_plpl:i g_jy:b bl:i g_sptm:v64k "
     "g_pjjj:r g_zbq:v64 g_dzll:r g_hyj:r g_tj:r g_tjqx:b g_ks:v32 g_js:v32 g_dxdz:b g_updatepos:v64 g_iszp:b "
     "g_zpjf:r g_zpck:v8 g_clxs:r g_yjlx:n64 g_tym:n64 g_sy:b g_tcje:r g_bzq:r g_tclb:i g_tc:r g_tssp:b g_tsjf:r "
     "gc_cid:i gc_sn:v16k dw_name:n64k gg_name:n64k color_name:n64k gg_jm:v64k color_jm:v64k hj_name:n64k "
     "ghs_sn:v8k",
     "g_sn; g_sn,gc_sn,dw_name,gg_name,color_name"},
    {"jxc_color", 2, "color_sn:v8k color_name:n64k color_jm:v64k color_date:v32 color_click:i", ""},
    {"jxc_dw", 2, "dw_sn:v8k dw_name:n64k", ""},
    {"jxc_ggxh", 2, "gg_sn:v8k gg_name:n64k", ""},
    {"jxc_ghsxx", 1,
     "ghs_sn:v8k ghs_name:n128k ghs_jm:v128k ghs_lxr:n32 ghs_tele:v64 ghs_address:n128 ghs_note:t ghs_lwje:r "
     "ghs_default:b ghs_pl:i ghs_forbid:b gt_name:n32k z_name:n32k",
     "ghs_sn; ghs_name"},
    {"jxc_import", 37, "i_fieldid:v32k i_fieldname:v32k i_tablename:v32k", ""},
    {"jxc_importchk", 0, "i_fieldid:v32k i_excelfield:v64k i_sele:b i_image:i", ""},
    {"jxc_importdata", 0, "id_exceldata:v128k id_status:v64 id_sele:b id_image:i", ""},
    {"jxc_ghstype", 3, "gt_sn:v8k gt_name:n32k gt_default:b", ""},
    {"jxc_zone", 3, "z_sn:v8k z_name:n32k z_jm:v32k z_default:b", ""},
    {"jxc_khxx", 1,
     "kh_sn:v8k kh_name:n128k kh_jm:v128k kh_lxr:n32 kh_tele:v64 kh_address:n128 kh_note:t kh_lwje:r "
     "kh_default:b kh_pl:i kh_forbid:b kt_sn:v8k kt_name:n32k z_name:n32k",
     "kh_sn; kh_name"},
    {"jxc_khtype", 6, "kt_sn:v8k kt_name:n32k kt_default:b", ""},
    {"jxc_admin", 1, "a_sn:v8k a_name:n32k r_sn:v8k a_zreoje:r a_pwd:v128 a_fdmc:v64", ""},
    {"jxc_company", 1, "c_sn:v8k c_name:n32k c_jc:n32 c_tele:v32 c_address:n128", ""},
    {"jxc_goodslist", 0,
     "gl_flag:v8k gl_djh:v16k gl_kdrq:v32 g_sn:v32k g_name:n64k g_jm:v32k dw_name:n64k gl_dj:r gl_cbj:r "
     "gl_zcb:r gl_sl:r gl_dzl:r gl_zje:r gl_lr:r gl_kc:r gl_pjjj:r gl_kczje:r gl_sqsl:r gl_sqje:r "
     "gl_checker:n32 gl_chkrq:v32 u_name:n32k a_name:n32k ck_sn:v8k ck_name:n64k ghs_sn:v8k ghs_name:n128k "
     "gg_name:n64k color_name:n64k gl_sysl:r id2:i gl_djh2:v16k gl_fdmc:n128 gl_note:n200 gl_bz:n64 gl_dqkc:r "
     "t_ph:n64 t_zp:n16 t_scrq:v16 g_xlh:t",
     "g_sn,ck_sn,gl_kdrq,id; gl_djh; gl_kdrq,gl_flag", "g_sn,ghs_name,gl_flag,gl_kdrq,ck_sn,gl_sl,gl_zcb; ck_name,g_sn,gl_kdrq; "
     "g_sn,ghs_sn,gl_flag,gl_kdrq,ck_sn,gl_zcb,gl_sl,gl_zje,gl_lr"},
    {"jxc_glhz", 0, "g_sn:v32k ck_sn:v8k gl_flag:v8k hz_sign:i hz_n:i hz_sl:i hz_zje:i hz_azje:i hz_azcb:i hz_odd:i",
     "ck_sn; g_sn,ck_sn,gl_flag,hz_sign"},
    {"jxc_glhzn", 1, "hz_n:i hz_odd:i", ""},
    {"jxc_gllast", 0, "g_sn:v32k ck_sn:v8k gl_id:i gl_kdrq:v32 gl_kc:r gl_kczje:r", "g_sn,ck_sn"},
    {"jxc_jhsp", 0, "gl_djh:v16k jh_dj:r jh_sl:r jh_zje:r g_sn:v32k a_name:n32k t_ph:n64 t_scrq:v16 g_xlh:t",
     "gl_djh; g_sn"},
    {"jxc_jhd", 0,
     "gl_djh:v16k ghs_sn:v8k ck_sn:v8k j_jhrq:v32 j_yfje:r j_sfje:r u_sn:v8k j_note:n200 a_name:n32k "
     "j_status:i j_checker:n32 j_chkrq:v16 j_yhje:r j_hkje:r j_th:i j_jsfs:i",
     "gl_djh"},
    {"jxc_tempspxf", 0,
     "g_sn:v32k ts_dj:r ts_cbj:r ts_zcb:r ts_sl:r ts_je:r ts_tax:r ts_taxdj:r ts_taxje:r ts_lsj:r ts_zje:r "
     "a_name:n32k ts_dzl:r ts_zhdj:r ts_note:n200 t_zp:n16 ghs_sn:v8k t_ddh:v32k t_ph:v64 t_scrq:v16 "
     "gl_djh2:v16k hy_sn:v8k g_xlh:t",
     ""},
    {"jxc_wxfk", 0,
     "gl_djh:v16k auth_code:v32 out_trade_no:v32 total_fee:r refund_fee:r mch_create_ip:v16 service:v64 "
     "out_refund_no:v32 err_code:v32 err_msg:n32 refund_id:v64 trade_type:v32 transaction_id:v64 "
     "out_transaction_id:v64 mch_id:v32 time_end:v32 wx_flag:v4k wx_time:v32 a_name:n32k",
     "transaction_id"},
    {"jxc_wxfkdd", 0,
     "out_trade_no:v32 gl_djh:v16k total_fee:r auth_code:v64 dd_time:v32 dd_state:i dd_note:n128 wx_flag:v4k "
     "a_name:n32k",
     "gl_djh; out_trade_no"},
    {"jxc_thd", 0,
     "gl_djh:v16k ghs_sn:v8k ck_sn:v8k th_thrq:v32 th_yfje:r th_sfje:r th_hkje:r u_sn:v8k th_note:n200 "
     "th_status:i th_checker:n32 th_chkrq:v32 th_jsfs:i a_name:n32k th_qk:b",
     "gl_djh"},
    {"jxc_thsp", 0, "gl_djh:v16k g_sn:v32k th_dj:r th_sl:r th_zje:r a_name:n32k t_ph:n64 t_scrq:v16 g_xlh:t",
     "gl_djh; g_sn"},
    {"jxc_log", 0, "log_time:v32 a_name:n32k log_note:n200", ""},
    {"jxc_lsxssp", 0,
     "gl_djh:v16k g_sn:v32k ls_dj:r ls_sl:r ls_zje:r ls_cbj:r ls_zcb:r a_name:n32k ls_dzl:r id2:i ls_zhje:r "
     "ls_dhdj:r ls_dhbz:i ghs_sn:v8k gl_djh2:v16k t_ph:n64 t_zp:n16 t_scrq:v16 ls_ygmc:v64 g_xlh:t",
     "gl_djh; g_sn"},
    {"jxc_lsxsd", 0,
     "gl_djh:v16k kh_sn:v8k ck_sn:v8k ls_xsrq:v32 ls_yfje:r ls_sfje:r u_sn:v8k ls_note:n200 ls_status:i "
     "ls_checker:n32 ls_chkrq:v16 ls_zftype:v32 ls_transactionid:v64 ls_jsfs:i a_name:n32k gl_djh2:v16k "
     "ls_yhje:r ls_hkje:r ls_th:i ls_qk:b ls_fdmc:v32",
     "gl_djh"},
    {"jxc_xsthsp", 0,
     "gl_djh:v16k g_sn:v32k th_dj:r th_sl:r th_zje:r th_cbj:r th_zcb:r a_name:n32k th_dzl:r th_zhje:r t_ph:n64 "
     "t_scrq:v16 g_xlh:t",
     "gl_djh; g_sn"},
    {"jxc_xsthd", 0,
     "gl_djh:v16k kh_sn:v8k ck_sn:v8k th_xsrq:v32 th_yfje:r th_sfje:r th_hkje:r u_sn:v8k th_note:n200 "
     "th_status:i th_checker:n32 th_chkrq:v32 th_jsfs:i a_name:n32k th_qk:b th_zt:v32 th_fdmc:v50 th_lr:r",
     "gl_djh"},
    {"jxc_backup", 0, "back_auto:b back_sj:i back_days:i back_path:n200 back_exit:b", ""},
    {"jxc_nj", 0, "nj_jsrq:v16 nj_year:v16 nj_xm:n32 nj_ds:i nj_sl:r nj_je:r", ""},
    {"jxc_role", 1, "r_sn:v8k r_name:n32k cggl:v64 xsgl:v64 kcgl:v64 wlzk:v64 tjgl:v64 rcgl:v64 qtcz:v64", ""},
    {"jxc_mryt", 6, "mr_ts:n200 mr_state:v1k mr_rq:v32", ""},
    {"jxc_xtcs", 1,
     "cs_cgdj:i cs_xsdj:i cs_xgdj:b cs_kc:b cs_ysdh:b cs_spbh:b cs_ct:b cs_xt:b cs_cgyh:i cs_xsyh:i cs_shdj:b "
     "cs_shtc:b cs_xjyh:b cs_cbjs:i cs_xsws:i cs_zjews:b cs_jews:i cs_pyjm:b cs_zjbj:b cs_ys:b cs_huojia:b "
     "cs_chandi:b cs_ts:v64 cs_tx:b cs_mryt:b cs_posblur:b cs_poshooktoday:b cs_barcode:b cs_barunique:b "
     "cs_zerocost:b cs_possk:b cs_xsjgts:i cs_djsh:i cs_employ:b cs_employts:i cs_employdate:v20 cs_wxzf:b "
     "cs_mchid:v64 cs_key:v64 cs_kp:b cs_hs:b cs_hcj:b cs_sprk:b cs_spck:b cs_lsj:b cs_jhzk:b cs_zdzk:r "
     "cs_cgje:i cs_xsje:i cs_dbdj:i cs_activate:b cs_activatets:i cs_djrq:i cs_dysx:i cs_cs001:b cs_cs002:b "
     "cs_cs003:b cs_cs004:i cs_cs005:i cs_cs006:i cs_cs007:b cs_cs008:b cs_cs009:b cs_cs010:b cs_cs011:b "
     "cs_cs012:b cs_cs013:b cs_cs014:b cs_cs015:b cs_cs016:b cs_cs017:b cs_cs018:b cs_cs019:b cs_cs020:b "
     "cs_bcqdy:b cs_djzddy:b cs_djzddysl:i cs_tmzdsc:b cs_tmtype:i cs_tmscff:i cs_posrq:b "
     "cs_wxhost:v128 cs_wxconnto:i cs_wxreadto:i cs_wxca:v255",
     ""},
    {"jxc_dept", 5, "de_sn:v8k de_name:n16k", ""},
    {"jxc_ysyfk", 0,
     "gl_djh:v16k k_rq:v32 k_fkfs:v32 k_yfje:r k_sfje:r k_qcje:r k_yhje:r k_ljje:r k_flag:i k_type:v4k "
     "k_djlx:v4k k_djtxt:n16 gl_djh2:v16k k_note:n200 u_sn:v8k a_name:n32k k_ghskh:v8k",
     "k_type,k_ghskh,k_rq,id; gl_djh; k_ghskh"},
    {"jxc_plxx", 0, "g_sn:v32k pl_gsn:v32k pl_sl:r pl_note:n200 ck_sn:v8k a_name:n32k", "g_sn"},
    {"jxc_plxxtmp", 0, "g_sn:v32k pl_gsn:v32k ck_sn:v8k pl_sl:r pl_note:n200 a_name:n32k", ""},
    {"jxc_hjxx", 1, "hj_sn:v8k hj_name:n64k hj_wz:n32 hj_flag:v1k", ""},
    {"jxc_scrkd", 0,
     "gl_djh:v16k ghs_sn:v8k de_sn:v8k ck_sn:v8k sc_rq:v32 sc_yfje:r sc_sfje:r sc_status:i sc_checker:n32 "
     "sc_chkrq:v32 sc_flag:i u_sn:v8k sc_note:n200 a_name:n32k sc_sn2:v16k sc_yhje:r",
     "gl_djh"},
    {"jxc_scrksp", 0,
     "gl_djh:v16k sc_dj:r sc_sl:r sc_zje:r sc_flag:i g_sn:v32k a_name:n32k t_ph:n64 t_scrq:v16 g_xlh:t",
     "gl_djh; g_sn"},
    {"jxc_bmlyd", 0,
     "gl_djh:v16k ck_sn:v8k de_sn:v8k ly_rq:v32 ly_sl:r ly_zje:r ly_checker:n32 ly_chkrq:v32 ly_status:i "
     "u_sn:v8k ly_note:n200 ly_flag:i a_name:n32k",
     "gl_djh"},
    {"jxc_bmlysp", 0,
     "gl_djh:v16k g_sn:v32k ly_sl:r ly_hhsl:r ly_qxsl:r ly_dj:r ly_zje:r ly_flag:i id2:i gl_djh2:v16k "
     "a_name:n32k t_ph:n64 t_scrq:v16 g_xlh:t",
     "gl_djh; g_sn"},
    {"jxc_kcpd", 0,
     "gl_djh:v16k pd_sl:r kc_sl:r pd_rq:v16 pd_note:n200 pd_status:i pd_checker:n32 pd_chkrq:v16 ck_sn:v8k "
     "u_sn:v8k a_name:n32k",
     "gl_djh"},
    {"jxc_kcpdsp", 0, "gl_djh:v16k g_sn:v32k pd_sl:r pd_dj:r pd_zje:r id2:i kc_sl:r kc_zsl:r a_name:n32k",
     "gl_djh; g_sn"},
    {"jxc_jxchz", 0,
     "g_sn:v32k hz_txt1:n32 hz_txt2:n32 id2:i hz_flag:v4k hz_kc:r hz_kczje:r hz_rksl:r hz_rkzje:r hz_cksl:r "
     "hz_ckzje:r hz_glkc:r hz_glkczje:r a_name:n32k",
     ""},
    {"jxc_khbj", 0, "g_sn:v32k kh_sn:v8k kb_dj:r kb_date:v32 kb_note:n32 a_name:n32k", ""},
    {"jxc_txm", 0, "tm_code:v64k", ""},
    {"jxc_tm", 0, "g_sn:v32k tm_sl:r", ""},
    {"jxc_ysyfk_dj", 0,
     "gl_djh:v16k k_rq:v32 k_fkfs:v32 k_yfje:r k_sfje:r k_qcje:r k_yhje:r k_ljje:r k_flag:i k_type:v4k "
     "k_djlx:v4k k_djtxt:n16 gl_djh2:v16k k_note:n200 k_check:b k_checker:n32 k_chkrq:v16 u_sn:v8k "
     "a_name:n32k k_ghskh:v8k",
     "gl_djh; k_type,k_ghskh"},
    {"jxc_ckxx", 1,
     "ck_sn:v8k ck_name:n64k ck_jm:v32k ck_fzr:v32 ck_aname:n200k ck_asn:v200k ck_tele:v32 ck_address:n64 "
     "ck_note:n200 ck_default:b ck_pos:b",
     "ck_sn"},
    {"jxc_kcsp", 0, "kc_sl:r kc_cbj:r kc_xssl:r kc_jgsl:r kc_scsl:r kc_sccb:r g_sn:v32k ck_sn:v8k", "g_sn,ck_sn"},
    {"jxc_user", 1,
     "u_sn:v8k u_name:n32k u_jm:v32k u_duty:n32 u_tele:v32 u_address:n128 u_note:n200 u_tc:r u_cgpl:i "
     "u_xspl:i u_cg:b u_xs:b u_kc:b u_jy:b u_tcfs:i u_zdlr:r u_tctxt:n8 ck_sn:v8k ck_name:n64k u_fdmc:v64",
     ""},
    {"jxc_kcdbd", 0,
     "gl_djh:v16k ck_out:v8k ck_in:v8k db_dbrq:v16 db_status:i db_checker:n32 db_chkrq:v16 u_sn:v8k "
     "db_note:n200 a_name:n32k",
     "gl_djh"},
    {"jxc_dbsp", 0,
     "gl_djh:v16k g_sn:v32k db_sl:r db_dj:r db_sj:r db_zje:r a_name:n32k t_ph:v64 t_scrq:v16 g_xlh:t",
     "gl_djh; g_sn"},
    {"jxc_bsd", 0,
     "gl_djh:v16k ck_sn:v8k bs_bsrq:v32 bs_status:i bs_checker:n32 bs_chkrq:v16 u_sn:v8k bs_note:n200 "
     "a_name:n32k",
     "gl_djh"},
    {"jxc_bssp", 0, "gl_djh:v16k g_sn:v32k bs_sl:r bs_dj:r bs_zje:r bs_note:n200 a_name:n32k", "gl_djh; g_sn"},
    {"jxc_byd", 0,
     "gl_djh:v16k ck_sn:v8k by_byrq:v32 by_status:i by_checker:n32 by_chkrq:v16 u_sn:v8k by_note:n200 "
     "a_name:n32k",
     "gl_djh"},
    {"jxc_bysp", 0, "gl_djh:v16k g_sn:v32k by_sl:r by_dj:r by_zje:r by_note:n200 a_name:n32k", "gl_djh; g_sn"},
    {"jxc_plan", 0,
     "gl_djh:v16k jg_ddh:v32k jg_ddbh:v32 jg_khbh:v32 jg_jhrq:v16 jg_rq:v16 jg_note:n200 jg_jsyq:t "
     "jg_status:i jg_checker:n32 jg_chkrq:v16 kh_sn:v8k de_sn:v8k u_sn:v8k a_name:n32k",
     "gl_djh"},
    {"jxc_planlb", 0, "gl_djh:v16k g_sn:v32k jg_sl:r jg_scsl:r g_tsjf:r jg_cb:r jg_zcb:r id2:i a_name:n32k",
     "gl_djh; g_sn"},
    {"jxc_planpl", 0,
     "gl_djh:v16k g_sn:v32k pl_gsn:v32k pl_sl:r pl_dj:r pl_cb:r pl_zsl:r pl_jgzsl:r pl_zcb:r pl_note:n200 "
     "ck_sn:v8k a_name:n32k",
     "gl_djh; g_sn"},
    {"jxc_scjgd", 0,
     "gl_djh:v16k ck_sn:v8k de_sn:v8k jg_scrq:v16 jg_note:n200 jg_status:i jg_checker:n32 jg_chkrq:v16 "
     "u_sn:v8k a_name:n32k",
     "gl_djh"},
    {"jxc_scjgdlb", 0,
     "gl_djh:v16k g_sn:v32k jg_sl:r jg_rgf:r jg_zrgf:r jg_bfsl:r jg_cb:r jg_zcb:r id2:i jg_ddh:v32k "
     "pl_flag:v1k a_name:n32k",
     "gl_djh; g_sn"},
    {"jxc_scjgdpl", 0,
     "gl_djh:v16k g_sn:v32k pl_gsn:v32k pl_sl:r pl_dj:r pl_cb:r pl_zsl:r pl_zcb:r pl_note:n200 id2:i "
     "pl_flag:v1k ck_sn:v8k a_name:n32k",
     "gl_djh; g_sn"},
    {"jxc_scjgdpltmp", 0,
     "gl_djh:v16k g_sn:v32k pl_gsn:v32k pl_sl:r pl_dj:r pl_cb:r pl_zsl:r pl_zcb:r pl_note:n200 pl_flag:v1k "
     "ck_sn:v8k a_name:n32k",
     ""},
    {"jxc_lsxssptemp", 0, "g_sn:v32k ls_dj:r ls_sl:r ls_zje:r ls_dzl:r ls_zhje:r a_name:n32k ls_flag:v4k t_zp:n16 t_ph:n64 ls_cbj:r ls_zcb:r", ""},
};

// A column as the database describes it; an empty name when it is missing.
db::ColumnInfo columnMeta(QSqlDatabase database, const QString &table, const QString &column)
{
    // Names are compared without regard to case, so a column is found however its declaration
    // spells it. The whole description is read again on each call, which is fine for the few
    // lookups made here.
    for (const db::ColumnInfo &c : db::tableColumns(database, table))
        if (c.name.compare(column, Qt::CaseInsensitive) == 0)
            return c;
    // The caller gets a default ColumnInfo rather than an error, so a test that compares the type
    // of a missing column fails on the comparison instead of stopping here.
    return {};
}

// A designed declaration as the engine of `database` records it.
QString engineType(QSqlDatabase database, const QString &declared)
{
    // SQLite keeps the declared type text as written, so there the declaration is its own expected
    // value. PostgreSQL has no NVARCHAR and no NOCASE collation, so the expected text has to go
    // through the same translation as the schema's types.
    return db::isPostgres(database) ? db::serverColumnType(declared) : declared;
}

// Expects the token without its trailing k, which tables() cuts off beforehand. The one-letter
// types are matched whole and the sized ones by their first letter, with the rest taken as the
// length: "v64" gives "VARCHAR(64)" and "n200" gives "NVARCHAR(200)".
QString declTypeOf(const QString &token)
{
    if (token == "i")
        return "INTEGER";
    if (token == "b")
        return "BOOLEAN";
    if (token == "r")
        return "REAL";
    if (token == "t")
        return "TEXT";
    if (token.startsWith('v'))
        return "VARCHAR(" + token.mid(1) + ")";
    if (token.startsWith('n'))
        return "NVARCHAR(" + token.mid(1) + ")";
    // A mistyped token is not dropped: the question mark makes a type that no real column has, so
    // the comparison in tables() fails and shows the bad token.
    return "?" + token;
}

// Rows of a select as text: fields as the program reads them, NULL as "NULL",
// fields joined by "|", rows by "\n".
QString rowsText(QSqlDatabase database, const QString &sql, const QVariantList &binds = {})
{
    QSqlQuery q = db::run(database, sql, binds);
    QStringList rows;
    while (q.next()) {
        const QSqlRecord r = q.record();
        QStringList fields;
        // The NULL check comes before the text conversion so that a missing value and an empty
        // text stay distinguishable. A row holding 0, an empty text and NULL reads "0||NULL", and
        // many expected values in this class depend on that difference.
        for (int i = 0; i < r.count(); ++i)
            fields << (r.isNull(i) ? QStringLiteral("NULL") : db::fieldText(r, i));
        rows << fields.join('|');
    }
    // A select without rows gives an empty string, not an error, so an expected value with text in
    // it also proves that rows were found.
    return rows.join('\n');
}

// The names of a table's indexes, one a line.
QString indexNames(QSqlDatabase database, const QString &table)
{
    QStringList names;
    // The names are joined in the order tableIndexes delivers them. The callers compare with a
    // list in alphabetical order, for example "..._g_sn" before "..._gl_djh", because the
    // underscore sorts before the letter l.
    for (const db::IndexInfo &i : db::tableIndexes(database, table))
        names << i.name;
    return names.join('\n');
}

int countRows(QSqlDatabase database, const QString &table)
{
    // A table name cannot be a bound parameter, so it is joined into the statement. The callers
    // pass only names from kDesigned or literals.
    return db::getSqlValue(database, "select count(*) from " + table).toInt();
}

// The schema code's work is the owner's.
struct OwnSet : jxctest::FreshSet {
    // Every test that changes rows or tables makes its own OwnSet under a separate connection
    // name, so its edits never reach the set that the reading tests share through db::conn().
    explicit OwnSet(const QString &connectionName) : FreshSet(connectionName, jxctest::SetRole::Owner) {}
};

} // namespace

// The reading tests (tables, seedRows, defaultParameters, the query plans) share the one set held
// in m_set and rely on nobody writing to it, because they expect exact seed rows and ids. Tests
// that write use an OwnSet or a temporary folder instead. Qt Test runs each slot once per row of
// the matching _data slot, so a failure names the table or case concerned.
class TestSchema : public QObject {
    Q_OBJECT
    std::unique_ptr<jxctest::TempAccountSet> m_set;

private Q_SLOTS:
    // Qt Test calls this once before the first test. Building the set a single time keeps the
    // per-table rows of tables() cheap, since each of them only reads.
    void initTestCase() { m_set = std::make_unique<jxctest::TempAccountSet>(); }
    // Drops the shared set once the last test has run, rather than leaving it to the destruction
    // of the test object.
    void cleanupTestCase() { m_set.reset(); }

    void tables_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<int>("seedRows");
        QTest::addColumn<QString>("columns");
        QTest::addColumn<QString>("indexes");
        // The SQLite-only indexes are appended after a semicolon. Where a table has none this
        // leaves a trailing ";" or a lone ";", which the split with SkipEmptyParts in tables()
        // ignores. On a server only the common list is expected, so an extra index there would
        // fail the test.
        for (const DesignedTable &t : kDesigned)
            QTest::newRow(t.name) << QString(t.name) << t.seedRows << QString(t.columns)
                                  << QString(t.indexes) + (jxctest::onServer() ? "" : QString(";") + t.sqliteIndexes);
    }
    // Every table of a new account set: its columns in order with type and
    // collation, its key, its indexes and the number of seed rows.
    void tables()
    {
        QFETCH(QString, table);
        QFETCH(int, seedRows);
        QFETCH(QString, columns);
        QFETCH(QString, indexes);
        QSqlDatabase d = db::conn();
        QVERIFY(db::tableExists(d, table));

        // Seeded with id because kDesigned omits it. The other names are appended in design order,
        // so the later comparison checks position as well as presence.
        QStringList expectedNames{"id"};
        QStringList expected;
        for (const QString &c : columns.split(' ', Qt::SkipEmptyParts)) {
            const QString name = c.section(':', 0, 0);
            QString type = c.section(':', 1, 1);
            // The suffix is unambiguous because the remaining type codes end in a digit or in one
            // of i, b, r and t. It has to be cut off before declTypeOf sees the token, otherwise
            // "v64k" would become "VARCHAR(64k)".
            const bool nocase = type.endsWith('k');
            if (nocase)
                type.chop(1);
            expectedNames << name;
            // The collation is part of the text handed to engineType, so that the server
            // translation sees a complete declaration, and is then cut off again at " COLLATE".
            // Case handling is compared as a separate word instead: "a_name:n32k" becomes "a_name
            // NVARCHAR(32) NOCASE" on SQLite, and a column without k ends in " BINARY".
            const QString declared = declTypeOf(type) + (nocase ? " COLLATE NOCASE" : "");
            expected << name + " " + engineType(d, declared).section(" COLLATE", 0, 0) + (nocase ? " NOCASE" : " BINARY");
        }
        const QList<db::ColumnInfo> described = db::tableColumns(d, table);
        QStringList actualNames;
        for (const db::ColumnInfo &c : described) {
            actualNames << c.name;
            // No column may carry a default, id included. An insert that leaves a column out
            // therefore stores NULL, which is what the "pseudo goods unset" row of seedRows relies
            // on.
            QVERIFY2(!c.hasDefault, qPrintable(table + "." + c.name + " has a default"));
        }
        // Comparing the names first also protects the next step: a failed QCOMPARE leaves the
        // function, so described.first() is reached only when the list really starts with id.
        QCOMPARE(actualNames, expectedNames);

        const db::ColumnInfo id = described.first();
        // In SQLite only a column declared exactly INTEGER PRIMARY KEY can be AUTOINCREMENT, so
        // the type text matters here and is not a matter of taste. A server uses a 64-bit column
        // for the same purpose.
        QCOMPARE(id.type, db::isPostgres(d) ? QString("bigint") : QString("INTEGER"));
        QVERIFY(id.primaryKey);
        QVERIFY(id.autoIncrement);
        QStringList actual;
        // The id was checked above and is skipped. All other columns must accept NULL, because
        // inserts in this class name only a few columns: the ledger row in
        // codesIgnoreCasePasswordsDoNot sets just three.
        for (const db::ColumnInfo &m : described.mid(1)) {
            QVERIFY2(!m.notNull, qPrintable(m.name));
            QVERIFY2(!m.primaryKey, qPrintable(m.name));
            actual << m.name + " " + m.type + (m.caseInsensitive ? " NOCASE" : " BINARY");
        }
        QCOMPARE(actual, expected);

        QStringList expectedIndexes;
        for (const QString &idx : indexes.split(';', Qt::SkipEmptyParts)) {
            const QString cols = idx.trimmed();
            // The name is built from the table and the columns with commas turned into
            // underscores: "gc_sn,gc_name" gives
            // "idx_jxc_goodsclass_gc_sn_gc_name(gc_sn,gc_name)". The replacement works on a copy
            // because replace() changes its string in place and the untouched list is still needed
            // inside the brackets.
            expectedIndexes << "idx_" + table + "_" + QString(cols).replace(',', '_') + "(" + cols + ")";
        }
        QStringList actualIndexes;
        for (const db::IndexInfo &i : db::tableIndexes(d, table))
            actualIndexes << i.name + "(" + i.columns.join(',') + ")";
        // Only the expected side is sorted, since kDesigned lists indexes in any order. The test
        // thereby also requires tableIndexes to return them sorted by name.
        expectedIndexes.sort();
        QCOMPARE(actualIndexes, expectedIndexes);

        QCOMPARE(countRows(d, table), seedRows);
    }

    // The new account set holds the 68 designed tables and nothing else, and
    // allTableNames lists them in creation order.
    void allTablesAndNoOthers()
    {
        QStringList designed;
        for (const DesignedTable &t : kDesigned)
            designed << t.name;
        // Compared while the list is still in kDesigned order, as this check is about creation
        // order. The sort below destroys that order and must stay after it.
        QCOMPARE(schema::allTableNames(), designed);
        // The engine's own tables (SQLite's sqlite_sequence, the planner
        // statistics sqlite_stat*) are not the program's.
        QStringList present = db::tableNames(db::conn());
        // tableNames reports what is in the database and is expected in alphabetical order, so the
        // designed names are sorted to match. Equality of the two lists catches both a missing
        // table and a surplus one.
        designed.sort();
        QCOMPARE(present, designed);
    }

    // Each row pairs a select with the exact text rowsText makes of its result. Selects that
    // return several rows have an "order by id", since SQL promises no row order without it, and
    // the ids are part of the expected text so that numbering from 1 is checked too.
    void seedRows_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("rows");
        QTest::newRow("skin") << "select id,skin_name,a_name from jxc_skin order by id" << "1|iMaginary|admin";
        // The second row hangs below the first: its gc_pid of 1 equals the first row's gc_cid,
        // while the first row has gc_pid 0 because nothing is above it.
        QTest::newRow("class tree") << "select id,gc_name,gc_pid,gc_cid,gc_sn,gc_jm,gc_key from jxc_goodsclass order by id"
                                    << "1|所有类别|0|1||SYLB|1\n2|默认类别|1|2|1000|MRLB|2";
        // The row ties in with other seeds: ghs_sn 100001 is the general supplier and gc_cid 2 the
        // second class row. The last seven columns are empty text and not NULL, hence the run of
        // separators at the end.
        QTest::newRow("pseudo goods")
            << "select id,g_sn,g_name,g_jm,g_bz,g_jy,ghs_sn,gc_cid,g_dzll,g_sccs,g_sptm,gc_sn,dw_name,gg_name,"
               "color_name,hj_name from jxc_goods order by id"
            << "1|00000000|优惠商品|YHSP|在销售或进货有优惠时,平衡商品总额!|True|100001|2|1|||||||";
        QTest::newRow("pseudo goods zeros")
            << "select g_jj,g_sj,g_zdkc,g_tjsp,g_kc,g_scjj,g_cbj,g_cgpl,g_xspl,g_pjjj,g_hyj,g_tj,g_tjqx,g_dxdz,"
               "g_iszp,g_zpjf,g_sj1,g_sj2,g_sj3,g_sj4,g_sj5 from jxc_goods"
            << "0|0|0|False|0|0|0|0|0|0|0|0|False|False|False|0|0|0|0|0|0";
        // These columns are left out of the seed insert or set to NULL, unlike the zeros in the
        // row before. Giving one of them a value in the seed would change what a reader of the
        // field gets, so both groups are pinned down.
        QTest::newRow("pseudo goods unset")
            << "select g_jgpl,g_plpl,bl,g_zbq,g_tclb,g_tc,g_tssp,g_tsjf,gg_jm,color_jm from jxc_goods"
            << "NULL|NULL|NULL|NULL|NULL|NULL|NULL|NULL|NULL|NULL";
        QTest::newRow("colours") << "select id,color_sn,color_name,color_jm,color_date,color_click from jxc_color order by id"
                                 << "1|100001|红色|FXG|2012-01-01|0\n2|100002|蓝色|MKE B|2012-01-01|0";
        QTest::newRow("units") << "select id,dw_sn,dw_name from jxc_dw order by id" << "1|100001|台\n2|100002|套";
        // For gg_name only the presence of some text is checked. The case expression is there
        // because a bare "length(...)>0" is a boolean in PostgreSQL but 0 or 1 in SQLite, and the
        // expected text has to be the same for both.
        QTest::newRow("specifications") << "select id,gg_sn,case when length(gg_name)>0 then 1 else 0 end from jxc_ggxh order by id"
                                        << "1|100001|1\n2|100002|1";
        QTest::newRow("general supplier")
            << "select id,ghs_sn,ghs_name,ghs_jm,ghs_lxr,ghs_tele,ghs_address,ghs_note,ghs_lwje,ghs_default,"
               "ghs_pl,ghs_forbid,gt_name,z_name from jxc_ghsxx"
            << "1|100001|普通供货商|PTGHS||||普通供货商为一些零碎的,不固定的商品供货商|0|True|0|False||";
        QTest::newRow("supplier types") << "select id,gt_sn,gt_name,gt_default from jxc_ghstype order by id"
                                        << "1|100001|A级供货商|False\n2|100002|B级供货商|False\n3|100003|C级供货商|False";
        QTest::newRow("regions") << "select id,z_sn,z_name,z_jm,z_default from jxc_zone order by id"
                                 << "1|100001|省会地区|SHDQ|False\n2|100002|地市区域|DSDQ|False\n"
                                    "3|100003|其他区域|QTDQ|False";
        // The kt_sn value 1000 is the code of the first price level seeded in jxc_khtype, while
        // kt_name stays empty. A change to the price level codes has to be carried over to this
        // row.
        QTest::newRow("general customer")
            << "select id,kh_sn,kh_name,kh_jm,kh_lxr,kh_tele,kh_address,kh_note,kh_lwje,kh_default,kh_pl,"
               "kh_forbid,kt_sn,kt_name,z_name from jxc_khxx"
            << "1|100001|普通客户|PTKH|||||0|True|0|False|1000||";
        QTest::newRow("price levels") << "select id,kt_sn,kt_name,kt_default from jxc_khtype order by id"
                                      << "1|1000|零售客户|False\n2|1001|一级|False\n3|1002|二级|False\n"
                                         "4|1003|三级|False\n5|1004|四级|False\n6|1005|五级|False";
        QTest::newRow("operator") << "select id,a_sn,a_name,r_sn,a_pwd,a_zreoje,a_fdmc from jxc_admin"
                                  << "1|100001|admin|100001||0|NULL";
        // Each of the seven permission columns of the role holds 32 characters of "1". They are
        // declared VARCHAR(64), so the seed fills half of the space.
        const QString all(32, '1');
        QTest::newRow("role") << "select id,r_sn,r_name,cggl,xsgl,kcgl,wlzk,tjgl,rcgl,qtcz from jxc_role"
                              << QStringList{"1", "100001", "系统管理员", all, all, all, all, all, all, all}.join('|');
        QTest::newRow("company") << "select id,c_sn,c_name,c_jc,case when length(c_tele)>0 then 1 else 0 end,c_address from jxc_company"
                                 << "1|100001|澄翊软件|澄翊软件|1|NULL";
        // The lists ck_aname and ck_asn end in a comma even with a single entry, "admin," and
        // "100001,". The entries are the a_name and a_sn of the seeded operator, so these three
        // values have to change together.
        QTest::newRow("main warehouse")
            << "select id,ck_sn,ck_name,ck_jm,case when length(ck_fzr)>0 then 1 else 0 end,ck_aname,ck_asn,ck_tele,ck_address,ck_note,"
               "ck_default,ck_pos from jxc_ckxx"
            << "1|100001|主仓库|ZCK|1|admin,|100001,|NULL|NULL|各种商品|True|False";
        // The ck_sn here is -1 and not the code of a seeded warehouse: the only row of jxc_ckxx
        // has 100001. A join on ck_sn therefore finds no warehouse for this staff member. Phone
        // and address are empty text, whereas u_note and u_fdmc are NULL.
        QTest::newRow("staff member")
            << "select id,u_sn,u_name,u_jm,u_duty,u_tele,u_address,u_note,u_tc,u_cgpl,u_xspl,u_cg,u_xs,u_kc,"
               "ck_sn,ck_name,u_jy,u_tcfs,u_zdlr,u_tctxt,u_fdmc from jxc_user"
            << "1|100001|默认员工|MRYG||||NULL|0|0|0|True|True|True|-1|所有仓库|False|0|0|按销售额提成|NULL";
        QTest::newRow("departments") << "select id,de_sn,de_name from jxc_dept order by id"
                                     << "1|100001|默认部门\n2|100002|生产部\n3|100003|设备部\n4|100004|工程部\n"
                                        "5|100005|其他部门";
        QTest::newRow("shelf") << "select id,hj_sn,hj_name,hj_wz,hj_flag from jxc_hjxx" << "1|100001|默认货架|默认位置|1";
        // The texts are compared character by character, including the mix of full-width and ASCII
        // punctuation and the space at the end of the sixth tip, so even a tidied comma in the
        // seed fails this row.
        QTest::newRow("tips")
            << "select id,mr_ts,mr_state,mr_rq from jxc_mryt order by id"
            << "1|同一个操作员不可以同时在不同的机器上登录，因为系统要记录下一些操作的操作员。单据的单号中也有操作员的"
               "编号，如果同时登录可能会造成单据号的重复。|0|2011-1-1\n"
               "2|商品的自动编号规则：例如商品编号5400012，其中54是该商品的类别号，00012是该类商品的序号，由00001开始"
               "向后排。|0|2011-1-1\n"
               "3|普通供货商是指那些零散的，或者是因为某种原因不能记录下具体信息的商品供应商，统称为普通供货商。|0|"
               "2011-1-1\n"
               "4|普通客户是指那些零散的，或者是因为某种原因不能记录下具体信息的客户,统称为普通客户。|0|2011-1-1\n"
               "5|系统中默认采用小单位，即以销售时的最小销售单位为准；采购进货时的进货单位也是以最小单位为准。|0|"
               "2011-1-1\n"
               "6|系统对商品成本价，采用加权平均算法! |0|2011-1-1";
        // A field id alone does not identify an entry: z_name occurs as row 27 for jxc_ghsxx and
        // as row 35 for jxc_khxx. Lookups need i_tablename as well. The order of the ids is part
        // of the expectation, so a new entry in the middle shifts all rows after it.
        QTest::newRow("import map")
            << "select id,i_fieldid,i_fieldname,i_tablename from jxc_import order by id"
            << "1|g_sn|商品编号|jxc_goods\n2|g_name|商品名称|jxc_goods\n3|dw_name|单位|jxc_goods\n"
               "4|gg_name|规格型号|jxc_goods\n5|color_name|颜色|jxc_goods\n6|g_jj|预设进价|jxc_goods\n"
               "7|g_sj|预设售价|jxc_goods\n8|g_sj1|一级价格|jxc_goods\n9|g_sj2|二级价格|jxc_goods\n"
               "10|g_sj3|三级价格|jxc_goods\n11|g_sj4|四级价格|jxc_goods\n12|g_sj5|五级价格|jxc_goods\n"
               "13|g_lsj|零售价|jxc_goods\n14|g_pjjj|成本均价|jxc_goods\n15|g_hyj|成本总额|jxc_goods\n"
               "16|g_zdkc|最低库存|jxc_goods\n17|g_kc|期初库存|jxc_goods\n18|g_sptm|商品条码|jxc_goods\n"
               "19|hj_name|所在货架|jxc_goods\n20|g_sccs|生产厂商|jxc_goods\n21|g_bz|备注|jxc_goods\n"
               "22|ghs_name|供货商名称|jxc_ghsxx\n23|ghs_lxr|联系人|jxc_ghsxx\n24|ghs_tele|联系电话|jxc_ghsxx\n"
               "25|ghs_lwje|期初应付|jxc_ghsxx\n26|gt_name|供货商类型|jxc_ghsxx\n27|z_name|所属地区|jxc_ghsxx\n"
               "28|ghs_address|联系地址|jxc_ghsxx\n29|ghs_note|备注|jxc_ghsxx\n30|kh_name|客户名称|jxc_khxx\n"
               "31|kh_lxr|联系人|jxc_khxx\n32|kh_tele|联系电话|jxc_khxx\n33|kh_lwje|期初应收|jxc_khxx\n"
               "34|kt_name|客户类型|jxc_khxx\n35|z_name|所属地区|jxc_khxx\n36|kh_address|联系地址|jxc_khxx\n"
               "37|kh_note|备注|jxc_khxx";
    }
    // The key values of every seeded table, read as the program reads them
    // (yes/no columns as "True"/"False", empty text apart from NULL).
    void seedRows()
    {
        QFETCH(QString, sql);
        QFETCH(QString, rows);
        QCOMPARE(rowsText(db::conn(), sql), rows);
    }

    // The default parameter row: every column, read as the program reads it.
    void defaultParameters()
    {
        // Pairs of column name and the text fieldText returns for it, so BOOLEAN columns read
        // "True" or "False" and numbers appear as digits. The order of the pairs does not matter,
        // because each column is looked up by name.
        static const char *const defaults[][2] = {
            {"cs_cgdj", "0"},        {"cs_xsdj", "1"},        {"cs_xgdj", "True"},    {"cs_kc", "True"},
            {"cs_ysdh", "False"},    {"cs_spbh", "True"},     {"cs_ct", "True"},      {"cs_xt", "True"},
            {"cs_cgyh", "0"},        {"cs_xsyh", "0"},        {"cs_shdj", "False"},   {"cs_shtc", "False"},
            {"cs_xjyh", "False"},    {"cs_cbjs", "2"},        {"cs_xsws", "2"},       {"cs_zjews", "False"},
            {"cs_jews", "0"},        {"cs_pyjm", "False"},    {"cs_zjbj", "True"},    {"cs_ys", "False"},
            {"cs_huojia", "False"},  {"cs_chandi", "False"},  {"cs_ts", ""},          {"cs_tx", "True"},
            {"cs_mryt", "True"},     {"cs_posblur", "False"}, {"cs_poshooktoday", "False"},
            {"cs_barcode", "False"}, {"cs_barunique", "False"}, {"cs_zerocost", "False"},
            {"cs_possk", "True"},    {"cs_xsjgts", "1"},      {"cs_djsh", "0"},       {"cs_employ", "False"},
            {"cs_employts", "0"},    {"cs_employdate", ""},   {"cs_wxzf", "False"},   {"cs_mchid", ""},
            {"cs_key", ""},          {"cs_kp", "False"},      {"cs_hs", "False"},     {"cs_hcj", "False"},
            {"cs_sprk", "False"},    {"cs_spck", "False"},    {"cs_lsj", "False"},    {"cs_jhzk", "False"},
            {"cs_zdzk", "0"},        {"cs_cgje", "0"},        {"cs_xsje", "0"},       {"cs_dbdj", "0"},
            {"cs_activate", "False"}, {"cs_activatets", "1"}, {"cs_djrq", "0"},       {"cs_dysx", "0"},
            {"cs_cs001", "False"},   {"cs_cs002", "False"},   {"cs_cs003", "False"},  {"cs_cs004", "0"},
            {"cs_cs005", "0"},       {"cs_cs006", "0"},       {"cs_cs007", "False"},  {"cs_cs008", "False"},
            {"cs_cs009", "False"},   {"cs_cs010", "False"},   {"cs_cs011", "False"},  {"cs_cs012", "False"},
            {"cs_cs013", "True"},    {"cs_cs014", "False"},   {"cs_cs015", "False"},  {"cs_cs016", "False"},
            {"cs_cs017", "False"},   {"cs_cs018", "False"},   {"cs_cs019", "False"},  {"cs_cs020", "False"},
            {"cs_bcqdy", "False"},   {"cs_djzddy", "False"},  {"cs_djzddysl", "0"},   {"cs_tmzdsc", "False"},
            {"cs_tmtype", "0"},      {"cs_tmscff", "0"},      {"cs_posrq", "False"},
            {"cs_wxhost", ""},       {"cs_wxconnto", "90000"}, {"cs_wxreadto", "90000"}, {"cs_wxca", ""},
        };
        // Selecting every column instead of a named list is what lets the count below notice a
        // parameter that was added to the table but not to the defaults.
        QSqlQuery q = db::run(db::conn(), "select * from jxc_xtcs");
        QVERIFY(q.next());
        const QSqlRecord r = q.record();
        QCOMPARE(r.count(), int(std::size(defaults)) + 1); // every column besides id is listed
        for (const auto &d : defaults) {
            // indexOf returns -1 for an unknown name. The check must come before the value is
            // read, and it passes the name along as the failure message.
            const int i = r.indexOf(d[0]);
            QVERIFY2(i >= 0, d[0]);
            QVERIFY2(!r.isNull(i), d[0]); // text parameters are empty text, not NULL
            // Both sides get the column name in front, so a mismatch prints "cs_cbjs=2" against
            // "cs_cbjs=4" and not two bare numbers from somewhere in a long loop.
            QCOMPARE(QString(d[0]) + "=" + db::fieldText(r, i), QString(d[0]) + "=" + d[1]);
        }
        // The parameters are a single row. A second one would leave it open which values a plain
        // select returns first.
        QVERIFY(!q.next());
    }

    void sqlitePlanFindsIndexes_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<int>("binds");
        QTest::addColumn<QString>("index");
        // The two equalities fix the first two columns of the index on g_sn, ck_sn, gl_kdrq and
        // id. The entries that remain are already in gl_kdrq, id order, so "order by" costs no
        // sort. Changing the column order of the index would lose this.
        QTest::newRow("stock ledger of goods and warehouse")
            << "select * from jxc_goodslist where g_sn=? and ck_sn=? order by gl_kdrq, id" << 2
            << "idx_jxc_goodslist_g_sn_ck_sn_gl_kdrq_id";
        QTest::newRow("stock ledger rows of a document") << "select * from jxc_goodslist where gl_djh=?" << 1
                                                         << "idx_jxc_goodslist_gl_djh";
        // A date range can use an index only when the date is its leading column, so this needs
        // the separate index starting with gl_kdrq. The flag comes second and can be checked
        // within the index entries.
        QTest::newRow("stock ledger rows of a period")
            << "select count(*), sum(gl_sl) from jxc_goodslist where gl_kdrq>=? and gl_kdrq<=? and gl_flag in ('cj','sc')"
            << 2 << "idx_jxc_goodslist_gl_kdrq_gl_flag";
        // Type and partner are fixed by equality, so the index holds the partner's entries by date
        // and id. Both sort columns are descending, which lets SQLite walk the index backwards and
        // stop at the first entry for "limit 1".
        QTest::newRow("partner balance at a date")
            << "select k_ljje from jxc_ysyfk where k_type=? and k_ghskh=? and k_rq<=? order by k_rq desc, id desc "
               "limit 1"
            << 3 << "idx_jxc_ysyfk_k_type_k_ghskh_k_rq_id";
        QTest::newRow("stock of goods in a warehouse") << "select kc_sl from jxc_kcsp where g_sn=? and ck_sn=?" << 2
                                                       << "idx_jxc_kcsp_g_sn_ck_sn";
        QTest::newRow("lines of a sale") << "select * from jxc_lsxssp where gl_djh=? order by id" << 1
                                         << "idx_jxc_lsxssp_gl_djh";
        QTest::newRow("receipt header") << "select * from jxc_jhd where gl_djh=?" << 1 << "idx_jxc_jhd_gl_djh";
        QTest::newRow("goods by code") << "select * from jxc_goods where g_sn=?" << 1 << "idx_jxc_goods_g_sn";
        // With an index led by ck_sn the smallest value above the given one is a single seek.
        // Repeating the query with each result steps from warehouse to warehouse without reading
        // all totals.
        QTest::newRow("next warehouse of the kept totals") << "select min(ck_sn) from jxc_glhz where ck_sn>?" << 1
                                                           << "idx_jxc_glhz_ck_sn";
        // The ledger row is found by its id and the warehouse then by ck_sn. SQLite can use the
        // index for that join only if the comparison has the collation of the index, so ck_sn has
        // to be declared alike in both tables.
        QTest::newRow("warehouse of a ledger row")
            << "select a.id from jxc_goodslist a join jxc_ckxx b on a.ck_sn=b.ck_sn where a.id in (?)" << 1
            << "idx_jxc_ckxx_ck_sn";
        // An update has to find its row as well. Only the plan is asked for, so the shared set is
        // not changed by this statement or by the supplier one.
        QTest::newRow("customer by code") << "update jxc_khxx set kh_lwje=0 where kh_sn=?" << 1
                                          << "idx_jxc_khxx_kh_sn";
        QTest::newRow("supplier by code") << "update jxc_ghsxx set ghs_lwje=0 where ghs_sn=?" << 1
                                          << "idx_jxc_ghsxx_ghs_sn";
        QTest::newRow("lines holding a goods") << "select gl_djh from jxc_planpl where g_sn=?" << 1
                                               << "idx_jxc_planpl_g_sn";
    }
    // The lookups that grow with the books find their index (which needs the
    // index and the compared columns to agree on collation) and need no
    // extra sort for ledger order. SQLite's query plan: a server plans by
    // its statistics, and a new set's tables are too small for an index.
    void sqlitePlanFindsIndexes()
    {
        if (jxctest::onServer())
            QSKIP("SQLite's query plan");
        QFETCH(QString, sql);
        QFETCH(int, binds);
        QFETCH(QString, index);
        QVariantList values;
        // The values merely fill the placeholders, "a0", "a1" and so on, since no rows are read.
        // Their number has to equal the question marks in the statement.
        for (int i = 0; i < binds; ++i)
            values << QString("a%1").arg(i);
        const QString plan = rowsText(db::conn(), "explain query plan " + sql, values);
        // The space after the name matters: "idx_jxc_goods_g_sn" is also the beginning of the
        // longer index on g_sn, gc_sn and further columns, and without the space a plan with that
        // one would pass. "COVERING INDEX" in a plan is accepted as well, because the search text
        // starts at "INDEX".
        QVERIFY2(plan.contains("INDEX " + index + " "), qPrintable(plan));
        // SQLite reports "USE TEMP B-TREE" when it has to sort or group rows by itself. Its
        // absence shows that the order comes straight from the index.
        QVERIFY2(!plan.contains("TEMP B-TREE"), qPrintable(plan));
    }

    // Codes and names match regardless of case; passwords do not.
    void codesIgnoreCasePasswordsDoNot()
    {
        OwnSet set("schema_case");
        QSqlDatabase d = set.db();
        // There is no where clause because a new set holds a single operator. The password has
        // mixed case so that the two lookups below can differ.
        db::execSql(d, "update jxc_admin set a_pwd=?", {"Secret"});
        QCOMPARE(db::getSqlValue(d, "select a_sn from jxc_admin where a_name=?", {"ADMIN"}), QString("100001"));
        // a_pwd is declared without NOCASE, so "secret" does not match "Secret". The missing row
        // comes back as an empty string, which is why the test compares with QString().
        QCOMPARE(db::getSqlValue(d, "select a_sn from jxc_admin where a_pwd=?", {"secret"}), QString());
        QCOMPARE(db::getSqlValue(d, "select a_sn from jxc_admin where a_pwd=?", {"Secret"}), QString("100001"));
        db::execSql(d, "insert into jxc_goodslist (gl_flag, gl_djh, g_sn) values (?, ?, ?)", {"cj", "cj2401010001", "ab-1"});
        QCOMPARE(db::getSqlValue(d, "select count(*) from jxc_goodslist where gl_flag=? and gl_djh=? and g_sn=?",
                                 {"CJ", "CJ2401010001", "AB-1"}),
                 QString("1"));
        // Ordering has to ignore case too, not only equality. Compared byte by byte, lower case
        // "cj2401010001" would sort after "CJ2401019999" because "c" follows "C", and the document
        // would be skipped when the highest number is searched. The result keeps the spelling that
        // was stored.
        QCOMPARE(db::getSqlValue(d, "select max(gl_djh) from jxc_goodslist where gl_djh<?", {"CJ2401019999"}),
                 QString("cj2401010001"));
    }

    // One payment record per gateway transaction (records without one are
    // free); one open payment per order number and per sale, settled ones
    // aside.
    void paymentConstraints_data()
    {
        // Every insert except the last must succeed in each row; lastRefused says what happens to
        // the last. tables() compares only the names and columns of indexes, so the uniqueness
        // rules are tested here by their effect.
        QTest::addColumn<QStringList>("inserts");
        QTest::addColumn<bool>("lastRefused");
        const QString rec = "insert into jxc_wxfk (gl_djh,out_trade_no,transaction_id) values ";
        const QString pay = "insert into jxc_wxfkdd (out_trade_no,gl_djh,dd_state) values ";
        QTest::newRow("transaction id twice") << QStringList{rec + "('XS1','XS1','T1')", rec + "('XS2','XS2','T1')"}
                                              << true;
        // Empty text and NULL both count as "no transaction id" and may repeat. NULLs never
        // collide in a unique index, but two empty texts would, so the rule has to leave empty
        // text out explicitly.
        QTest::newRow("records without transaction id")
            << QStringList{rec + "('XS1','XS1','')", rec + "('XS1','XS1','')", rec + "('XS2','XS2',null)",
                           rec + "('XS3','XS3',null)"}
            << false;
        QTest::newRow("two open payments of an order")
            << QStringList{pay + "('XS1','XS1',0)", pay + "('XS1','XS9',0)"} << true;
        // The order numbers differ here, "XS1" and "XS1-2", so the refusal can come only from the
        // sale number. That one is given as "XS1" and "xs1", which shows that the rule ignores
        // case like the column does.
        QTest::newRow("two open payments of a sale")
            << QStringList{pay + "('XS1','XS1',0)", pay + "('XS1-2','xs1',0)"} << true;
        // Only dd_state 0 counts as open. The rows with states 2 and 1 share order and sale number
        // with the last one and still do not block it, so a sale can be paid again after earlier
        // attempts have ended.
        QTest::newRow("settled payments, then an open one")
            << QStringList{pay + "('XS1','XS1',2)", pay + "('XS1','XS1',1)", pay + "('XS1','XS1',0)"} << false;
    }
    void paymentConstraints()
    {
        QFETCH(QStringList, inserts);
        QFETCH(bool, lastRefused);
        // Built anew for every data row, because the rows reuse the same numbers such as "XS1" and
        // would otherwise collide with each other.
        OwnSet set("schema_payments");
        QSqlDatabase d = set.db();
        // These run outside the try block, so an early refusal ends the test as an unexpected
        // exception and is not mistaken for the refusal of the last insert.
        for (const QString &sql : inserts.mid(0, inserts.size() - 1))
            db::execSql(d, sql);
        bool refused = false;
        try {
            // Only a DbError counts as a refusal. Any other exception leaves the test and is
            // reported as a failure.
            db::execSql(d, inserts.last());
        } catch (const DbError &) {
            refused = true;
        }
        QCOMPARE(refused, lastRefused);
    }

    // createAllTables on a database in use: every designed table holds only its
    // seed rows again (ids from 1), tables it does not own keep their rows.
    void rebuildKeepsOtherTables()
    {
        OwnSet set("schema_rebuild");
        QSqlDatabase d = set.db();
        // The edits cover different kinds of change: an added row, a deleted seed row, changed
        // parameters, a row in jxc_lsxssptemp, a table unknown to the schema and an extra column.
        // Each has its own check after the rebuild.
        db::execSql(d, "insert into jxc_goods (g_sn, g_name) values (?, ?)", {"1000001", "螺丝"});
        db::execSql(d, "insert into jxc_dw (dw_sn, dw_name) values (?, ?)", {"100003", "个"});
        db::execSql(d, "delete from jxc_dw where dw_sn=?", {"100001"});
        db::execSql(d, "update jxc_xtcs set cs_employdate=?, cs_cbjs=?", {"2019-04-04", 4});
        db::execSql(d, "insert into jxc_lsxssptemp (g_sn, a_name, ls_flag) values (?, ?, ?)", {"1000001", "admin", "XS"});
        // The id column is written by idColumnDefinition because the syntax for an automatic
        // number differs between the engines, and this test runs on either.
        db::execSql(d, "create table my_notes (" + db::idColumnDefinition(db::engineOf(d)) + ", txt TEXT)");
        db::execSql(d, "insert into my_notes (txt) values (?)", {"keep me"});
        // The extra column tells a real rebuild from mere emptying: deleting the rows would leave
        // it in place, and the columnExists check below would fail.
        db::execSql(d, "alter table jxc_khbj add column stale INTEGER");

        schema::createAllTables(d);

        QCOMPARE(rowsText(d, "select id, g_sn from jxc_goods"), QString("1|00000000"));
        // The added 100003 is gone and the deleted 100001 is back. The ids 1 and 2 show that the
        // numbering starts again as well, which deleting rows alone would not achieve with
        // AUTOINCREMENT.
        QCOMPARE(rowsText(d, "select id, dw_sn from jxc_dw order by id"), QString("1|100001\n2|100002"));
        QCOMPARE(rowsText(d, "select cs_employdate, cs_cbjs from jxc_xtcs"), QString("|2"));
        QVERIFY(!db::columnExists(d, "jxc_khbj", "stale"));
        // jxc_lsxssptemp is a designed table, yet createAllTables leaves its rows alone when it
        // already exists. The loop below has to skip it for that reason: it holds one row here
        // against a seed count of 0.
        QCOMPARE(rowsText(d, "select g_sn, ls_flag from jxc_lsxssptemp"), QString("1000001|XS"));
        QCOMPARE(rowsText(d, "select txt from my_notes"), QString("keep me"));
        for (const DesignedTable &t : kDesigned) {
            if (QString(t.name) == "jxc_lsxssptemp")
                continue;
            QCOMPARE(QString(t.name) + "=" + QString::number(countRows(d, t.name)),
                     QString(t.name) + "=" + QString::number(t.seedRows));
        }
    }

    // One routine restores exactly its own table.
    void singleRoutineRestoresItsTableOnly()
    {
        OwnSet set("schema_single");
        QSqlDatabase d = set.db();
        db::execSql(d, "update jxc_xtcs set cs_kc=?, cs_employdate=?", {0, "2019-04-04"});
        db::execSql(d, "insert into jxc_dw (dw_sn, dw_name) values (?, ?)", {"100003", "个"});
        // Called twice on purpose. The second call meets a table that exists and is already
        // seeded, and must end with one row of id 1 again instead of failing or adding another
        // row.
        schema::createTableXtcs(d);
        schema::createTableXtcs(d);
        QCOMPARE(rowsText(d, "select id, cs_kc, cs_employdate from jxc_xtcs"), QString("1|True|"));
        // Two seeded units plus the one added above: rebuilding the parameters has not touched the
        // units.
        QCOMPARE(countRows(d, "jxc_dw"), 3);
    }

    // A suffix builds a separate copy with its own seed rows and indexes; the
    // table itself is left alone.
    void suffixBuildsACopy()
    {
        OwnSet set("schema_suffix");
        QSqlDatabase d = set.db();
        db::execSql(d, "insert into jxc_dw (dw_sn, dw_name) values (?, ?)", {"100003", "个"});
        // The copy starts from the seed and not from the current contents, so it has two units
        // while jxc_dw keeps its three.
        schema::createTableDw(d, "_copy");
        QCOMPARE(rowsText(d, "select dw_sn from jxc_dw_copy order by id"), QString("100001\n100002"));
        QCOMPARE(countRows(d, "jxc_dw"), 3);
        schema::createTableJhsp(d, "_copy");
        // The suffix also goes into the index names. Index names are unique across a whole SQLite
        // database and not per table, so a copy using the original names could not be created
        // beside its source.
        QCOMPARE(indexNames(d, "jxc_jhsp_copy"), QString("idx_jxc_jhsp_copy_g_sn\nidx_jxc_jhsp_copy_gl_djh"));
        QCOMPARE(indexNames(d, "jxc_jhsp"), QString("idx_jxc_jhsp_g_sn\nidx_jxc_jhsp_gl_djh"));
        // The suffix becomes part of a table name in the SQL text, where nothing can be bound, so
        // text that does not fit into a name is refused with AppError. The next check confirms
        // that the goods table still exists.
        QVERIFY_THROWS_EXCEPTION(AppError, schema::createTableDw(d, "; drop table jxc_goods"));
        QVERIFY(db::tableExists(d, "jxc_goods"));
    }

    // columnDefinition answers from the design and takes no database, so the text is in the
    // design's own notation with the collation included, whatever engine is in use. Table and
    // column are found regardless of case. Unknown ones throw: g_lsj appears in the import map but
    // is no column of jxc_goods, and jxc_xtzt belongs to the master database.
    void columnDefinitions()
    {
        QCOMPARE(schema::columnDefinition("jxc_skin", "a_name"), QString("NVARCHAR(32) COLLATE NOCASE"));
        QCOMPARE(schema::columnDefinition("jxc_xtcs", "cs_hcj"), QString("BOOLEAN"));
        QCOMPARE(schema::columnDefinition("JXC_ADMIN", "A_PWD"), QString("VARCHAR(128)"));
        QVERIFY_THROWS_EXCEPTION(AppError, schema::columnDefinition("jxc_goods", "g_lsj"));
        QVERIFY_THROWS_EXCEPTION(AppError, schema::columnDefinition("jxc_xtzt", "zt_sn"));
    }

    // An existing file is never overwritten.
    void newDatabaseFilesRefuseExistingFiles()
    {
        QTemporaryDir dir;
        const QString path = dir.path() + "/taken.db";
        {
            // The inner block closes the file, and so writes its contents out, before the schema
            // functions look at the path.
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("not a database");
        }
        QVERIFY_THROWS_EXCEPTION(DbError, schema::createAccountSetDatabase(path));
        QVERIFY_THROWS_EXCEPTION(DbError, schema::createMasterDatabase(path));
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        // Refusing is not enough on its own: the bytes are read back to show that neither call
        // emptied or altered the file before it threw.
        QCOMPARE(f.readAll(), QByteArray("not a database"));
    }

    // A program killed while it makes a set file (its first start, a new
    // set) leaves no file under the set's name: at the next start the file
    // is made again instead of being refused as not the program's books.
    // The maker is a child process killed the moment a file of the new set
    // shows in the folder.
    void setFileKilledWhileMadeLeavesNoHalfFile()
    {
#ifndef Q_OS_UNIX
        QSKIP("posix_only: the maker is a forked child killed with SIGKILL");
#else
        QTemporaryDir dir;
        const QString path = dir.path() + "/jxc.db";
        const pid_t child = fork();
        // The child does nothing but make the set. All exceptions are swallowed so that none
        // travels up into the test runner, of which the child is a full copy.
        if (child == 0) {
            try {
                schema::createAccountSetDatabase(path);
            } catch (...) {
            }
            // _exit ends the child without running exit handlers or static destructors. A normal
            // exit would carry out the parent's cleanup in the copy and could print its buffered
            // output a second time.
            _exit(0);
        }
        // Has to come before the kill: fork returns -1 on failure, and kill(-1, SIGKILL) would
        // signal every process the user may signal.
        QVERIFY(child > 0);
        QElapsedTimer waited;
        waited.start();
        // Looks every 100 microseconds so that the kill lands as early as possible after the first
        // visible file appears, and gives up after 20 seconds so that a child that makes nothing
        // cannot hang the test.
        while (!QDir(dir.path()).entryList(QDir::Files).size() && waited.elapsed() < 20000)
            usleep(100);
        // If the child has already finished, the signal does no harm: its process id stays
        // reserved until waitpid collects it. The set is then complete and the first branch below
        // applies.
        kill(child, SIGKILL);
        int status = 0;
        // Waits until the child is really gone, so that it cannot write any more while the folder
        // is examined.
        waitpid(child, &status, 0);
        // How far the child got depends on timing, so both outcomes are accepted: a complete set
        // under the final name, or no file there, in which case a new attempt has to succeed.
        if (QFileInfo::exists(path)) {
            // Whole, or not there at all.
            QSqlDatabase d = db::openConnection("schema_killed", path, false);
            const bool whole = d.tables().contains("jxc_goods");
            // The handle is emptied first because Qt warns about a connection that is removed
            // while a QSqlDatabase still refers to it. The verdict is kept in a variable and
            // checked only afterwards, as a failing QVERIFY2 would leave the function with the
            // connection open.
            d = QSqlDatabase();
            db::closeConnection("schema_killed");
            QVERIFY2(whole, "a half-made set file under the set's name");
        } else {
            // Runs in the folder as the killed child left it, so leftovers of the interrupted
            // attempt must not get in the way.
            schema::createAccountSetDatabase(path);
            QSqlDatabase d = db::openConnection("schema_killed", path, false);
            QVERIFY(d.tables().contains("jxc_goods"));
            d = QSqlDatabase();
            db::closeConnection("schema_killed");
        }
        // Hidden files are listed too, so a working file with a leading dot would be noticed.
        // Whichever branch ran, nothing but the set itself may remain.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"jxc.db"});
#endif
    }

    // The master database is a file of each machine, whatever engine holds
    // the account sets.
    void masterDatabaseFile()
    {
        QTemporaryDir dir;
        // The data folder does not exist in the new temporary directory, so createMasterDatabase
        // has to make it.
        const QString path = dir.path() + "/data/codeinfo.db";
        schema::createMasterDatabase(path);
        QSqlDatabase d = db::openConnection("schema_master", path, false);
        // The bare "length(zt_name)>0" is enough here and reads "1", because the master database
        // is a SQLite file even when the sets live on a server.
        QCOMPARE(rowsText(d, "select id, zt_sn, zt_default, zt_forbid, zt_note, zt_dbname, zt_dbpwd, length(zt_name)>0 "
                             "from jxc_xtzt"),
                 QString("1|100001|True|False||jxc.db||1"));
        // What the login and the account-set manager ask of it.
        QCOMPARE(db::getSqlValue(d, "select zt_sn from jxc_xtzt where zt_default<>0"), QString("100001"));
        QCOMPARE(db::getSqlValue(d, "select zt_dbname from jxc_xtzt where zt_forbid=0 order by zt_default, zt_sn"),
                 QString("jxc.db"));
        QCOMPARE(columnMeta(d, "jxc_xtzt", "zt_default").type, QString("BOOLEAN"));
        QVERIFY(columnMeta(d, "jxc_xtzt", "id").autoIncrement);
        d = QSqlDatabase();
        db::closeConnection("schema_master");
    }

    // In an empty program folder both database files appear; a second call
    // leaves them as they are.
    void defaultDatabaseFilesAreCreatedOnce()
    {
        QTemporaryDir dir;
        // The program folder is a process-wide setting. It is pointed at an empty directory here
        // and set back at the end of the test.
        db::setProgramFolder(dir.path());
        const QString master = dir.path() + "/data/codeinfo.db";
        const QString set = dir.path() + "/data/jxc.db";
        schema::ensureDefaultDatabases();
        QVERIFY(QFile::exists(master));
        QVERIFY(QFile::exists(set));
        {
            // The block ends the life of both handles before their connections are closed below,
            // which Qt requires for a clean removal.
            QSqlDatabase m = db::openConnection("schema_m", master, false);
            QCOMPARE(rowsText(m, "select zt_sn, zt_dbname from jxc_xtzt"), QString("100001|jxc.db"));
            // This row and the unit added below serve as markers: if the second call made either
            // file again, they would be missing.
            db::execSql(m, "insert into jxc_xtzt (zt_sn, zt_dbname) values (?, ?)", {"100002", "jxc_100002.db"});
            QSqlDatabase s = db::openConnection("schema_s", set, false);
            QVERIFY(db::tableExists(s, "jxc_lsxssptemp"));
            db::execSql(s, "insert into jxc_dw (dw_sn, dw_name) values (?, ?)", {"100003", "个"});
        }
        db::closeConnection("schema_m");
        db::closeConnection("schema_s");

        schema::ensureDefaultDatabases();
        {
            QSqlDatabase m = db::openConnection("schema_m", master, false);
            // One seeded entry plus the marker, and for the units below two seeded plus one. Lower
            // numbers would mean that an existing file had been replaced.
            QCOMPARE(countRows(m, "jxc_xtzt"), 2);
            QSqlDatabase s = db::openConnection("schema_s", set, false);
            QCOMPARE(countRows(s, "jxc_dw"), 3);
        }
        db::closeConnection("schema_m");
        db::closeConnection("schema_s");
        // Back to the folder of the shared set, because the temporary directory is deleted when
        // this function ends and later lookups of the program folder would point to nothing.
        db::setProgramFolder(m_set->folder());
    }
};

// The .moc file is included after the class because a Q_OBJECT class defined in a .cpp file has no
// header for moc to process; without it the slots would have no meta-object code and linking would
// fail.
JXC_TEST_CLASS(TestSchema)
#include "tst_schema.moc"
