// The four in/out statistics windows on the statistics window: receipts
// (TF_Rktj), purchase and rework returns (TF_Rkthtj), issues (TF_Cktj, with
// its handler filter) and customer and department returns (TF_Cktktj). They
// differ only by their row of inOutDefs().
#pragma once

#include "accounts/inoutlogic.h"
#include "accounts/statwindow.h"

namespace jxc {
class CodeComboBox;
}

namespace jxc::accounts {

class InOutWindow : public StatWindow {
    Q_OBJECT
public:
    const InOutDef &inOut() const { return m_inOut; }
    StatCriteria criteria() const override;
    CodeComboBox *handlerCombo() const { return comUser; }

protected:
    InOutWindow(const InOutDef &def, QWidget *parent);
    AccountSql listSql(const StatCriteria &c) const override;
    report::Report listReport(const StatCriteria &c) const override;
    void formActivate() override;
    void applyColumnRules() override;

private:
    const InOutDef &m_inOut;
    CodeComboBox *comUser = nullptr;
};

class TF_Rktj : public InOutWindow {
    Q_OBJECT
public:
    explicit TF_Rktj(QWidget *parent = nullptr);
};
class TF_Rkthtj : public InOutWindow {
    Q_OBJECT
public:
    explicit TF_Rkthtj(QWidget *parent = nullptr);
};
class TF_Cktj : public InOutWindow {
    Q_OBJECT
public:
    explicit TF_Cktj(QWidget *parent = nullptr);
};
class TF_Cktktj : public InOutWindow {
    Q_OBJECT
public:
    explicit TF_Cktktj(QWidget *parent = nullptr);
};

} // namespace jxc::accounts
