// The supplier windows: the list TF_Ghsgl ("供货商信息"), the dialogs
// TF_Ghsgl_Add ("添加供货商") and TF_Ghsgl_Modi ("修改供货商"), the advanced
// search TF_Ghsgl_Search ("供货商查找") and the import TF_Ghsgl_Import
// ("导入供货商信息"). The purchase windows open the add and modify dialogs on
// their own: TF_Ghsgl_Add needs nothing, TF_Ghsgl_Modi the supplier's code
// (setPartnerSn); both write the database and hand nothing back.
#pragma once

#include "masterdata/partners/partnerlist.h"

namespace jxc::masterdata {

class TF_Ghsgl_Add : public PartnerDialog {
    Q_OBJECT
public:
    explicit TF_Ghsgl_Add(QWidget *parent = nullptr);
};

class TF_Ghsgl_Modi : public PartnerDialog {
    Q_OBJECT
public:
    explicit TF_Ghsgl_Modi(QWidget *parent = nullptr);
};

class TF_Ghsgl_Search : public PartnerSearchDialog {
    Q_OBJECT
public:
    explicit TF_Ghsgl_Search(QWidget *parent = nullptr);
};

class TF_Ghsgl_Import : public PartnerImportWindow {
    Q_OBJECT
public:
    explicit TF_Ghsgl_Import(QWidget *parent = nullptr);
};

class TF_Ghsgl : public PartnerListWindow {
    Q_OBJECT
public:
    explicit TF_Ghsgl(QWidget *parent = nullptr);

protected:
    PartnerDialog *createAddDialog() override { return new TF_Ghsgl_Add(this); }
    PartnerDialog *createModiDialog() override { return new TF_Ghsgl_Modi(this); }
    PartnerSearchDialog *createSearchDialog() override { return new TF_Ghsgl_Search(this); }
    PartnerImportWindow *createImportWindow() override { return new TF_Ghsgl_Import(this); }
};

} // namespace jxc::masterdata
