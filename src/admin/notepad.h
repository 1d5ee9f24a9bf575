// The notes pad TF_Bqjl ("便签记录"): one rich-text note of the workstation,
// kept in note.rtf in the shared folder (db::sharedFolder), read when the window shows and
// written when it closes.
#pragma once

#include "admin/notepadlogic.h"

#include <QDialog>

class QComboBox;
class QFontComboBox;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTextEdit;
class QToolButton;

namespace jxc::admin {

class TF_Bqjl : public QDialog {
    Q_OBJECT
public:
    explicit TF_Bqjl(QWidget *parent = nullptr);

    QTextEdit *editor() const { return reNote; }
    QLineEdit *searchEdit() const { return edtSearch; }
    // The notes file: note.rtf in the shared folder unless set (tests).
    QString notesPath() const;
    void setNotesPath(const QString &path) { m_path = path; }

    // The colours of the colour list, in order.
    static const QList<QPair<QString, QColor>> &noteColors();

public Q_SLOTS:
    void btnSearchClick();
    void btnClockClick();
    void btnJcClick();   // B
    void btnXtClick();   // I
    void btnXhxClick();  // U
    void fontNameChange();
    void fontSizeChange();
    void fontColorChange();

protected:
    void showEvent(QShowEvent *event) override;
    void done(int result) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void formActivate();
    void formClose();
    void toggle(NoteStyle style);
    void showFormat(const QTextCharFormat &format);

    QString m_path;
    bool m_loaded = false;
    QLineEdit *edtSearch = nullptr;
    QPushButton *btnSearch = nullptr;
    QToolButton *btnClock = nullptr;
    QToolButton *btnJc = nullptr;
    QToolButton *btnXt = nullptr;
    QToolButton *btnXhx = nullptr;
    QFontComboBox *fontName = nullptr;
    QSpinBox *fontSize = nullptr;
    QComboBox *fontColor = nullptr;
    QTextEdit *reNote = nullptr;
    bool m_syncing = false;
};

} // namespace jxc::admin
