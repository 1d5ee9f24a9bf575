// Qt's own texts are Chinese once the program installs Qt's translations:
// the buttons of message boxes and of the file dialogs, and the file
// dialogs' labels. Save and export dialogs start in the documents folder.
#include "testregistry.h"

#include "ui/chinese.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTranslator>

using namespace jxc;

class TestChinese : public QObject {
    Q_OBJECT
    QTranslator *m_translator = nullptr;
    QLocale m_locale;

private Q_SLOTS:
    void initTestCase()
    {
        m_translator = installChineseTranslations(*qApp);
        QVERIFY2(m_translator, "Qt's Chinese translations are missing (Debian package qt6-translations-l10n)");
    }
    void cleanupTestCase()
    {
        // The other tests of this program see Qt as it was.
        QCoreApplication::removeTranslator(m_translator);
        delete m_translator;
        QLocale::setDefault(m_locale);
    }

    void standardButtonsAreChinese()
    {
        QCOMPARE(QLocale().language(), QLocale::Chinese);
        QDialogButtonBox box(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Save);
        QCOMPARE(box.button(QDialogButtonBox::Cancel)->text().remove(QLatin1Char('&')), QStringLiteral("取消"));
        QCOMPARE(box.button(QDialogButtonBox::Save)->text().remove(QLatin1Char('&')), QStringLiteral("保存"));
    }

    void fileDialogIsChinese()
    {
        QFileDialog dialog(nullptr, QStringLiteral("导出"), documentsPath(QStringLiteral("报表.pdf")));
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        QStringList labels;
        for (const QLabel *l : dialog.findChildren<QLabel *>())
            labels.append(l->text().remove(QLatin1Char('&')));
        QVERIFY2(labels.filter(QStringLiteral("文件名")).size() == 1 && labels.filter(QStringLiteral("文件类型")).size() == 1,
                 qPrintable(labels.join(QLatin1Char('|'))));
        QCOMPARE(QDir(dialog.directory()).absolutePath(), QDir(documentsPath()).absolutePath());
    }
};

JXC_TEST_CLASS(TestChinese)
#include "tst_chinese.moc"
