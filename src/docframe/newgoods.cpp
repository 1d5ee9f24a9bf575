#include "docframe/newgoods.h"

#include "core/base/context.h"
#include "masterdata/mdcommon.h"
#include "masterdata/goods/spxxgladd.h"

namespace jxc::docframe {

namespace {

NewGoodsEditor &installed()
{
    static NewGoodsEditor editor;
    return editor;
}

// The goods editor of master data: it puts the new code into gSeleValue.
QString masterDataEditor(QWidget *parent, const QString &)
{
    masterdata::TF_Spxxgl_Add editor(parent);
    masterdata::runDialog(&editor);
    return editor.lastSavedCode();
}

} // namespace

NewGoodsEditor setNewGoodsEditor(NewGoodsEditor editor)
{
    NewGoodsEditor previous = std::move(installed());
    installed() = std::move(editor);
    return previous;
}

QString openNewGoodsEditor(QWidget *parent, const QString &callerTag)
{
    LoginContext &c = ctx();
    c.gSeleValue = callerTag;
    const QString saved = installed() ? installed()(parent, callerTag) : masterDataEditor(parent, callerTag);
    // The editor hands the new code back in gSeleValue; its own answer counts
    // when it gives one.
    if (!saved.isEmpty())
        return saved;
    return c.gSeleValue != callerTag ? c.gSeleValue : QString();
}

} // namespace jxc::docframe
