// The help centre TF_Rjbz ("软件帮助"): the local help page readme.htm on
// the page "在线帮助", and the buttons "技术支持", "每日一贴", "关于软件" and
// "退出".
#pragma once

#include <QDialog>
#include <QString>
#include <QUrl>
#include <functional>

class QPushButton;
class QTabWidget;
class QTextBrowser;

namespace jxc::admin {

class TF_About;

// What the shell hands to the help windows.
struct HelpHooks {
    // The product's web address (gProductUrl).
    QString productUrl = QStringLiteral("https://www.qelvix.example.com");
    // Opens a web address with the system's default handler
    // (QDesktopServices when empty).
    std::function<bool(const QUrl &)> openUrl;
    // Shows the tip of the day modally (showTipOfDay of admin/mryt.h when
    // empty).
    std::function<void(QWidget *parent)> showTipOfDay;
};
HelpHooks &helpHooks();
// Opens the address through the hook (QDesktopServices when none is set).
bool openProductUrl();

// program folder + "/readme.htm"
QString helpPagePath();

class TF_Rjbz : public QDialog {
    Q_OBJECT
public:
    explicit TF_Rjbz(QWidget *parent = nullptr);

    QTextBrowser *browser() const { return WebBrowser1; }
    TF_About *aboutBox();
    // How the about box is shown: modally unless replaced (tests).
    void setDialogShow(std::function<void(QDialog *)> show) { m_show = std::move(show); }

public Q_SLOTS:
    void btn_JszcClick();
    void btn_MrytClick();
    void btn_AboutClick();
    void btn_Exit1Click();

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void formActivate();

    QPushButton *btn_Jszc = nullptr;
    QPushButton *btn_Mryt = nullptr;
    QPushButton *btn_About = nullptr;
    QPushButton *btn_Exit1 = nullptr;
    QTabWidget *cxPage = nullptr;
    QTextBrowser *WebBrowser1 = nullptr;
    TF_About *m_about = nullptr;
    std::function<void(QDialog *)> m_show;
};

} // namespace jxc::admin
