/*
 * Builds and drives the help dialog: a row of buttons above a tab page whose text browser shows a
 * local HTML page, or a short notice when that page is missing. The page is read when the window
 * is shown, not when it is built, so showEvent leads to formActivate. The product link and the tip
 * of the day try the shared hooks first and fall back to a built-in way when a hook is empty.
 */
#include "admin/help.h"

#include "admin/about.h"
#include "admin/adminwidgets.h"
#include "admin/mryt.h"
#include "core/db/db.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QShowEvent>
#include <QTabWidget>
#include <QTextBrowser>
#include <QVBoxLayout>

namespace jxc::admin {

HelpHooks &helpHooks()
{
    // One instance serves the whole program and is built on the first call, so a hook set in one
    // place is seen by later callers everywhere.
    static HelpHooks hooks;
    return hooks;
}

bool openProductUrl()
{
    const QUrl url(helpHooks().productUrl);
    if (const auto &open = helpHooks().openUrl)
        return open(url);
    return QDesktopServices::openUrl(url);
}

QString helpPagePath() { return db::programFolder() + QStringLiteral("/readme.htm"); }

TF_Rjbz::TF_Rjbz(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TF_Rjbz"));
    setWindowTitle(QStringLiteral("软件帮助"));

    auto button = [this](const char *name, const char *text) { return adminButton(this, name, QString::fromUtf8(text)); };
    btn_Jszc = button("btn_Jszc", "技术支持");
    btn_Mryt = button("btn_Mryt", "每日一贴");
    btn_About = button("btn_About", "关于软件");
    btn_Exit1 = button("btn_Exit1", "退出");
    auto *bar = new QHBoxLayout;
    for (QPushButton *b : {btn_Jszc, btn_Mryt, btn_About})
        bar->addWidget(b);
    bar->addStretch();
    bar->addWidget(btn_Exit1);

    cxPage = new QTabWidget(this);
    cxPage->setObjectName(QStringLiteral("cxPage"));
    WebBrowser1 = new QTextBrowser;
    WebBrowser1->setObjectName(QStringLiteral("WebBrowser1"));
    WebBrowser1->setOpenExternalLinks(true);
    cxPage->addTab(WebBrowser1, QStringLiteral("在线帮助"));

    auto *v = new QVBoxLayout(this);
    v->addLayout(bar);
    v->addWidget(cxPage, 1);
    resize(820, 600);

    connect(btn_Jszc, &QPushButton::clicked, this, &TF_Rjbz::btn_JszcClick);
    connect(btn_Mryt, &QPushButton::clicked, this, &TF_Rjbz::btn_MrytClick);
    connect(btn_About, &QPushButton::clicked, this, &TF_Rjbz::btn_AboutClick);
    connect(btn_Exit1, &QPushButton::clicked, this, &TF_Rjbz::btn_Exit1Click);
}

void TF_Rjbz::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, as when a minimised window is restored.
    // Skipping them keeps the reader's place in the page.
    if (!event->spontaneous())
        formActivate();
}

void TF_Rjbz::formActivate()
{
    cxPage->setCurrentIndex(0);
    const QString page = helpPagePath();
    if (QFileInfo::exists(page)) {
        WebBrowser1->setSource(QUrl::fromLocalFile(page));
        // setSource need not load an address that is already current, so the reload brings in a
        // file changed since the last showing.
        WebBrowser1->reload();
    } else {
        // setHtml parses its text, so the path is escaped to keep a character such as & from being
        // read as markup.
        WebBrowser1->setHtml(QStringLiteral("<p>找不到帮助文件：%1</p>").arg(QDir::toNativeSeparators(page).toHtmlEscaped()));
    }
}

TF_About *TF_Rjbz::aboutBox()
{
    // Created on first use with this window as its Qt parent, which deletes it; later calls return
    // the same box.
    if (!m_about)
        m_about = new TF_About(this);
    return m_about;
}

void TF_Rjbz::btn_JszcClick() { openProductUrl(); }

void TF_Rjbz::btn_MrytClick()
{
    if (const auto &show = helpHooks().showTipOfDay)
        show(this);
    else
        showTipOfDay(this);
}

void TF_Rjbz::btn_AboutClick()
{
    if (m_show)
        m_show(aboutBox());
    else
        aboutBox()->exec();
}

void TF_Rjbz::btn_Exit1Click() { reject(); }

void TF_Rjbz::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        // Esc closes the help wherever the focus is: the page always holds it,
        // and nothing in the window gives Esc another meaning.
        reject();
        return;
    }
    QDialog::keyPressEvent(event);
}

} // namespace jxc::admin
