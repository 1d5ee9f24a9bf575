// The new-goods editor as the document windows open it ("新商品添加(F9)" and
// the goods browser's "添加新商品"): gSeleValue carries the caller's tag in
// and the new goods code back. One function, so the editor it opens can be
// replaced (tests) without touching the windows.
#pragma once

#include <QString>
#include <functional>

class QWidget;

namespace jxc::docframe {

// Opens the editor for `callerTag` ("cgjh"); returns the code of the goods
// item saved, '' when none was saved. gSeleValue is left as the editor left it.
QString openNewGoodsEditor(QWidget *parent, const QString &callerTag);

using NewGoodsEditor = std::function<QString(QWidget *parent, const QString &callerTag)>;
// Installs another editor (an empty one restores the goods editor of master
// data) and returns the previous one.
NewGoodsEditor setNewGoodsEditor(NewGoodsEditor editor);

} // namespace jxc::docframe
