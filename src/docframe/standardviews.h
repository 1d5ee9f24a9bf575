// The three standard views of a document window's query tab: "单据表" (the
// documents with the lines of the one selected), "汇总表" (the goods summed
// with the movements of the one selected) and "明细表" (every movement).
// Their radios, panels, captions, templates and number fields are the same
// for every kind that has them; a kind names its grids and labels and adds
// its columns, statements, lower labels and title.
#pragma once

#include "docframe/docdescriptor.h"

#include <QString>

namespace jxc::docframe {

// The widgets of a view with a lower list.
struct ViewGrids {
    const char *upper;  // "cxGrid1View"
    const char *lower;  // "cxGrid11View"; null: none
    const char *label;  // the label above the lower list, "Label6"
};

struct StandardViews {
    QueryViewDef djb;  // 单据表
    QueryViewDef hzb;  // 汇总表
    QueryViewDef mxb;  // 明细表
};

// The three views without columns and statements. `templateBase` "cgjh"
// prints them with cgjhdjb, cgjhhzb and cgjhmxb; `documentNumberField` is
// the field of 单据表's upper list that holds the document number.
StandardViews standardQueryViews(const QString &templateBase, const ViewGrids &documents, const ViewGrids &summary,
                                 const char *detailGrid, const char *documentNumberField = "gl_djh");

} // namespace jxc::docframe
