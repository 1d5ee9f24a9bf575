// Grid layouts: the operator rearranges the columns of a list's grid (widths
// and positions, with the mouse) and keeps the arrangement in
// Layout/<grid>.ini under the shared folder (db::sharedFolder) (QSettings, INI format).
//
// How a list uses them: loadGridLayout at every activation; its grid's
// context menu carries the item of addGridLayoutMenuItem, which runs
// showGridLayoutTip while ctx().gLayoutEditing is not "1" and
// saveGridLayout while it is.
#pragma once

#include <QDialog>
#include <QString>

class QAction;
class QMenu;

namespace jxc {

class DataGrid;

// The file of a grid's layout: <shared folder>/Layout/<name>.ini.
QString gridLayoutPath(const QString &gridName);

// Shows TF_GridMsg modally (created on first use and kept), then switches the
// grid's column auto-width off, so the columns keep the widths given to them.
void showGridLayoutTip(DataGrid *grid);
// Stores the grid's column order and widths in its layout file (made anew,
// replacing the old one only once it is written whole), says "布局调整成功！"
// and clears gLayoutEditing. When the file cannot be written it throws
// AppError: the old layout stays, no message of success, and gLayoutEditing
// stays "1".
void saveGridLayout(const QString &gridName, DataGrid *grid);
// Clears gLayoutEditing; when the layout file exists, switches auto-width
// off and restores the order and widths of the columns named in it (columns
// the file does not name keep their place; names the grid lacks are skipped).
void loadGridLayout(const QString &gridName, DataGrid *grid);

// Appends the layout item to a grid's context menu: "定义列表布局(&B)" or,
// while a layout is being defined, "保存当前列表布局(&B)".
QAction *addGridLayoutMenuItem(QMenu *menu, const QString &gridName, DataGrid *grid);

// The tip shown before the operator defines a layout.
class TF_GridMsg : public QDialog {
    Q_OBJECT
public:
    explicit TF_GridMsg(QWidget *parent = nullptr);

    void btnOKClick();      // "确定(F5)": gLayoutEditing := "1", close
    void btnCancelClick();  // "退出(Esc)": close

protected:
    void showEvent(QShowEvent *event) override;  // FormActivate: clears gLayoutEditing
    void keyPressEvent(QKeyEvent *event) override;
};

} // namespace jxc
