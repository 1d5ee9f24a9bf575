// The about box TF_About: a borderless window centred on the screen with the
// product's picture and a link to the product's web address.
#pragma once

#include <QDialog>

class QLabel;

namespace jxc::admin {

class TF_About : public QDialog {
    Q_OBJECT
public:
    explicit TF_About(QWidget *parent = nullptr);

    QLabel *linkLabel() const { return lblUrl; }

public Q_SLOTS:
    void Image1Click();

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void formActivate();
    void paintPicture();

    QLabel *Image1 = nullptr;
    QLabel *lblUrl = nullptr;
};

} // namespace jxc::admin
