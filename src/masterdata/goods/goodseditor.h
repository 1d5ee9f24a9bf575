// The form the goods editors share: the new-goods editor TF_Spxxgl_Add
// (spxxgladd.h) and the modify editor TF_Spxxgl_Modi (spxxglmodi.h).
//
// The "商品信息" group holds the record's fields; beside it the picture with
// its "操作" button (camera, file, clear); below it the material panel, shown
// while "该商品由其他配料组成" is ticked. Two panels open over the form: the
// class panel (the goods class tree with "确认", "退出" and the class menu
// "操作") and the goods pick panel of the material list; GoodsForm
// (goodsform.h) holds them, as it does for the quick goods editor.
//
// Keys: F5 saves, Esc closes the window, Enter moves to the next field; with
// the pick panel open F5 takes the picked goods and Esc closes the panel.
//
// A photo taken with the camera is kept under the operator's scratch name
// until the item is saved (then stored as picture/<code>.jpg) and is dropped
// when the editor closes without saving.
#pragma once

#include "masterdata/goods/goodsform.h"
#include "masterdata/goods/goodslogic.h"

#include <QImage>

class QToolButton;

namespace jxc::masterdata {

class GoodsEditor : public GoodsForm {
    Q_OBJECT
public:
    enum class Mode { Add, Modify };

    Mode mode() const { return m_mode; }
    // What the form holds, as the save takes it.
    GoodsInput input() const;
    // The key of the material lines shown: the provisional key of a new
    // item, the code before the change of an item being modified.
    virtual QString productKey() const = 0;

    // Controls the tests and the windows reach (more in GoodsForm).
    QMenu *pictureMenu() const { return m_picMenu; }
    QLabel *pictureLabel() const { return imgPic; }
    bool hasPicture() const { return !m_image.isNull(); }
    // The picture the save would store ('' for none) and whether it is a camera photo.
    PictureChoice pendingPicture() const { return {m_picSource, m_picFromCamera}; }

public Q_SLOTS:
    virtual void btnCameraClick();  // the "操作" button itself
    void btnPhotoClick();          // "拍照(&X)"
    void btnBrowseClick();         // "浏览(&Y)"
    virtual void btnClearPicClick() = 0;  // "清除(&Z)"
    void btnColorClick();          // the button beside the colour list
    void btnHjxxClick();           // the button beside the shelf list

protected:
    GoodsEditor(Mode mode, const QString &objectName, const QString &caption, QWidget *parent);

    // The set-up steps both editors share.
    bool loadClassTree();        // false (and "请添加商品类别！" for a new item) when there is no class
    void fillLists();            // shelves, colours, units ("增加新单位..." first)
    void applyVisibility();      // setVisible and the level prices, the formats
    void setCommissionKind(int kind, double value);
    void showPicture(const QImage &image);
    void clearPicture();
    void forgetPendingPicture();  // drops a camera photo, forgets a chosen file
    virtual bool operatorsOnly() const = 0;
    void runCamera();

    ListQuery materialLines() const override;
    ListQuery componentChoices() const override;
    ListQuery compositeChoices() const override;
    void copyMaterialsFrom(const QString &sourceProduct) override;
    bool createsItem() const override { return m_mode == Mode::Add; }
    void discardPicture() override;

    Mode m_mode;
    GoodsLogic m_logic;
    QImage m_image;
    QString m_picSource;  // file the save stores as the item's picture
    bool m_picFromCamera = false;
    bool m_saved = false;

    // --- fields besides those of GoodsForm ---------------------------------------------
    QPushButton *btnColor = nullptr;
    QPushButton *btnHjxx = nullptr;
    QLineEdit *edtTxm = nullptr;     // 商品条码
    CurrencyEdit *edtSj1 = nullptr, *edtSj2 = nullptr, *edtSj3 = nullptr, *edtSj4 = nullptr, *edtSj5 = nullptr;
    CurrencyEdit *edtJjgj = nullptr; // 计件工价
    QComboBox *comTclb = nullptr;    // commission kind
    CurrencyEdit *edtTc = nullptr;   // commission value
    QLabel *lblTc = nullptr;
    QLabel *lblTcUnit = nullptr;
    QCheckBox *chkCmtx = nullptr;    // 重名提醒
    QList<QWidget *> m_levelWidgets, m_openingWidgets, m_costWidgets;
    // picture
    QLabel *imgPic = nullptr;
    QLineEdit *edtPic = nullptr;
    QToolButton *btnPic = nullptr;
    QMenu *m_picMenu = nullptr;

private:
    void buildForm();
    void unitActivated(int index);
    void openCodeList(QDialog *window, QComboBox *combo);
    QString listTag() const;
    void commissionChanged(int kind);
};

} // namespace jxc::masterdata
